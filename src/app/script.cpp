// Script parsing: "FRAME COMMAND [ARGS]" per line, '#' starts a comment.
#include "app/script.h"
#include "platform/math.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace app {

namespace {

// Takes a minus sign, as the type is signed, so ParseScript tests for negative frames itself.
// Empty text, "+5", "12a" and a number too large for 64 bits all fail.
bool ToInt(const std::string& s, std::int64_t& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

/// A finite decimal number, the whole text (as std::from_chars reads it: no
/// sign '+', no leading space, no hexadecimal). strtof, since Emscripten's
/// C++ library has no from_chars for floating point.
bool ToFloat(const std::string& s, float& out) {
    // strtof would accept each of these forms, so they are refused before it runs.
    if (s.empty() || s[0] == '+' || std::isspace(static_cast<unsigned char>(s[0])) ||
        s.find_first_of("xX") != std::string::npos)
        return false;
    // strtof sets errno on a range error but does not clear it on success, so an old ERANGE would
    // fail a good number.
    errno = 0;
    char* end = nullptr;
    const float value = std::strtof(s.c_str(), &end);
    // The end test refuses trailing text such as "12px"; the finite test refuses "inf" and "nan",
    // which strtof reads as numbers.
    if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(value)) return false;
    out = value;
    return true;
}

bool InFrame(const ScriptCommand& c) { return platform::kReferenceFrame.rect().Contains({c.x, c.y}); }

}  // namespace

// Commands of one frame are applied one after another to the same `input`, so a later position
// replaces an earlier one, while wheel turns and typed text add up.
void ApplyInput(const ScriptCommand& c, platform::Input& input) {
    using Kind = ScriptCommand::Kind;
    switch (c.kind) {
        case Kind::Tap:
            input.pointerPosition = {c.x, c.y};
            // Both edges in one step with nothing held is the pattern that InputRecorder::Record
            // writes back as `tap`.
            input.pointerDown = input.pointerUp = true;
            input.pointerHeld = false;
            break;
        case Kind::Down:
            input.pointerPosition = {c.x, c.y};
            input.pointerDown = input.pointerHeld = true;
            break;
        case Kind::Move:
            input.pointerPosition = {c.x, c.y};
            // No pointerDown here: a move carries on a press and does not start one.
            input.pointerHeld = true;
            break;
        case Kind::Up:
            input.pointerPosition = {c.x, c.y};
            input.pointerUp = true;
            // pointerDown is left alone, so a `down` and an `up` in the same frame end as a press
            // and release together, just like a tap.
            input.pointerHeld = false;
            break;
        case Kind::Wheel:
            // `wheel N` keeps the position that the device or an earlier command left.
            if (!c.atPointer) input.pointerPosition = {c.x, c.y};
            // Added, not assigned: lines with 1 and 2 notches in the same frame turn 3.
            input.wheel += c.notches;
            break;
        case Kind::Back:
            input.backPressed = true;
            break;
        case Kind::Hide:
            input.hidden = true;
            break;
        // Typing reaches the game as a keyboard's would: only while it wants text.
        case Kind::Type:
            if (input.wantsText) input.text += c.text;
            break;
        case Kind::Erase:
            if (input.wantsText) input.erasePressed = true;
            break;
        case Kind::Enter:
            if (input.wantsText) input.enterPressed = true;
            break;
        // ScriptRun::FeedInput hands over everything but Press, so Shot, Dump and Quit do arrive
        // here; ScriptRun::AfterFrame acts on them later.
        default:
            break;
    }
}

