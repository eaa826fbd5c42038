// The frame loop on a backend of the test's own, with a clock the test moves:
// when a window takes its steps (still, after a press, after a slow frame),
// and what ends a loop.
#include "app/frame_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/script.h"
#include "app/script_run.h"
#include "doubles/fixed_text_measure.h"
#include "engine/engine_fixture.h"

namespace {

using app::FrameLoop;
using Clock = FrameLoop::Clock;

/// Clock readings in frame steps (1/60 s) from the start.
double Steps(Clock::duration d) { return std::chrono::duration<double>(d).count() * 60.0; }
Clock::duration StepsToDuration(double steps) {
    return std::chrono::round<Clock::duration>(std::chrono::duration<double>(steps / 60.0));
}

/// A window that is only a clock: waiting moves the clock on by the time
/// asked for, or up to the next press when one comes sooner. A press sets
/// the press flags of the input the moment the clock reaches it.
class ClockBackend final : public platform::Backend {
public:
    explicit ClockBackend(Clock::time_point& now) : now_(now) {}

    platform::Renderer& renderer() override { return renderer_; }
    platform::Display& display() override { return display_; }
    platform::AudioDevice& audio() override { return audio_; }
    const platform::TextMeasure& textMeasure() override { return text_; }
    bool PollEvents(platform::Input& input) override { return Read(input); }
    void Present() override { ++presented; }
    bool WaitForEvents(platform::Input& input, double seconds) override {
        waits.push_back(seconds * 60.0);
        Clock::time_point until = now_ + std::chrono::round<Clock::duration>(std::chrono::duration<double>(seconds));
        if (!presses.empty() && presses.front() < until) until = std::max(now_, presses.front());
        now_ = until;
        return Read(input);
    }
    void SleepUntilEvent(double seconds) override {
        sleeps.push_back(seconds * 60.0);
        Clock::time_point until = now_ + std::chrono::round<Clock::duration>(std::chrono::duration<double>(seconds));
        if (!presses.empty() && presses.front() < until) until = std::max(now_, presses.front());
        now_ = until;  // the press stays queued
    }
    bool headless() const override { return false; }
    std::string rendererName() const override { return "clock"; }

    std::deque<Clock::time_point> presses;
    /// This read of the events (a poll or a wait) and later ones report the window closed.
    std::optional<int> closeAtRead;
    int reads = 0;
    int presented = 0;
    std::vector<double> waits;   ///< each wait asked for, in frame steps
    std::vector<double> sleeps;  ///< each still window's sleep asked for, in frame steps

private:
    /// Draws nothing; the engine still counts the frames it would draw.
    class NullRenderer final : public platform::Renderer {
    public:
        void Draw(platform::Scene&, platform::Services&) override {}
    };

    bool Read(platform::Input& input) {
        ++reads;
        Deliver(input);
        return !(closeAtRead && reads >= *closeAtRead);
    }
    void Deliver(platform::Input& input) {
        while (!presses.empty() && presses.front() <= now_) {
            input.pointerDown = true;
            input.pointerHeld = true;
            presses.pop_front();
        }
    }

    Clock::time_point& now_;
    NullRenderer renderer_;
    platform::MemoryDisplay display_;
    platform::TrackedAudio audio_;
    platform::FixedTextMeasure text_;
};

/// Notes the clock (in steps from the start) and the press flag at each
/// frame step; runs `onStep` with the step's number.
class StepLog : public platform::Component {
public:
    StepLog(const Clock::time_point& now, Clock::time_point start) : now_(now), start_(start) {}
    void Update() override {
        times.push_back(Steps(now_ - start_));
        pressed.push_back(services().input.pointerDown);
        if (onStep) onStep(static_cast<int>(times.size()) - 1);
    }
    std::vector<double> times;
    std::vector<bool> pressed;
    std::function<void(int)> onStep;

private:
    const Clock::time_point& now_;
    Clock::time_point start_;
};

class FrameLoopTest : public platform::test::EngineTest {
protected:
    FrameLoopTest() {
        engine = std::make_unique<platform::Engine>(services, &backend.renderer());
        log = &scene().CreateObject("StepLog").AddComponent<StepLog>(now, kStart);
    }

    /// Runs a loop as main does: a script (empty by default), at most `frames` steps.
    void RunLoop(bool paced, std::int64_t frames, std::vector<app::ScriptCommand> script = {}) {
        app::ScriptRun run = MakeRun(std::move(script));
        FrameLoop loop(backend, *engine, run, nullptr, {.paced = paced, .maxFrames = frames}, [this] { return now; });
        loop.Run();
        stepsRun = run.frame();
    }

