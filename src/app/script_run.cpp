// Feeding a script's input into frames and acting on its captures.
#include "app/script_run.h"

#include <cstdio>
#include <utility>

#include "app/state_dump.h"
#include "engine/ui.h"
#include "platform/adverts.h"

namespace app {

ScriptRun::ScriptRun(std::vector<ScriptCommand> commands, platform::Engine& engine, ShotWriter writeShot)
    : commands_(std::move(commands)), engine_(engine), writeShot_(std::move(writeShot)) {
    engine_.afterFrame = [this] { AfterFrame(); };
    // Until a command or the device moves it, the pointer (where `wheel N`
    // turns) rests at the frame's centre.
    engine_.services().input.pointerPosition = {240, 400};
}

ScriptRun::~ScriptRun() { engine_.afterFrame = nullptr; }

void ScriptRun::FeedInput() {
    for (; next_ < commands_.size() && commands_[next_].frame < frame_; ++next_) {
    }
    for (std::size_t i = next_; i < commands_.size() && commands_[i].frame == frame_; ++i) {
        const ScriptCommand& c = commands_[i];
        if (c.kind != ScriptCommand::Kind::Press) {
            ApplyInput(c, engine_.services().input);  // tap, down, move, up, wheel, back
        } else if (std::string why = Press(c.text); !why.empty()) {
            Fail(c, why);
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

std::string ScriptRun::Press(const std::string& name) {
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
    if (!button) return "no shown button named \"" + name + "\"";
    const platform::Rect r = button->GetComponent<platform::Button>()->ScreenRect();
    // A player can only press what is in view: a button scrolled off the map
    // (or outside the frame) fails the run instead of a tap that lands nowhere.
    if (!platform::InView(*button)) {
        char where[64];
        std::snprintf(where, sizeof where, "(%.0f, %.0f)", r.x + r.w / 2, r.y + r.h / 2);
        return "the button \"" + name + "\" is not in view (its centre " + where +
               " lies outside the visible frame); scroll to it first";
    }
    Tap({r.x + r.w / 2, r.y + r.h / 2});
    return {};
}

void ScriptRun::Tap(platform::Vec2 at) {
    platform::Input& input = engine_.services().input;
    input.pointerPosition = at;
    input.pointerDown = input.pointerUp = true;
    input.pointerHeld = false;
}

}  // namespace app