namespace {

using Words = std::vector<std::string>;
/// Reads one command's arguments (`w[2]` on) into `c`, or says why it cannot;
/// a command that stands for several (a drag) appends them to `out` itself.
using CommandParser = std::string (*)(const Words& w, ScriptCommand& c, std::vector<ScriptCommand>& out);

std::string ParseTap(const Words& w, ScriptCommand& c, std::vector<ScriptCommand>&) {
    // The word count is tested first, so the indexes that follow exist. A failure may leave `c`
    // half filled, which does no harm because ParseScript then gives up the whole script.
    if (w.size() != 4 || !ToFloat(w[2], c.x) || !ToFloat(w[3], c.y))
        return "tap takes two pixel coordinates: F tap X Y";
    if (!InFrame(c)) return "tap position must lie in the 480x800 frame";
    c.kind = ScriptCommand::Kind::Tap;
    return {};
}

std::string ParsePointer(const Words& w, ScriptCommand& c, std::vector<ScriptCommand>&) {
    // Finite, anywhere: a pointer may leave the frame while held.
    const std::string& cmd = w[1];
    if (w.size() != 4 || !ToFloat(w[2], c.x) || !ToFloat(w[3], c.y))
        return cmd + " takes two pixel coordinates: F " + cmd + " X Y";
    // Up is what remains after the two tests, so this holds only while kCommands sends just
    // `down`, `move` and `up` here.
    c.kind = cmd == "down"   ? ScriptCommand::Kind::Down
             : cmd == "move" ? ScriptCommand::Kind::Move
                             : ScriptCommand::Kind::Up;
    return {};
}

// Appends the whole gesture to `out` and leaves `c` as the starting point only; ParseScript sees
// that `out` grew and does not add `c` as well.
std::string ParseDrag(const Words& w, ScriptCommand& c, std::vector<ScriptCommand>& out) {
    ScriptCommand end = c;
    float frames = 0;
    if (w.size() != 7 || !ToFloat(w[2], c.x) || !ToFloat(w[3], c.y) || !ToFloat(w[4], end.x) || !ToFloat(w[5], end.y) ||
        !ToFloat(w[6], frames))
        return "drag takes two pixel positions and a number of frames: F drag X0 Y0 X1 Y1 FRAMES";
    if (!InFrame(c) || !InFrame(end)) return "drag positions must lie in the 480x800 frame";
    // The frame count was read as a float, so 2.5 gets this far and is refused here. The lower
    // limit of 1 also keeps the division by `steps` below from dividing by zero.
    if (frames < 1 || frames > 600 || frames != std::floor(frames))
        return "a drag lasts a whole number of frames from 1 to 600";
    // Leaves room for the longest drag whatever this one's length, so `c.frame + step` cannot
    // overflow.
    if (c.frame > std::numeric_limits<std::int64_t>::max() - 600) return "the drag would end past the last frame";
    // Down where it starts, even steps while held, up where it ends.
    const int steps = static_cast<int>(frames);
    // Runs to `steps` inclusive, giving one command more than the frame count. "10 drag 100 400
    // 200 400 4" becomes a down at x 100 in frame 10, moves at 125, 150 and 175 in frames 11 to
    // 13, and an up at 200 in frame 14.
    for (int step = 0; step <= steps; ++step) {
        const float t = static_cast<float>(step) / static_cast<float>(steps);
        // The copy carries the script line number along, so an error in any part can name the
        // drag's line.
        ScriptCommand at = c;
        at.frame = c.frame + step;
        at.x = c.x + (end.x - c.x) * t;
        at.y = c.y + (end.y - c.y) * t;
        // A drag of one frame has steps 0 and 1 only: a down and an up with no move between them.
        at.kind = step == 0       ? ScriptCommand::Kind::Down
                  : step == steps ? ScriptCommand::Kind::Up
                                  : ScriptCommand::Kind::Move;
        out.push_back(at);
    }
    return {};
}

std::string ParseWheel(const Words& w, ScriptCommand& c, std::vector<ScriptCommand>&) {
    // F wheel X Y N, or F wheel N where the pointer already is.
    c.atPointer = w.size() == 3;
    // The word count picks the form: three words turn at the pointer, five give a pixel. With any
    // other count the size test fails before an index is used.
    const bool read = c.atPointer
                          ? ToFloat(w[2], c.notches)
                          : w.size() == 5 && ToFloat(w[2], c.x) && ToFloat(w[3], c.y) && ToFloat(w[4], c.notches);
    if (!read || c.notches == 0)
        return "wheel takes the notches turned, at a pixel or where the pointer is: F wheel X Y N or F wheel N (N not "
               "0)";
    c.kind = ScriptCommand::Kind::Wheel;
    return {};
}

// Checks only that there is one word. Whether such a button is shown is found out when the frame
// runs, in ScriptRun::Press.
std::string ParsePress(const Words& w, ScriptCommand& c, std::vector<ScriptCommand>&) {
    if (w.size() != 3) return "press takes one object name: F press NAME";
    c.kind = ScriptCommand::Kind::Press;
    c.text = w[2];
    return {};
}

std::string ParseBare(const Words& w, ScriptCommand& c, std::vector<ScriptCommand>&) {
    if (w.size() != 2) return w[1] + " takes no arguments";
    // Quit is the fallback, so another command without arguments needs its own case here or it
    // would end the run.
    c.kind = w[1] == "back"   ? ScriptCommand::Kind::Back
             : w[1] == "hide" ? ScriptCommand::Kind::Hide
                              : ScriptCommand::Kind::Quit;
    return {};
}

std::string ParseOutput(const Words& w, ScriptCommand& c, std::vector<ScriptCommand>&) {
    if (w.size() != 3) return w[1] + " takes one file path";
    // Whatever is not `shot` becomes a dump, so a further output command needs a case of its own.
    c.kind = w[1] == "shot" ? ScriptCommand::Kind::Shot : ScriptCommand::Kind::Dump;
    c.text = w[2];
    return {};
}

struct CommandSyntax {
    const char* name;
    CommandParser parse;
};
std::string ParseType(const Words& w, ScriptCommand& c, std::vector<ScriptCommand>&) {
    if (w.size() < 3) return "type takes the text to type: F type TEXT";
    c.kind = ScriptCommand::Kind::Type;
    for (std::size_t i = 2; i < w.size(); ++i) c.text += (i > 2 ? " " : "") + w[i];
    return {};
}

std::string ParseKey(const Words& w, ScriptCommand& c, std::vector<ScriptCommand>&) {
    if (w.size() != 3 || (w[2] != "erase" && w[2] != "enter")) return "key takes erase or enter: F key erase";
    c.kind = w[2] == "erase" ? ScriptCommand::Kind::Erase : ScriptCommand::Kind::Enter;
    return {};
}

// Several names share a parser, which tells them apart by `w[1]`. A new command needs an entry
// here, a case in its parser if that is shared, and its name in the "unknown command" message of
// ParseScript.
constexpr CommandSyntax kCommands[] = {
    {"tap", ParseTap},      {"press", ParsePress}, {"back", ParseBare}, {"hide", ParseBare},   {"down", ParsePointer},
    {"move", ParsePointer}, {"up", ParsePointer},  {"drag", ParseDrag}, {"wheel", ParseWheel}, {"shot", ParseOutput},
    {"dump", ParseOutput},  {"quit", ParseBare},   {"type", ParseType}, {"key", ParseKey},
};

}  // namespace

