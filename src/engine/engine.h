// The engine: one frame loop over one scene, on one thread.
//
// Order of one frame (Engine::Step):
//   1. Frame time, local clock and tracked audio advance; HTTP transfers move
//      on (a request that finishes here resumes its routine in step 5); kept
//      pictures that are written post their answers; service answers posted
//      before this frame become due; the advertising
//      service advances. When a full-screen advert was up as the frame
//      began, the frame ends here for the game: frame time stands still, the
//      advert takes the input, and only drawing (which shows the advert over
//      the last state of the game) and the frame hook follow.
//   2. Start() of every component due for it (creation order).
//   3. A back key goes to the topmost shown Cover, if any (ui.h), and no
//      further; then screen-element input: scroll views are dragged, button
//      handlers run.
//   4. Update() of every enabled component on a shown object (creation order).
//   5. Timed routines whose wait is over resume (in the order they waited);
//      then the due service answers run (Completions, in the order posted).
//   6. Delayed destroys that are due.
//   7. Toasts age; the renderer draws the finished frame, if it differs from
//      the last one drawn (see frame_digest.h) or the renderer asks to draw
//      again; otherwise the last frame stays up and nothing is drawn.
//   8. Routines waiting for the end of the frame resume; then the frame hook
//      (automation: captures and dumps).
//   9. Destroyed objects are freed; a screen load that is due replaces the
//      screen's objects (kept ones survive).
// Input for a frame is set on Services::input before Step() is called; its
// edge flags (press, release, back key) are cleared when the frame ends, so
// each input reaches exactly one frame.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/scene.h"
#include "engine/services.h"
#include "engine/ui.h"

namespace platform {

/// Draws a scene; backends implement it. The null renderer draws nothing.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void Draw(Scene& scene, Services& services) = 0;
    /// Whether the next frame must be drawn even if the scene looks the same
    /// (the window was resized or uncovered, the last frame used stand-in
    /// pictures). Draw() clears it.
    virtual bool NeedsRedraw() const { return false; }
    /// Pictures rasterised so far, and how many of those were at a size the
    /// same picture had been rasterised at before (work counters).
    virtual std::uint64_t picturesRasterised() const { return 0; }
    virtual std::uint64_t picturesRasterisedAgain() const { return 0; }
};

class Engine {
public:
    /// `renderer` may be null (logic-only runs and tests). Every service
    /// pointer must be set (a null one stops the program here, with a
    /// message); while the engine lives, platform::services() is `services`.
    Engine(Services& services, Renderer* renderer);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Scene& scene() { return scene_; }
    Services& services() { return services_; }

    /// Loads the first screen at once (before the first Step).
    void LoadFirstScreen(std::string_view name);
    /// Runs one frame of `seconds` real time (see the order above). A step
    /// that `draw`s not (one catching up before a later step of the same
    /// display frame, which draws) runs everything but the drawing.
    void Step(float seconds, bool draw = true);
    /// Whether the game asked to quit.
    bool quitRequested() const { return services_.screens.quitRequested(); }
    /// Whether the last Step() drew a new frame (then it is to be presented).
    bool frameDrawn() const { return frameDrawn_; }
    /// Frames drawn so far.
    std::uint64_t framesDrawn() const { return framesDrawn_; }
    /// Frame steps the game took part in so far: every Step() but those a
    /// full-screen advert held (step 1 above). A match record counts its
    /// frames in these, so a replay without adverts steps the same frames.
    std::uint64_t gameSteps() const { return gameSteps_; }
    /// Calls every component's OnQuit, runs the quit callbacks and destroys
    /// every object. Idempotent.
    void Shutdown();

    /// Called after each frame is drawn and its end-of-frame routines ran.
    std::function<void()> afterFrame;

private:
    void LoadScreen(const Screens::Builder& build);
    /// Draws the frame when its digest changed (or the renderer asks to).
    void DrawIfChanged();

    Services& services_;
    Services* outer_;  // the running services before this engine's, back when it goes
    Renderer* renderer_;
    Scene scene_;
    UiInput ui_;
    std::uint64_t lastDigest_ = 0;
    std::uint64_t framesDrawn_ = 0;
    std::uint64_t gameSteps_ = 0;
    bool frameDrawn_ = false;
    bool shutDown_ = false;
};

}  // namespace platform