    /// Drives a loop as the browser does: an animation frame at each of
    /// `frameTimes` (in steps from the start), or, without them, one per step
    /// until the loop ends. The number of animation frames the loop ran on.
    int RunAnimationFrames(std::int64_t frames, std::vector<app::ScriptCommand> script = {},
                           const std::vector<double>& frameTimes = {}) {
        app::ScriptRun run = MakeRun(std::move(script));
        FrameLoop loop(backend, *engine, run, nullptr, {.maxFrames = frames}, [this] { return now; });
        int ran = 0;
        for (std::size_t i = 0; frameTimes.empty() ? i < 1000 : i < frameTimes.size(); ++i) {
            now = kStart + StepsToDuration(frameTimes.empty() ? static_cast<double>(i) : frameTimes[i]);
            ++ran;
            if (!loop.AnimationFrame()) break;
        }
        stepsRun = run.frame();
        return ran;
    }

    app::ScriptRun MakeRun(std::vector<app::ScriptCommand> script) {
        return app::ScriptRun(std::move(script), *engine,
                              [](const platform::RgbImage&, const std::string&, std::string*) { return true; });
    }

    static constexpr Clock::time_point kStart{std::chrono::hours(1)};
    Clock::time_point now = kStart;
    ClockBackend backend{now};
    StepLog* log = nullptr;
    std::int64_t stepsRun = 0;
};

void ExpectTimes(const std::vector<double>& seen, const std::vector<double>& expected) {
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-6) << "frame step " << i;
}

struct PacingCase {
    const char* name;
    std::vector<double> presses = {};  ///< when presses arrive, in steps
    int slowStep = -1;                 ///< a step that takes `slowness` steps of the clock
    double slowness = 0;
    std::vector<double> times = {};      ///< when each frame step runs, in steps
    std::vector<int> pressedSteps = {};  ///< the steps that see a press
};
void PrintTo(const PacingCase& c, std::ostream* out) { *out << c.name; }