// Each line is cut at its comment, split into words, given its frame and handed to the parser
// named by its second word. The first bad line ends the parse, and the commands read so far are
// dropped.
std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, std::string& error) {
    std::vector<ScriptCommand> out;
    std::istringstream in(text);
    std::string raw;
    // Blank and comment lines are counted too, so the number in an error matches the file.
    for (int lineNo = 1; std::getline(in, raw); ++lineNo) {
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        Words w;
        // Splitting on white space also drops the carriage return of a Windows line ending.
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "script line " + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        };
        ScriptCommand c;
        // Line and frame are set before the command's parser runs, because ParseDrag copies both
        // into the commands it makes.
        c.line = lineNo;
        if (!ToInt(w[0], c.frame) || c.frame < 0) return fail("expected a frame number first, got \"" + w[0] + "\"");
        // Must come before the lookup, which reads `w[1]`.
        if (w.size() < 2) return fail("a command must follow the frame number");
        const auto* syntax = std::find_if(std::begin(kCommands), std::end(kCommands),
                                          [&](const CommandSyntax& s) { return w[1] == s.name; });
        if (syntax == std::end(kCommands))
            return fail("unknown command \"" + w[1] +
                        "\" (tap, press, back, hide, down, move, up, drag, wheel, type, key, shot, dump, quit)");
        // Remembers the size to tell whether the parser appended commands itself, as ParseDrag
        // does; if not, `c` is the one command to add.
        const std::size_t before = out.size();
        if (std::string why = syntax->parse(w, c, out); !why.empty()) return fail(why);
        if (out.size() == before) out.push_back(std::move(c));
    }
    // ScriptRun walks the list forward by frame, so it must be sorted. A drag from frame 10 to 14
    // followed by a line "12 shot" would otherwise leave the shot behind frame 14. Stability keeps
    // commands of one frame in the order written.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    // A script with only comments gives an empty list, which is still a success.
    return out;
}

}  // namespace app
