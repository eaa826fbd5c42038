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
/// A still window wakes less: after half a second of steps that drew nothing,
/// took no input and left no routine waiting, the loop sleeps a quarter of a
/// second at a time, waking at once for input, and then runs the steps it
/// slept through in a row (without input, drawing none) before the step that
/// reads the events. Every step is still taken with its own 1/60 s and the
/// input lands on the step it would have had, so game time, recordings and
/// replays are as if it had never slept; only what a still screen would do
/// with no routine waiting (an advert arriving, say) shows up to a quarter
/// of a second late.
///
/// In the browser the page's animation frames drive the loop instead
/// (RunInBrowser): each takes every step whose time has come, so the game
/// keeps real time at 30, 60 or 120 Hz (a 120 Hz screen steps on every other
/// frame, a 30 Hz one twice a frame). The steps a frame is behind run first
/// and the last takes the input, which thus lands on the step it would have
/// at 60 Hz. A page more than a tenth of a second behind catches up only that
/// much and drops the rest.
///
/// A still page stops asking for animation frames, as a still window sleeps:
/// once still for half a second (as above), a timer takes over, every
/// quarter of a second running the steps due since (StillTick: none dropped,
/// the last reading the events and drawing), until a step draws, takes input
/// or leaves a routine waiting; input on the page wakes it at once (CatchUp,
/// then animation frames again). So game time, and the steps' own 1/60 s,
/// are the same as with a frame every 1/60 s.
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

    /// One animation frame of the browser: takes the steps whose time has
    /// come (within a quarter step), reading the input before the last. False
    /// once the loop has ended, for any of the reasons Run() stops.
    bool AnimationFrame();

    /// Still for half a second: no step drew, took input or left a routine
    /// waiting (the page may stop asking for animation frames).
    bool still() const { return stillSteps_ >= kStillSteps; }

    /// A still page's timer: every step due since the last, none dropped,
    /// the last reading the events and drawing. False once the loop has ended.
    bool StillTick() { return StepsDue(false); }

    /// Input woke a still page: the steps due since the last run now,
    /// without input and drawing none, so that the next animation frame's
    /// step reads the input when its time comes. False once the loop has ended.
    bool CatchUp();

    /// The page shows again after it was hidden (a hidden page gets no
    /// animation frames): the time it was away is dropped, not caught up, so
    /// the next frame takes one step (which reads that the page was hidden).
    void Resync() { due_ = now_(); }

#ifdef __EMSCRIPTEN__
    /// Hands the loop to the browser, which calls AnimationFrame() on each
    /// animation frame, and runs `atEnd` once it has ended. Does not return
    /// (the stack of main() stays alive for the loop).
    void RunInBrowser(std::function<void()> atEnd);
    /// Input came to the page: a still loop runs the steps it slept through
    /// and asks for animation frames again.
    void Wake();
#endif

    /// Steps in a row, none drawing, after which a loop counts as still.
    static constexpr int kStillSteps = 30;

private:
    /// The steps whose time has come (within a quarter step), the last
    /// reading the input and drawing; `dropLag`: beyond kMaxLag behind, the
    /// time is dropped.
    bool StepsDue(bool dropLag);
    /// The script's input, the recording, the step, the frame shown, once
    /// the device's input is read. False when the loop ends with it. A step
    /// that does not `draw` (one of a browser frame's catch-up steps) shows nothing.
    bool TakeStep(bool draw = true);
    /// Neither the script nor the frame limit ends the loop.
    bool Going() const;
    /// Waits, reading events as they come, until the coming step is due or
    /// input lets it start early. False once the window closed.
    bool WaitForStep();
    /// A still window's long sleep, then the steps it slept through. False
    /// when the loop ends meanwhile.
    bool SleepWhileStill();
#ifdef __EMSCRIPTEN__
    /// A still page: no animation frames, the timer's ticks instead.
    void Sleep();
    /// The loop has ended: the timer and the frames stop, atEnd runs.
    void End();
#endif

    platform::Backend& backend_;
    platform::Engine& engine_;
    platform::Input& input_;
    ScriptRun& run_;
    InputRecorder* recorder_;
    Options options_;
    std::function<Clock::time_point()> now_;
    Clock::time_point due_;  // when the coming step's time comes (paced)
    int stillSteps_ = 0;     // steps in a row that drew nothing, took no input, left no routine waiting
    std::function<void()> atEnd_;
    bool sleeping_ = false;  // in the browser: still, on the timer instead of animation frames
};

}  // namespace app
