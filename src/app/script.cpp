// Script parsing: "FRAME COMMAND [ARGS]" per line, '#' starts a comment.
#include "app/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace app {

namespace {

bool ToInt(const std::string& s, std::int64_t& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

/// A finite number, the whole text ("nan" and "inf" are numbers to from_chars).
bool ToFloat(const std::string& s, float& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

void ApplyInput(const ScriptCommand& c, platform::Input& input) {
    using Kind = ScriptCommand::Kind;
    switch (c.kind) {
        case Kind::Tap:
            input.pointerPosition = {c.x, c.y};
            input.pointerDown = input.pointerUp = true;
            input.pointerHeld = false;
            break;
        case Kind::Down:
            input.pointerPosition = {c.x, c.y};
            input.pointerDown = input.pointerHeld = true;
            break;
        case Kind::Move:
            input.pointerPosition = {c.x, c.y};
            input.pointerHeld = true;
            break;
        case Kind::Up:
            input.pointerPosition = {c.x, c.y};
            input.pointerUp = true;
            input.pointerHeld = false;
            break;
        case Kind::Wheel:
            input.pointerPosition = {c.x, c.y};
            input.wheel += c.notches;
            break;
        case Kind::Back:
            input.backPressed = true;
            break;
        default:
            break;
    }
}

std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, std::string& error) {
    std::vector<ScriptCommand> out;
    std::istringstream in(text);
    std::string raw;
    for (int lineNo = 1; std::getline(in, raw); ++lineNo) {
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "script line " + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        };
        ScriptCommand c;
        c.line = lineNo;
        if (!ToInt(w[0], c.frame) || c.frame < 0) return fail("expected a frame number first, got \"" + w[0] + "\"");
        if (w.size() < 2) return fail("a command must follow the frame number");
        const std::string& cmd = w[1];
        std::size_t args = w.size() - 2;
        if (cmd == "tap") {
            if (args != 2 || !ToFloat(w[2], c.x) || !ToFloat(w[3], c.y))
                return fail("tap takes two pixel coordinates: F tap X Y");
            if (c.x < 0 || c.x >= 480 || c.y < 0 || c.y >= 800)
                return fail("tap position must lie in the 480x800 frame");
            c.kind = ScriptCommand::Kind::Tap;
        } else if (cmd == "down" || cmd == "move" || cmd == "up") {
            // Finite, anywhere: a pointer may leave the frame while held.
            if (args != 2 || !ToFloat(w[2], c.x) || !ToFloat(w[3], c.y))
                return fail(cmd + " takes two pixel coordinates: F " + cmd + " X Y");
            c.kind = cmd == "down" ? ScriptCommand::Kind::Down
                     : cmd == "move" ? ScriptCommand::Kind::Move
                                     : ScriptCommand::Kind::Up;
        } else if (cmd == "wheel") {
            if (args != 3 || !ToFloat(w[2], c.x) || !ToFloat(w[3], c.y) || !ToFloat(w[4], c.notches) || c.notches == 0)
                return fail("wheel takes a pixel and the notches turned: F wheel X Y N (N not 0)");
            c.kind = ScriptCommand::Kind::Wheel;
        } else if (cmd == "press") {
            if (args != 1) return fail("press takes one object name: F press NAME");
            c.kind = ScriptCommand::Kind::Press;
            c.text = w[2];
        } else if (cmd == "back" || cmd == "quit") {
            if (args != 0) return fail(cmd + " takes no arguments");
            c.kind = cmd == "back" ? ScriptCommand::Kind::Back : ScriptCommand::Kind::Quit;
        } else if (cmd == "shot" || cmd == "dump") {
            if (args != 1) return fail(cmd + " takes one file path");
            c.kind = cmd == "shot" ? ScriptCommand::Kind::Shot : ScriptCommand::Kind::Dump;
            c.text = w[2];
        } else {
            return fail("unknown command \"" + cmd + "\" (tap, press, back, down, move, up, wheel, shot, dump, quit)");
        }
        out.push_back(std::move(c));
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    return out;
}

}  // namespace app
