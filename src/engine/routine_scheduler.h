// The engine's list of waiting routines (engine use; components use routine.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/routine.h"

namespace platform {

class FrameClock;

class RoutineScheduler {
public:
    explicit RoutineScheduler(const FrameClock& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    /// Takes the routine, runs it up to its first wait.
    void Start(Component& owner, Routine routine);
    /// Ends every routine of `owner` without resuming it.
    void CancelAll(Component& owner);

    /// Registers a wait of `seconds` of scaled time from now.
    void WaitSeconds(Routine::Handle h, double seconds);
    void WaitEndOfFrame(Routine::Handle h);
    void WaitFor(Routine::Handle h, std::shared_ptr<AsyncOperation> op);

    /// Resumes the routines whose time has come or whose operation is done.
    void ResumeDue();
    /// Resumes the routines waiting for the end of the frame.
    void ResumeEndOfFrame();

    std::size_t waitingCount() const { return waiting_.size() + endOfFrame_.size(); }

private:
    struct Waiting {
        Routine::Handle handle;
        double due;                          // scaled time, when timed
        std::uint64_t step;                  // FrameClock::stepCount() when the wait began
        std::shared_ptr<AsyncOperation> op;  // when waiting for an operation
    };
    void Resume(Routine::Handle h);
    void Finish(Routine::Handle h);
    void RunReady();

    const FrameClock& time_;
    std::vector<Waiting> waiting_;
    std::vector<Routine::Handle> endOfFrame_;
    std::vector<Routine::Handle> ready_;    // the list being resumed
    std::size_t readyPos_ = 0;              // next entry of ready_ to run
    std::vector<Routine::Handle> running_;  // routines inside resume()
};

}  // namespace platform
