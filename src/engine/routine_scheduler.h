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

    std::size_t waitingCount() const { return timed_.size() - timedHead_ + waitingOps_.size() + endOfFrame_.size(); }

private:
    // Routines resume in the order they began to wait (when several are due
    // in one frame), wherever they wait. Timed waits are kept sorted by due
    // time (most waits begin later and end later than those before them, so
    // they join at the end), so the due ones are the first few and a frame
    // in which none is due looks at one entry.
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
    // The timed waits' order: the soonest due first, then the earliest to wait.
    struct Sooner {
        bool operator()(const Timed& a, const Timed& b) const {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        }
    };
    struct Due {
        std::uint64_t order;
        Routine::Handle handle;
    };
    void Resume(Routine::Handle h);
    void Finish(Routine::Handle h);
    void RunReady();

    const FrameClock& time_;
    std::vector<Timed> timed_;   // from timedHead_ on, in Sooner order
    std::size_t timedHead_ = 0;  // the entries before it have resumed
    std::vector<WaitingOp> waitingOps_;
    std::vector<Due> due_;  // this frame's, before they are put in order
    std::uint64_t nextOrder_ = 0;
    std::vector<Routine::Handle> endOfFrame_;
    std::vector<Routine::Handle> ready_;    // the list being resumed
    std::size_t readyPos_ = 0;              // next entry of ready_ to run
    std::vector<Routine::Handle> running_;  // routines inside resume()
};

}  // namespace platform
