// The input recorder.
#include "app/recorder.h"

#include <cstdio>

#include "platform/math.h"

namespace app {

namespace {

/// A coordinate that reads back to the same float.
std::string Number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

std::string At(platform::Vec2 p) { return Number(p.x) + " " + Number(p.y); }

bool InFrame(platform::Vec2 p) { return platform::kReferenceFrame.rect().Contains(p); }

}  // namespace

std::unique_ptr<InputRecorder> InputRecorder::Create(const std::string& path, const std::vector<std::string>& header,
                                                     std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write the recording " + path;
        return nullptr;
    }
    for (const std::string& line : header) out << "# " << line << '\n';
    out.flush();
    return std::unique_ptr<InputRecorder>(new InputRecorder(std::move(out)));
}

void InputRecorder::Line(std::int64_t frame, const std::string& command) {
    out_ << frame << ' ' << command << '\n';
    out_.flush();
}

void InputRecorder::Record(std::int64_t frame, const platform::Input& in) {
    const platform::Vec2 p = in.pointerPosition;
    if (in.pointerDown && in.pointerUp && !in.pointerHeld && InFrame(p)) {
        Line(frame, "tap " + At(p));  // (a tap must lie in the frame; down and up need not)
    } else {
        if (in.pointerDown)
            Line(frame, "down " + At(p));
        else if (in.pointerHeld && p != last_)
            Line(frame, "move " + At(p));
        if (in.pointerUp) Line(frame, "up " + At(p));
    }
    if (in.pointerDown || in.pointerUp || in.pointerHeld) last_ = p;
    if (in.wheel != 0) Line(frame, "wheel " + At(p) + " " + Number(in.wheel));
    if (in.backPressed) Line(frame, "back");
}

std::vector<std::string> RecordingHeader(const Options& opt, std::uint64_t seed, const std::string& clock,
                                         const std::string& dataDir, const platform::KeyValueStore& store) {
    auto quoted = [](const std::string& s) {
        std::string q = "'";
        for (char ch : s) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
        return q + "'";
    };
    std::string settings, replay = "keoburst --headless --seed " + std::to_string(seed) + " --clock " + clock +
                                   " --size " + std::to_string(opt.width) + "x" + std::to_string(opt.height);
    auto add = [&](const char* flag, const std::string& value) {
        if (value.empty()) return;
        settings += std::string(settings.empty() ? "" : ", ") + flag + " " + value;
        replay += std::string(" ") + flag + " " + quoted(value);
    };
    add("--scene", opt.scene);
    add("--level", opt.levelJson);
    add("--config", opt.configPath);
    add("--assets", opt.assetDir);
    std::string progress;
    for (const auto& [key, value] : store.All())
        progress += (progress.empty() ? "" : " ") + key + "=" + std::to_string(value);
    std::vector<std::string> header = {
        "Keo Burst input recording; every tap, pointer move, wheel turn and back key by frame step.",
        "seed " + std::to_string(seed),
        "clock " + clock,
        "size " + std::to_string(opt.width) + "x" + std::to_string(opt.height),
        "settings " + (settings.empty() ? std::string("(none)") : settings),
        "window " + std::string(opt.headless ? "no (headless)" : "yes"),
        "progress at start " + (progress.empty() ? std::string("(none)") : progress) +
            (dataDir.empty() ? " (kept in memory)" : " (from " + dataDir + ")"),
        "replay on a copy of that progress: " + replay + " --data-dir COPY --script THIS_FILE",
    };
    return header;
}

}  // namespace app
