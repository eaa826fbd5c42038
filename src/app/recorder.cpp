// The input recorder.
#include "app/recorder.h"

#include <algorithm>
#include <cstdio>

#include "platform/math.h"

namespace app {

namespace {

/// A coordinate that reads back to the same float.
std::string Number(float v) {
    char text[32];
    // Nine significant digits tell any two floats apart: 0.1f is written as 0.100000001, and 240
    // as plain 240.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

std::string At(platform::Vec2 p) { return Number(p.x) + " " + Number(p.y); }

// The same test ParseTap makes, so a `tap` is written only where the script parser accepts one.
bool InFrame(platform::Vec2 p) { return platform::kReferenceFrame.rect().Contains(p); }

// Without the cast, bytes from 0x80 up (UTF-8 text) would be negative where char is signed, and
// would count as control characters.
bool IsControl(char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f; }

/// `value` as one shell word that gives it back exactly: in single quotes,
/// or, when it holds a control character (a line break), in bash's $'...'
/// with every such byte escaped, so the header's lines stay whole.
std::string ShellWord(const std::string& value) {
    const bool plain = std::none_of(value.begin(), value.end(), IsControl);
    std::string word = plain ? "'" : "$'";
    for (char ch : value) {
        if (plain) {
            // Nothing can be escaped inside single quotes, so a quote closes the word, adds an
            // escaped quote and opens it again: it's becomes 'it'\''s'.
            word += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        } else if (ch == '\'' || ch == '\\') {
            word += '\\';
            word += ch;
        } else if (ch == '\n') {
            word += "\\n";
        } else if (ch == '\t') {
            word += "\\t";
        } else if (IsControl(ch)) {
            char hex[8];
            // Two hex digits every time, as bash reads at most two after \x; a digit that follows
            // in the text then stays separate.
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(ch));
            word += hex;
        } else {
            word += ch;
        }
    }
    return word + "'";
}

/// A text of the header as it stands, or as a shell word when it would break
/// the line.
std::string OneLine(const std::string& value) {
    return std::none_of(value.begin(), value.end(), IsControl) ? value : ShellWord(value);
}

}  // namespace

std::unique_ptr<InputRecorder> InputRecorder::Create(const std::string& path, const std::vector<std::string>& header,
                                                     std::string& error) {
    auto file = platform::StagedFile::Open(path, platform::StagedFile::Mode::Replace, error);
    if (!file) {
        error = "--record: " + error;
        return nullptr;
    }
    std::string text;
    // The script parser drops everything from '#' on, so the header does not disturb a replay. A
    // line break inside `line` would put the rest of it outside the comment.
    for (const std::string& line : header) text += "# " + line + '\n';
    // The constructor is private, so std::make_unique could not call it.
    auto recorder = std::unique_ptr<InputRecorder>(new InputRecorder(path, std::move(*file)));
    if (!recorder->file_.Write(text)) {
        // Copied out before the return destroys the recorder.
        error = recorder->error();
        return nullptr;
    }
    return recorder;
}

std::string InputRecorder::error() const { return ok() ? std::string() : "--record: " + file_.error(); }

// After a failed write the commit is skipped, so an incomplete recording does not take over
// `path`.
bool InputRecorder::Finish() { return ok() && file_.Commit(); }

// The result of the write is not looked at here; ok() and Finish() find a failure through
// file_.error().
void InputRecorder::Line(std::int64_t frame, const std::string& command) {
    // Each line goes out as it comes, so a run that dies leaves its input.
    file_.Write(std::to_string(frame) + ' ' + command + '\n');
}

// One step can give several lines. ParseScript keeps lines of the same frame in file order and
// ApplyInput applies them in turn, so the order here matters: `down` has to come before `up`.
void InputRecorder::Record(std::int64_t frame, const platform::Input& in) {
    const platform::Vec2 p = in.pointerPosition;
    // A press and release outside the frame takes the other branch and becomes `down` and `up`,
    // since ParseTap would refuse it.
    if (in.pointerDown && in.pointerUp && !in.pointerHeld && InFrame(p)) {
        Line(frame, "tap " + At(p));  // (a tap must lie in the frame; down and up need not)
    } else {
        if (in.pointerDown)
            Line(frame, "down " + At(p));
        else if (in.pointerHeld && p != last_)
            Line(frame, "move " + At(p));
        if (in.pointerUp) Line(frame, "up " + At(p));
    }
    // Updated after the test for a move, which compares with the previous position.
    if (in.pointerDown || in.pointerUp || in.pointerHeld) last_ = p;
    // Zero means no turn, and ParseWheel would refuse it.
    if (in.wheel != 0) Line(frame, "wheel " + At(p) + " " + Number(in.wheel));
    if (in.backPressed) Line(frame, "back");
    if (in.hidden) Line(frame, "hide");
    if (!in.text.empty()) Line(frame, "type " + in.text);
    if (in.erasePressed) Line(frame, "key erase");
    if (in.enterPressed) Line(frame, "key enter");
}

std::vector<std::string> RecordingHeader(const Options& opt, std::uint64_t seed, const std::string& clock,
                                         const std::string& dataDir, const platform::KeyValueStore& store) {
    // The seed is the argument, not `opt.seed`, which stays 0 when no --seed was given.
    std::string settings, replay = "keoburst --headless --seed " + std::to_string(seed) + " --clock " + clock +
                                   " --size " + std::to_string(opt.width) + "x" + std::to_string(opt.height);
    auto add = [&](const char* flag, const std::string& value) {
        if (value.empty()) return;
        // A scene of Map adds `--scene Map` to the settings, which are for reading, and `--scene
        // 'Map'` to the command, which is for a shell.
        settings += std::string(settings.empty() ? "" : ", ") + flag + " " + OneLine(value);
        replay += std::string(" ") + flag + " " + ShellWord(value);
    };
    add("--scene", opt.scene);
    add("--level", opt.levelJson);
    add("--config", opt.configPath);
    add("--assets", opt.assetDir);
    // Added by hand, as `add` works on a value and this flag has none.
    if (opt.helpSeen) {
        settings += std::string(settings.empty() ? "" : ", ") + "--help-seen";
        replay += " --help-seen";
    }
    std::string progress;
    for (const auto& [key, value] : store.All())
        progress += (progress.empty() ? "" : " ") + OneLine(key) + "=" + std::to_string(value);
    // Each entry must stay one line, because Create puts a single '# ' before it.
    std::vector<std::string> header = {
        "Keo Burst input recording; every tap, pointer move, wheel turn, back key and typed text by frame step.",
        "seed " + std::to_string(seed),
        "clock " + clock,
        "size " + std::to_string(opt.width) + "x" + std::to_string(opt.height),
        "settings " + (settings.empty() ? std::string("(none)") : settings),
        "window " + std::string(opt.headless ? "no (headless)" : "yes"),
        "progress at start " + (progress.empty() ? std::string("(none)") : progress) +
            (dataDir.empty() ? " (kept in memory)" : " (from " + OneLine(dataDir) + ")"),
        "replay on a copy of that progress: " + replay + " --data-dir COPY --script THIS_FILE",
    };
    return header;
}

}  // namespace app
