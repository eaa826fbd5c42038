// The input recorder.
#include "app/recorder.h"
#include "platform/math.h"

#include <cstdio>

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
        if (in.pointerDown) Line(frame, "down " + At(p));
        else if (in.pointerHeld && p != last_) Line(frame, "move " + At(p));
        if (in.pointerUp) Line(frame, "up " + At(p));
    }
    if (in.pointerDown || in.pointerUp || in.pointerHeld) last_ = p;
    if (in.wheel != 0) Line(frame, "wheel " + At(p) + " " + Number(in.wheel));
    if (in.backPressed) Line(frame, "back");
}

}  // namespace app
