// Feeding a script's input into frames and acting on its captures.
#include "app/script_run.h"

#include <cstdio>
#include <utility>

#include "app/state_dump.h"
#include "platform/adverts.h"
#include "platform/ui.h"

namespace app {

ScriptRun::ScriptRun(std::vector<ScriptCommand> commands, platform::Engine& engine, ShotWriter writeShot)
    : commands_(std::move(commands)), engine_(engine), writeShot_(std::move(writeShot)) {
    engine_.afterFrame = [this] { AfterFrame(); };
}

ScriptRun::~ScriptRun() { engine_.afterFrame = nullptr; }

void ScriptRun::FeedInput() {
    for (; next_ < commands_.size() && commands_[next_].frame < frame_; ++next_) {}
    for (std::size_t i = next_; i < commands_.size() && commands_[i].frame == frame_; ++i) {
        const ScriptCommand& c = commands_[i];
        if (c.kind != ScriptCommand::Kind::Press) {
            ApplyInput(c, engine_.services().input);  // tap, down, move, up, wheel, back
        } else if (!Press(c.text)) {
            Fail(c, "no shown button named \"" + c.text + "\"");
            return;
        }
    }
}

void ScriptRun::AfterFrame() {
    for (std::size_t i = next_; i < commands_.size() && commands_[i].frame == frame_; ++i) {
        const ScriptCommand& c = commands_[i];
        std::string error;
        if (c.kind == ScriptCommand::Kind::Shot) {
            if (!writeShot_(engine_.services().display->Capture(), c.text, &error)) Fail(c, error);
        } else if (c.kind == ScriptCommand::Kind::Dump) {
            if (!WriteStateDump(engine_, c.text, error)) Fail(c, error);
        } else if (c.kind == ScriptCommand::Kind::Quit) {
            stopped_ = true;
        }
    }
    ++frame_;
}

void ScriptRun::Fail(const ScriptCommand& command, const std::string& why) {
    error_ = "script line " + std::to_string(command.line) + " (frame " + std::to_string(command.frame) + "): " + why;
    std::fprintf(stderr, "keoburst: %s\n", error_.c_str());
    status_ = 1;
    stopped_ = true;
}

bool ScriptRun::Press(const std::string& name) {
    // The last one created wins when several are shown; the advertising
    // service's overlay (a full-screen advert's close control) comes last.
    platform::SceneObject* button = nullptr;
    auto consider = [&](const platform::Scene& scene) {
        for (platform::SceneObject* candidate : scene.AllObjects())
            if (candidate->name == name && candidate->activeInHierarchy() &&
                candidate->GetComponent<platform::Button>())
                button = candidate;
    };
    consider(engine_.scene());
    if (const platform::Scene* overlay = engine_.services().adverts->overlay()) consider(*overlay);
    if (!button) return false;
    const platform::Rect r = button->GetComponent<platform::Button>()->ScreenRect();
    Tap({r.x + r.w / 2, r.y + r.h / 2});
    return true;
}

void ScriptRun::Tap(platform::Vec2 at) {
    platform::Input& input = engine_.services().input;
    input.pointerPosition = at;
    input.pointerDown = input.pointerUp = true;
    input.pointerHeld = false;
}

}  // namespace app
