// The program's frame loop: input in, one game step, the frame shown.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "engine/backend.h"
#include "engine/engine.h"

namespace app {

class InputRecorder;
class ScriptRun;

/// Runs the engine frame step by frame step on a backend. Each step is 1/60 s
/// of game time:
///
///     backend.PollEvents(input);   // paced: WaitForEvents until the step's time, see below
///     run.FeedInput();             // the script's input after the device's
///     recorder->Record(...);       // what the engine gets, when recording
///     engine.Step(1 / 60 s);
///     backend.Present();           // only when the step drew a new frame
///
/// Paced (a window), the loop takes each step when its time has come and
/// sleeps in between, waking for input: a press takes the coming step at
/// once, so its frame starts without waiting for the step's time (at most one
/// step ahead, so game time keeps pace with the clock). A loop that fell more
/// than a tenth of a second behind drops the time: the game slows down
/// instead of rushing to catch up. Unpaced (headless), it steps as fast as it
/// can.
///
/// In the browser the page's animation frames drive the loop instead
/// (RunInBrowser): each takes the coming step once its time has come, so a
/// 120 Hz screen does not run the game at double speed, and a slow one slows
/// the game down rather than skipping.
class FrameLoop {
public:
    using Clock = std::chrono::steady_clock;
    /// Game time of one frame step.
    static constexpr float kStepSeconds = 1.0f / 60.0f;

    struct Options {
        /// Steps wait for their time (a window); false: as fast as possible.
        bool paced = false;
        /// Stop after this many frame steps; negative: no limit.
        std::int64_t maxFrames = -1;
        /// Runs after each step, before its frame is shown; may be empty.
        std::function<void()> afterStep = nullptr;
    };

    /// `recorder` may be null. `now` reads the clock the pacing follows.
    /// Everything passed in must outlive the loop.
    FrameLoop(platform::Backend& backend, platform::Engine& engine, ScriptRun& run, InputRecorder* recorder,
              Options options, std::function<Clock::time_point()> now = Clock::now);

    /// Steps until the window closes, the script stops, the game asks to
    /// quit or the frame limit is reached.
    void Run();

    /// One animation frame of the browser: reads the input and takes the
    /// coming step when its time has come (within a quarter step). False
    /// once the loop has ended, for any of the reasons Run() stops.
    bool AnimationFrame();

#ifdef __EMSCRIPTEN__
    /// Hands the loop to the browser, which calls AnimationFrame() on each
    /// animation frame, and runs `atEnd` once it has ended. Does not return
    /// (the stack of main() stays alive for the loop).
    void RunInBrowser(std::function<void()> atEnd);
#endif

private:
    /// The script's input, the recording, the step, the frame shown, once
    /// the device's input is read. False when the loop ends with it.
    bool TakeStep();
    /// Neither the script nor the frame limit ends the loop.
    bool Going() const;
    /// Waits, reading events as they come, until the coming step is due or
    /// input lets it start early. False once the window closed.
    bool WaitForStep();

    platform::Backend& backend_;
    platform::Engine& engine_;
    platform::Input& input_;
    ScriptRun& run_;
    InputRecorder* recorder_;
    Options options_;
    std::function<Clock::time_point()> now_;
    Clock::time_point due_;  // when the coming step's time comes (paced)
    std::function<void()> atEnd_;
};

}  // namespace app
