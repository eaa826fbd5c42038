// The frame loop; the order of one frame is written down in engine.h.
#include "platform/engine.h"

#include "platform/audio.h"
#include "platform/http.h"
#include "platform/routine_scheduler.h"

namespace platform {

// Runs the program frame by frame: Step advances time and services, runs the scene's phases,
// draws, then frees destroyed objects and loads a requested screen. Within Step the screen changes
// only at that last point, so the new screen gets its start phase in the next Step.
Engine::Engine(Services& services, Renderer* renderer)
    : services_(services), renderer_(renderer), scene_(services) {}

Engine::~Engine() { Shutdown(); }

void Engine::LoadScreen(const Screens::Builder& build) {
    scene_.UnloadScreen();
    Scene::Batch batch(scene_);
    build(scene_);
}

void Engine::LoadFirstScreen(std::string_view name) {
    services_.screens.Load(name);
    std::string loaded;
    if (const auto* build = services_.screens.TakeDue(loaded)) {
        LoadScreen(*build);
    } else {
        services_.log.Write("no screen named \"" + std::string(name) + "\"");
    }
}

void Engine::Step(float seconds) {
    services_.time.Advance(seconds);
    if (services_.clock) services_.clock->Advance(seconds);
    if (services_.audio) services_.audio->Advance(seconds);
    if (services_.http) services_.http->Poll();

    scene_.RunStartPhase();
    ui_.Handle(scene_);
    scene_.RunUpdatePhase();
    scene_.routines().ResumeDue();
    scene_.RunDelayedDestroys(services_.time.time());

    services_.toasts.Advance(services_.time.unscaledDeltaTime());
    if (renderer_) renderer_->Draw(scene_, services_);
    scene_.routines().ResumeEndOfFrame();
    if (afterFrame) afterFrame();

    scene_.FreeDestroyed();
    std::string name;
    // A requested name without a builder gives null but still fills name, which is logged; an
    // empty name means nothing was requested.
    if (const auto* build = services_.screens.TakeDue(name)) {
        LoadScreen(*build);
    } else if (!name.empty()) {
        services_.log.Write("no screen named \"" + name + "\"");
    }
}

void Engine::Shutdown() {
    if (shutDown_) return;
    // Set before the quit callbacks run, so a nested call, or the later one from the destructor,
    // does nothing.
    shutDown_ = true;
    scene_.RunQuitPhase();
    services_.screens.RunQuitCallbacks();
    scene_.DestroyAll();
}

}  // namespace platform
