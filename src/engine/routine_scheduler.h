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

    std::size_t waitingCount() const { return timed_.size() + waitingOps_.size() + endOfFrame_.size(); }

private:
    // Routines resume in the order they began to wait (when several are due
    // in one frame), wherever they wait. Timed waits are kept as a heap by
    // due time, so a frame in which nothing is due looks at one entry.
    struct Timed {
        double due;           // scaled time
        std::uint64_t order;  // when the wait began, among all waits
        std::uint64_t step;   // FrameClock::stepCount() when the wait began
        Routine::Handle handle;
    };
    struct WaitingOp {
        std::uint64_t order;
        std::uint64_t step;
        Routine::Handle handle;
        std::shared_ptr<AsyncOperation> op;
    };
    static bool Later(const Timed& a, const Timed& b);
    struct Due {
        std::uint64_t order;
        Routine::Handle handle;
    };
    void Resume(Routine::Handle h);
    void Finish(Routine::Handle h);
    void RunReady();

    const FrameClock& time_;
    std::vector<Timed> timed_;  // a heap, soonest on top
    std::vector<WaitingOp> waitingOps_;
    std::vector<Due> due_;     // this frame's, before they are put in order
    std::vector<Timed> held_;  // due, but began to wait in this very frame
    std::uint64_t nextOrder_ = 0;
    std::vector<Routine::Handle> endOfFrame_;
    std::vector<Routine::Handle> ready_;    // the list being resumed
    std::size_t readyPos_ = 0;              // next entry of ready_ to run
    std::vector<Routine::Handle> running_;  // routines inside resume()
};

}  // namespace platform
