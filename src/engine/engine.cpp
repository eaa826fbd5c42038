// The frame loop; the order of one frame is written down in engine.h.
#include "engine/engine.h"

#include <cstdio>
#include <cstdlib>

#include "engine/audio_source.h"
#include "engine/frame_digest.h"
#include "engine/routine_scheduler.h"
#include "platform/adverts.h"
#include "platform/http.h"
#include "platform/photos.h"

namespace platform {

namespace {

// Runs the game frame by frame: Step() advances time and services, takes the scene through its
// phases, draws, and changes screens last. The engine publishes its Services through `running`,
// where services() finds them for components. Each engine saves the previous pointer and restores
// it when destroyed, so nested engines must be destroyed in reverse order.
Services* running = nullptr;

/// Checked in every build: a missing service is a start-up mistake that
/// would otherwise surface as a crash somewhere in the game.
Services& Checked(Services& services) {
    const char* missing = nullptr;
    if (!services.clock)
        missing = "clock";
    else if (!services.store)
        missing = "store";
    else if (!services.audio)
        missing = "audio";
    else if (!services.display)
        missing = "display";
    else if (!services.http)
        missing = "http";
    else if (!services.leaderboard)
        missing = "leaderboard";
    else if (!services.online)
        missing = "result queue";
    else if (!services.photos)
        missing = "photos";
    else if (!services.urls)
        missing = "URL opener";
    else if (!services.adverts)
        missing = "advertising";
    else if (!services.text)
        missing = "text measure";
    if (missing) {
        std::fprintf(stderr, "keoburst: the engine was made without a %s service\n", missing);
        std::abort();
    }
    return services;
}

}  // namespace

Services& services() {
    if (!running) {
        std::fprintf(stderr, "keoburst: services() was called with no engine running\n");
        std::abort();
    }
    return *running;
}

Engine::Engine(Services& services, Renderer* renderer)
    : services_(Checked(services)), outer_(running), renderer_(renderer), scene_(services) {
    // Set after the members are built: while scene_ is constructed, services() still leads to the
    // outer engine, or aborts if there is none.
    running = &services_;
}

Engine::~Engine() {
    // Must come before the pointer is restored, since OnDestroy() handlers such as AudioSource's
    // still call services().
    Shutdown();
    running = outer_;
}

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

void Engine::Step(float seconds, bool draw) {
    // A full-screen advert up as the frame begins takes the whole frame: the
    // game's time stands still and it gets no step and no input.
    const bool covered = services_.adverts->CoversGame();
    if (!covered) services_.time.Advance(seconds);
    services_.clock->Advance(seconds);
    services_.audio->Advance(seconds);
    services_.http->Poll();
    services_.photos->Poll();
    services_.completions.BeginFrame();
    services_.adverts->Advance(seconds);
    // A covered frame stops short of completions.RunDue(), so due answers wait for an uncovered
    // frame. Input is still cleared, so presses made during the advert do not reach the game
    // later.
    if (covered) {
        if (draw)
            DrawIfChanged();
        else
            frameDrawn_ = false;
        if (afterFrame) afterFrame();
        services_.input.EndFrame();
        return;
    }

    ++gameSteps_;
    scene_.RunStartPhase();
    GiveBackToCover(scene_);
    ui_.Handle(scene_);
    scene_.RunUpdatePhase();
    scene_.routines().ResumeDue();
    services_.completions.RunDue();
    scene_.RunDelayedDestroys(services_.time.time());

    services_.toasts.Advance(services_.time.unscaledDeltaTime());
    if (draw)
        DrawIfChanged();
    else
        frameDrawn_ = false;
    // Runs after the draw so that end-of-frame captures see this frame's picture.
    scene_.routines().ResumeEndOfFrame();
    if (afterFrame) afterFrame();
    services_.input.EndFrame();

    scene_.FreeDestroyed();
    std::string name;
    // Changing screens here lets the frame finish on the scene it began with. A null builder with
    // a name set means the requested screen is unknown, and the current one stays.
    if (const auto* build = services_.screens.TakeDue(name)) {
        LoadScreen(*build);
    } else if (!name.empty()) {
        services_.log.Write("no screen named \"" + name + "\"");
    }
}

void Engine::DrawIfChanged() {
    frameDrawn_ = false;
    if (!renderer_) return;
    const std::uint64_t digest = FrameDigest(scene_, services_);
    // The first frame is drawn whatever its digest, as lastDigest_ does not describe a drawn frame
    // yet.
    if (framesDrawn_ == 0 || digest != lastDigest_ || renderer_->NeedsRedraw()) {
        renderer_->Draw(scene_, services_);
        lastDigest_ = digest;
        ++framesDrawn_;
        frameDrawn_ = true;
    }
}

void Engine::Shutdown() {
    if (shutDown_) return;
    // Set before the callbacks, so a repeated call, such as the destructor's after an explicit
    // Shutdown(), returns at once.
    shutDown_ = true;
    scene_.RunQuitPhase();
    services_.screens.RunQuitCallbacks();
    scene_.DestroyAll();
    // Answers still on their way find nobody left to receive them.
    services_.completions.Clear();
}

}  // namespace platform