class FrameLoopPacing : public FrameLoopTest, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(FrameLoopPacing, AWindowTakesEachStepWhenItsTimeComes) {
    const PacingCase& c = GetParam();
    for (double p : c.presses) backend.presses.push_back(kStart + StepsToDuration(p));
    log->onStep = [&](int step) {
        if (step == c.slowStep) now += StepsToDuration(c.slowness);
    };
    RunLoop(true, static_cast<std::int64_t>(c.times.size()));
    ExpectTimes(log->times, c.times);
    std::vector<int> pressed;
    for (std::size_t i = 0; i < log->pressed.size(); ++i)
        if (log->pressed[i]) pressed.push_back(static_cast<int>(i));
    EXPECT_EQ(pressed, c.pressedSteps);
    EXPECT_EQ(backend.presented, 1) << "a still scene is drawn, and so presented, once";
    // A still window asks the display for events once a step; a press may wake one more read.
    EXPECT_LE(backend.reads, static_cast<int>(c.times.size() + c.presses.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameLoopPacing,
    ::testing::Values(
        PacingCase{.name = "nothing pressed: one step per sixtieth of a second", .times = {0, 1, 2, 3, 4}},
        // The press's step starts early; the next one keeps to the old pace.
        PacingCase{.name = "a press halfway through a wait",
                   .presses = {1.5},
                   .times = {0, 1, 1.5, 3, 4},
                   .pressedSteps = {2}},
        // A step ahead already, the second press waits for its step's time.
        PacingCase{.name = "a second press soon after",
                   .presses = {1.5, 1.6},
                   .times = {0, 1, 1.5, 2, 4},
                   .pressedSteps = {2, 3}},
        // Two steps behind: the next steps follow at once until the loop is back on time.
        PacingCase{.name = "a slow step of three", .slowStep = 1, .slowness = 3, .times = {0, 1, 4, 4, 4, 5}},
        // More than a tenth of a second behind: the lost time is dropped.
        PacingCase{.name = "a slow step of nine", .slowStep = 1, .slowness = 9, .times = {0, 1, 10, 11, 12}}));

struct BrowserCase {
    const char* name;
    std::vector<double> frames;          ///< when the browser calls, in steps
    std::vector<double> times;           ///< when each frame step runs, in steps
    std::vector<double> presses = {};    ///< when presses arrive, in steps
    std::vector<int> pressedSteps = {};  ///< the steps that see a press
};
void PrintTo(const BrowserCase& c, std::ostream* out) { *out << c.name; }

class FrameLoopInBrowser : public FrameLoopTest, public ::testing::WithParamInterface<BrowserCase> {};

TEST_P(FrameLoopInBrowser, AnAnimationFrameTakesTheStepsWhoseTimeHasCome) {
    const BrowserCase& c = GetParam();
    for (double p : c.presses) backend.presses.push_back(kStart + StepsToDuration(p));
    EXPECT_EQ(RunAnimationFrames(-1, {}, c.frames), static_cast<int>(c.frames.size())) << "the loop ran on";
    ExpectTimes(log->times, c.times);
    std::vector<int> pressed;
    for (std::size_t i = 0; i < log->pressed.size(); ++i)
        if (log->pressed[i]) pressed.push_back(static_cast<int>(i));
    EXPECT_EQ(pressed, c.pressedSteps);
    EXPECT_TRUE(backend.waits.empty()) << "the browser's loop never waits itself";
    EXPECT_LE(backend.reads, static_cast<int>(c.frames.size())) << "the events are read at most once a frame";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameLoopInBrowser,
    ::testing::Values(
        BrowserCase{.name = "a 60 Hz screen: a step on each frame", .frames = {0, 1, 2, 3}, .times = {0, 1, 2, 3}},
        BrowserCase{.name = "a 120 Hz screen: a step on every other frame",
                    .frames = {0, 0.5, 1, 1.5, 2, 2.5},
                    .times = {0, 1, 2}},
        // Within a quarter step of its time a step is taken; the pace stays the clock's.
        BrowserCase{.name = "a screen a little faster than 60 Hz",
                    .frames = {0, 0.9, 1.8, 2.7, 3.6},
                    .times = {0, 0.9, 1.8, 3.6}},
        // Game time keeps real time: after 6 steps of the clock, 7 steps (0 to 6) have run.
        BrowserCase{
            .name = "a 30 Hz screen: two steps a frame", .frames = {0, 2, 4, 6}, .times = {0, 2, 2, 4, 4, 6, 6}},
        BrowserCase{.name = "a 20 Hz screen: three steps a frame", .frames = {0, 3, 6}, .times = {0, 3, 3, 3, 6, 6, 6}},
        // The step the press would have had at 60 Hz (step 3, at 3) sees it, not the first of the batch.
        BrowserCase{.name = "a press on a 30 Hz screen lands on the last step of the frame",
                    .frames = {0, 2, 4, 6},
                    .times = {0, 2, 2, 4, 4, 6, 6},
                    .presses = {2.5},
                    .pressedSteps = {4}},
        // Two steps behind on a 120 Hz screen: caught up on the next frame.
        BrowserCase{.name = "a short stall is caught up",
                    .frames = {0, 1, 4, 4.5, 5, 5.5, 6, 6.5},
                    .times = {0, 1, 4, 4, 4, 5, 6}},
        // More than a tenth of a second behind: six steps are caught up, the rest of the time dropped.
        BrowserCase{.name = "a long stall is dropped beyond a tenth of a second",
                    .frames = {0, 1, 12, 12.5, 13},
                    .times = {0, 1, 12, 12, 12, 12, 12, 12, 12, 13}}));

TEST_F(FrameLoopTest, ASlowPageDrawsOnceAFrameNotOnceAStep) {
    // The scene changes at every step, so every drawing step draws a new frame.
    platform::SceneObject& mover = log->object();
    log->onStep = [&](int step) { mover.SetPosition({static_cast<float>(step), 0, 0}); };
    EXPECT_EQ(RunAnimationFrames(-1, {}, {0, 2, 4, 6}), 4);
    EXPECT_EQ(log->times.size(), 7u);
    EXPECT_EQ(backend.presented, 4) << "the catch-up steps before a frame's last draw nothing";
    EXPECT_EQ(engine->framesDrawn(), 4u);
}

TEST_F(FrameLoopTest, APageBackInSightDropsTheTimeItWasAway) {
    app::ScriptRun run = MakeRun({});
    FrameLoop loop(backend, *engine, run, nullptr, {}, [this] { return now; });
    for (double at : {0.0, 1.0, 90.0, 91.0}) {
        now = kStart + StepsToDuration(at);
        if (at == 90) loop.Resync();  // hidden from 1 to 90: no animation frames came
        ASSERT_TRUE(loop.AnimationFrame());
    }
    ExpectTimes(log->times, {0, 1, 90, 91});
}

// A still page stops asking for animation frames; a timer ticks every
// quarter of a second (15 steps) instead, and each tick takes every step due
// since, however far behind, so game time stays the clock's.
TEST_F(FrameLoopTest, AStillPageOnItsTimerKeepsEveryStepItSleptThrough) {
    app::ScriptRun run = MakeRun({});
    FrameLoop loop(backend, *engine, run, nullptr, {}, [this] { return now; });
    for (int frame = 0; frame <= 30; ++frame) {
        EXPECT_FALSE(loop.still()) << "not yet still before step " << frame;
        now = kStart + StepsToDuration(frame);
        ASSERT_TRUE(loop.AnimationFrame());
    }
    EXPECT_TRUE(loop.still()) << "the first frame drawn, then 30 steps that drew nothing";
    const int readsAsleep = backend.reads;
    for (double tick : {45.0, 60.0, 75.0}) {
        now = kStart + StepsToDuration(tick);
        ASSERT_TRUE(loop.StillTick());
        EXPECT_TRUE(loop.still());
    }
    ASSERT_EQ(log->times.size(), 76u) << "steps 0 to 75, none dropped";
    for (int i = 31; i <= 75; ++i) EXPECT_NEAR(log->times[i], 45 + (i - 31) / 15 * 15, 1e-3) << "step " << i;
    EXPECT_EQ(backend.reads - readsAsleep, 3) << "one read of the events a tick";
    EXPECT_EQ(engine->framesDrawn(), 1u);
}

TEST_F(FrameLoopTest, InputWakesAStillPageAndLandsOnTheStepItWouldHaveHadAt60Hz) {
    app::ScriptRun run = MakeRun({});
    FrameLoop loop(backend, *engine, run, nullptr, {}, [this] { return now; });
    for (int frame = 0; frame <= 30; ++frame) {
        now = kStart + StepsToDuration(frame);
        ASSERT_TRUE(loop.AnimationFrame());
    }
    ASSERT_TRUE(loop.still());
    // A tap at 40.5 wakes the page: the steps slept through run at once,
    // without reading it; animation frames take the rest, as at 60 Hz.
    backend.presses.push_back(kStart + StepsToDuration(40.5));
    now = kStart + StepsToDuration(40.5);
    const int reads = backend.reads;
    ASSERT_TRUE(loop.CatchUp());
    EXPECT_EQ(backend.reads, reads) << "the catch-up reads no events";
    EXPECT_EQ(log->times.size(), 40u) << "steps 31 to 39 caught up";
    for (double frame : {41.0, 42.0}) {
        now = kStart + StepsToDuration(frame);
        ASSERT_TRUE(loop.AnimationFrame());
    }
    ExpectTimes({log->times.begin() + 30, log->times.end()},
                {30, 40.5, 40.5, 40.5, 40.5, 40.5, 40.5, 40.5, 40.5, 40.5, 41, 41, 42});
    std::vector<int> pressed;
    for (std::size_t i = 0; i < log->pressed.size(); ++i)
        if (log->pressed[i]) pressed.push_back(static_cast<int>(i));
    EXPECT_EQ(pressed, std::vector<int>{41}) << "the step the frame at 41 takes at 60 Hz";
    EXPECT_FALSE(loop.still()) << "a press ends the stillness";
}

TEST_F(FrameLoopTest, AStillWindowSleepsAQuarterSecondAtATimeAndCatchesUp) {
    RunLoop(true, 150);  // 2.5 s of a scene that never changes
    EXPECT_EQ(stepsRun, 150);
    // Still after half a second (the first frame is drawn, then 30 steps
    // draw nothing): from then on it sleeps until a quarter of a second
    // after the coming step's time.
    ASSERT_EQ(backend.sleeps.size(), 8u);
    for (double sleep : backend.sleeps) EXPECT_NEAR(sleep, 16, 1e-3);
    EXPECT_LE(backend.reads, 31 + 8) << "one read of the events a sleep";
    // Game time keeps real time: no step runs before its time, or later than a sleep after it.
    for (std::size_t i = 0; i < log->times.size(); ++i) {
        EXPECT_GE(log->times[i] + 1e-3, static_cast<double>(i)) << "step " << i;
        EXPECT_LE(log->times[i], static_cast<double>(i) + 16 + 1e-3) << "step " << i;
    }
}

TEST_F(FrameLoopTest, APressWakesAStillWindowAtOnceAndLandsOnTheStepOfItsTime) {
    backend.presses.push_back(kStart + StepsToDuration(40.5));
    RunLoop(true, 50);
    ASSERT_EQ(log->times.size(), 50u);
    // Asleep after step 30: steps 31 to 39 catch up when the press wakes the
    // window at 40.5, and step 40, whose time the press came in, takes it then.
    EXPECT_NEAR(log->times[30], 30, 1e-3);
    for (int i = 31; i <= 40; ++i) EXPECT_NEAR(log->times[i], 40.5, 1e-3) << "step " << i;
    std::vector<int> pressed;
    for (std::size_t i = 0; i < log->pressed.size(); ++i)
        if (log->pressed[i]) pressed.push_back(static_cast<int>(i));
    EXPECT_EQ(pressed, std::vector<int>{40});
    EXPECT_NEAR(log->times[41], 41, 1e-3) << "after the press the steps keep their own time again";
}

TEST_F(FrameLoopTest, AWindowWithARoutineWaitingNeverSleepsLong) {
    struct Ticker : platform::Component {
        void Start() override { StartRoutine(Tick()); }
        static platform::Routine Tick() {
            for (;;) co_await platform::WaitSeconds(1.0f);
        }
    };
    scene().CreateObject("Ticker").AddComponent<Ticker>();
    RunLoop(true, 120);
    EXPECT_TRUE(backend.sleeps.empty()) << "a timed routine may change the screen at its own moment";
}

TEST_F(FrameLoopTest, AfterStepRunsAfterEachStepBeforeItsFrameIsShown) {
    app::ScriptRun run = MakeRun({});
    std::vector<std::size_t> stepsSeen;
    std::vector<int> presentedSeen;
    FrameLoop loop(backend, *engine, run, nullptr,
                   {.maxFrames = 3,
                    .afterStep =
                        [&] {
                            stepsSeen.push_back(log->times.size());
                            presentedSeen.push_back(backend.presented);
                        }},
                   [this] { return now; });
    loop.Run();
    EXPECT_EQ(stepsSeen, (std::vector<std::size_t>{1, 2, 3}));
    EXPECT_EQ(presentedSeen, (std::vector<int>{0, 1, 1})) << "the first frame is shown after the hook";
}

struct StopCase {
    const char* name;
    bool browser = false;  ///< driven by animation frames instead of Run()
    bool paced = false;
    std::int64_t maxFrames = 10;
    std::optional<int> closeAtRead = {};
    const char* script = "";
    int quitInStep = -1;
    std::int64_t steps = 0;  ///< frame steps run before the loop ends
};
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class FrameLoopStops : public FrameLoopTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(FrameLoopStops, TheLoopEndsWhenItShould) {
    const StopCase& c = GetParam();
    backend.closeAtRead = c.closeAtRead;
    log->onStep = [&](int step) {
        if (step == c.quitInStep) services.screens.Quit();
    };
    std::string error;
    auto script = app::ParseScript(c.script, error);
    ASSERT_TRUE(script) << error;
    if (c.browser)
        RunAnimationFrames(c.maxFrames, *script);
    else
        RunLoop(c.paced, c.maxFrames, *script);
    EXPECT_EQ(static_cast<std::int64_t>(log->times.size()), c.steps);
    if (!c.paced && !c.browser) {
        EXPECT_TRUE(backend.waits.empty()) << "headless never waits";
        EXPECT_EQ(now, kStart);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameLoopStops,
    ::testing::Values(
        StopCase{.name = "headless, at the frame limit", .maxFrames = 3, .steps = 3},
        StopCase{.name = "window, at the frame limit", .paced = true, .maxFrames = 3, .steps = 3},
        StopCase{.name = "the window closed", .paced = true, .closeAtRead = 3, .steps = 2},
        StopCase{.name = "the script quits after its frame", .script = "2 quit\n", .steps = 3},
        StopCase{.name = "the game asks to quit", .quitInStep = 1, .steps = 2},
        StopCase{.name = "browser, at the frame limit", .browser = true, .maxFrames = 3, .steps = 3},
        StopCase{.name = "browser, the page closed", .browser = true, .closeAtRead = 3, .steps = 2},
        StopCase{
            .name = "browser, the script quits after its frame", .browser = true, .script = "2 quit\n", .steps = 3},
        StopCase{.name = "browser, the game asks to quit", .browser = true, .quitInStep = 1, .steps = 2}));

}  // namespace
