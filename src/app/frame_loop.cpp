// The frame loop: fixed 1/60 s steps, paced for a window or by the browser's animation frames.
#include "app/frame_loop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>
#endif

#include "app/recorder.h"
#include "app/script_run.h"
#include "engine/routine_scheduler.h"

namespace app {

namespace {

using Clock = FrameLoop::Clock;
constexpr auto kStep = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
/// Further behind than this, the loop drops the time it lost.
constexpr auto kMaxLag = std::chrono::milliseconds(100);
/// A window still for FrameLoop::kStillSteps steps sleeps kStillSleep at a time.
constexpr auto kStillSleep = std::chrono::milliseconds(250);

bool AnyInput(const platform::Input& in) {
    return in.pointerDown || in.pointerUp || in.pointerHeld || in.backPressed || in.hidden || in.wheel != 0;
}

}  // namespace

FrameLoop::FrameLoop(platform::Backend& backend, platform::Engine& engine, ScriptRun& run, InputRecorder* recorder,
                     Options options, std::function<Clock::time_point()> now)
    : backend_(backend),
      engine_(engine),
      input_(engine.services().input),
      run_(run),
      recorder_(recorder),
      options_(options),
      now_(std::move(now)),
      due_(now_()) {}

bool FrameLoop::Going() const {
    return !run_.stopped() && !(options_.maxFrames >= 0 && run_.frame() >= options_.maxFrames);
}

bool FrameLoop::TakeStep(bool draw) {
    run_.FeedInput();  // after the device's own input
    if (run_.stopped()) return false;
    // What the engine gets this frame, device and script together.
    if (recorder_) {
        recorder_->Record(run_.frame(), input_);
        if (!recorder_->ok()) return false;  // a recording that cannot be written ends the run
    }

    const bool input = AnyInput(input_);
    engine_.Step(kStepSeconds, draw);
    const bool still = !input && !engine_.frameDrawn() && engine_.scene().routines().waitingCount() == 0;
    stillSteps_ = still ? stillSteps_ + 1 : 0;
    if (options_.afterStep) options_.afterStep();
    if (engine_.frameDrawn()) backend_.Present();
    return !engine_.quitRequested();
}

void FrameLoop::Run() {
    due_ = now_();
    while (Going()) {
        if (options_.paced && stillSteps_ >= kStillSteps && !SleepWhileStill()) break;
        // Paced, the wait reads the events (see WaitForStep).
        const bool running = options_.paced ? WaitForStep() : backend_.PollEvents(input_);
        if (!running || !TakeStep()) break;
    }
}

bool FrameLoop::AnimationFrame() { return StepsDue(true); }

bool FrameLoop::StepsDue(bool dropLag) {
    const auto now = now_();
    // A page that fell further behind keeps only kMaxLag to catch up.
    if (dropLag && now - due_ > kMaxLag) due_ = now - kMaxLag;
    if (now + kStep / 4 < due_) return true;  // the coming step's time has not come
    // The steps the page is behind run first, without input and without
    // drawing; the last one due takes the input that came since the last
    // frame and draws the frame (one frame a display frame: drawing each
    // step would make a slow page slower still).
    while (now + kStep / 4 >= due_ + kStep) {
        due_ += kStep;
        if (!Going() || !TakeStep(false)) return false;
    }
    due_ += kStep;
    return Going() && backend_.PollEvents(input_) && TakeStep();
}

bool FrameLoop::CatchUp() {
    const auto now = now_();
    while (Going() && now + kStep / 4 >= due_ + kStep) {
        due_ += kStep;
        if (!TakeStep(false)) return false;
    }
    return Going();
}

#ifdef __EMSCRIPTEN__
namespace {

FrameLoop* browserLoop = nullptr;
/// The still page's timer (emscripten_set_timeout's id), 0 when none is set.
long stillTimer = 0;

void ArmStillTimer(void (*tick)(void*)) {
    stillTimer = emscripten_set_timeout(tick, std::chrono::duration<double, std::milli>(kStillSleep).count(), nullptr);
}

void DisarmStillTimer() {
    if (stillTimer) emscripten_clear_timeout(stillTimer);
    stillTimer = 0;
}

}  // namespace

/// Input came to a still page (web/pre.js calls this from the page's own
/// listeners, ahead of SDL's): the slept steps run, and animation frames
/// come again for the step that reads it.
extern "C" EMSCRIPTEN_KEEPALIVE void keoburst_wake() {
    if (browserLoop) browserLoop->Wake();
}

void FrameLoop::Wake() {
    if (!sleeping_) return;
    DisarmStillTimer();
    sleeping_ = false;
    if (!CatchUp()) return End();
    emscripten_resume_main_loop();
}

void FrameLoop::Sleep() {
    sleeping_ = true;
    emscripten_pause_main_loop();
    ArmStillTimer([](void*) {
        stillTimer = 0;
        FrameLoop& loop = *browserLoop;
        if (!loop.sleeping_) return;
        if (!loop.StillTick()) return loop.End();
        if (loop.still()) {
            loop.Sleep();
        } else {
            loop.sleeping_ = false;
            emscripten_resume_main_loop();
        }
    });
}

void FrameLoop::End() {
    DisarmStillTimer();
    sleeping_ = false;
    browserLoop = nullptr;
    atEnd_();
    emscripten_cancel_main_loop();
}

void FrameLoop::RunInBrowser(std::function<void()> atEnd) {
    atEnd_ = std::move(atEnd);
    due_ = now_();
    browserLoop = this;
    // A hidden page gets no animation frames, and a still one's timer stops
    // too; back in sight, the time away is dropped and frames come again.
    emscripten_set_visibilitychange_callback(this, false,
                                             [](int, const EmscriptenVisibilityChangeEvent* e, void* self) {
                                                 FrameLoop& loop = *static_cast<FrameLoop*>(self);
                                                 if (e->hidden) {
                                                     if (loop.sleeping_) DisarmStillTimer();
                                                 } else {
                                                     loop.Resync();
                                                     loop.Wake();
                                                 }
                                                 return EM_FALSE;  // SDL hears of it too
                                             });
    emscripten_set_main_loop_arg(
        [](void* self) {
            FrameLoop& loop = *static_cast<FrameLoop*>(self);
            const bool more = loop.AnimationFrame();
            // Page load to first drawn frame, in ms since navigation start;
            // then the page fetches what the first screens did not wait for.
            if (loop.engine_.framesDrawn() == 1 && loop.engine_.frameDrawn())
                EM_ASM({
                    Module.firstFrameMs = performance.now();
                    if (Module.onFirstFrame) Module.onFirstFrame();
                    if (Module.gameStarted) Module.gameStarted();
                });
            if (!more) return loop.End();
            if (loop.still()) loop.Sleep();
        },
        this, 0, 1);
}
#endif

bool FrameLoop::SleepWhileStill() {
    auto now = now_();
    if (now < due_ + kStillSleep)
        backend_.SleepUntilEvent(std::chrono::duration<double>(due_ + kStillSleep - now).count());
    now = now_();
    // The steps due while it slept, but the last, which reads the events
    // (WaitForStep takes it at once) and draws.
    while (Going() && due_ + kStep <= now) {
        due_ += kStep;
        if (!TakeStep(false)) return false;
    }
    return Going();
}

bool FrameLoop::WaitForStep() {
    const platform::Input before = input_;
    auto now = now_();
    if (now - due_ > kMaxLag) due_ = now;
    // A step already due reads what is pending and starts. Otherwise the
    // waits read the events (each returns at once when some are pending):
    // a poll before them too would only ask the display twice for nothing,
    // at every step of a still screen.
    if (now >= due_) {
        due_ += kStep;
        return backend_.PollEvents(input_);
    }
    bool running = true;
    while (running && now < due_) {
        const platform::Input& in = input_;
        const bool arrived = in.pointerDown || in.pointerUp || in.backPressed || in.pointerHeld != before.pointerHeld ||
                             in.pointerPosition != before.pointerPosition;
        if (arrived && due_ - now <= kStep) break;
        // Events are read as they come; a step ahead already, none is taken earlier.
        const auto until = arrived ? due_ - kStep : due_;
        running = backend_.WaitForEvents(input_, std::chrono::duration<double>(until - now).count());
        now = now_();
    }
    due_ += kStep;
    return running;
}

}  // namespace app
