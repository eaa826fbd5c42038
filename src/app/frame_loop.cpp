#include "app/frame_loop.h"

#include "app/recorder.h"
#include "app/script_run.h"

namespace app {

namespace {

using Clock = FrameLoop::Clock;
constexpr auto kStep = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
/// Further behind than this, the loop drops the time it lost.
constexpr auto kMaxLag = std::chrono::milliseconds(100);

}  // namespace

FrameLoop::FrameLoop(platform::Backend& backend, platform::Engine& engine, ScriptRun& run, InputRecorder* recorder,
                     Options options, std::function<Clock::time_point()> now)
    : backend_(backend),
      engine_(engine),
      input_(engine.services().input),
      run_(run),
      recorder_(recorder),
      options_(options),
      now_(std::move(now)) {}

void FrameLoop::Run() {
    due_ = now_();
    while (!run_.stopped() && !(options_.maxFrames >= 0 && run_.frame() >= options_.maxFrames)) {
        // Paced, the wait reads the events (see WaitForStep).
        const bool running = options_.paced ? WaitForStep() : backend_.PollEvents(input_);
        if (!running) break;
        run_.FeedInput();  // after the device's own input
        if (run_.stopped()) break;
        // What the engine gets this frame, device and script together.
        if (recorder_) recorder_->Record(run_.frame(), input_);

        engine_.Step(kStepSeconds);
        if (engine_.frameDrawn()) backend_.Present();
        if (engine_.quitRequested()) break;
    }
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
