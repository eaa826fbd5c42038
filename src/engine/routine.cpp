// Timed routines: the frame pool, the awaitables and the scheduler.
#include "engine/routine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <new>

#include "engine/routine_scheduler.h"
#include "engine/scene.h"
#include "platform/time.h"

namespace platform {

// --- frame pool ---------------------------------------------------------------
namespace {

constexpr std::size_t kGranule = 64;
#if defined(__SANITIZE_ADDRESS__)
// Reused frames would hide a use after free from AddressSanitizer.
constexpr std::size_t kClasses = 0;
#else
constexpr std::size_t kClasses = 32;  // frames up to 2 KiB are pooled
#endif

struct FramePool {
    std::array<std::vector<void*>, kClasses> free;
    ~FramePool() {
        for (auto& list : free)
            for (void* p : list) ::operator delete(p);
    }
};

FramePool& Pool() {
    static FramePool pool;
    return pool;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    std::size_t cls = (size + kGranule - 1) / kGranule;
    if (cls >= kClasses) return ::operator new(size);
    auto& list = Pool().free[cls];
    if (!list.empty()) {
        void* p = list.back();
        list.pop_back();
        return p;
    }
    return ::operator new(cls* kGranule);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    std::size_t cls = (size + kGranule - 1) / kGranule;
    if (cls >= kClasses) {
        ::operator delete(p);
        return;
    }
    Pool().free[cls].push_back(p);
}

void Routine::promise_type::unhandled_exception() noexcept {
    std::fputs("a timed routine threw an exception; the game cannot continue\n", stderr);
    std::terminate();
}

// --- awaitables -----------------------------------------------------------------
void WaitSeconds::await_suspend(Routine::Handle h) const { h.promise().scheduler->WaitSeconds(h, seconds_); }

void WaitEndOfFrame::await_suspend(Routine::Handle h) const { h.promise().scheduler->WaitEndOfFrame(h); }

void WaitFor::await_suspend(Routine::Handle h) const { h.promise().scheduler->WaitFor(h, op_); }

// --- scheduler --------------------------------------------------------------------
RoutineScheduler::~RoutineScheduler() {
    for (std::size_t i = timedHead_; i < timed_.size(); ++i) timed_[i].handle.destroy();
    for (auto& w : waitingOps_) w.handle.destroy();
    for (auto h : endOfFrame_) h.destroy();
    for (auto h : ready_) h.destroy();
}

void RoutineScheduler::Start(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return;
    h.promise().scheduler = this;
    h.promise().owner = &owner;
    ++owner.liveRoutines_;
    Resume(h);
}

void RoutineScheduler::Resume(Routine::Handle h) {
    running_.push_back(h);
    h.resume();
    running_.pop_back();
    if (h.done() || h.promise().owner == nullptr) Finish(h);
}

void RoutineScheduler::Finish(Routine::Handle h) {
    if (Component* owner = h.promise().owner) --owner->liveRoutines_;
    h.destroy();
}

void RoutineScheduler::WaitSeconds(Routine::Handle h, double seconds) {
    // A routine cancelled while it ran is not registered; Resume() ends it.
    if (h.promise().owner == nullptr) return;
    double due = time_.time() + seconds;
    if (std::isnan(due)) due = std::numeric_limits<double>::infinity();  // never due
    const Timed wait{due, nextOrder_++, time_.stepCount(), h};
    if (timed_.size() == timedHead_ || !Sooner{}(wait, timed_.back())) {
        timed_.push_back(wait);
    } else {
        timed_.insert(
            std::upper_bound(timed_.begin() + static_cast<std::ptrdiff_t>(timedHead_), timed_.end(), wait, Sooner{}),
            wait);
    }
}

void RoutineScheduler::WaitEndOfFrame(Routine::Handle h) {
    if (h.promise().owner == nullptr) return;
    endOfFrame_.push_back(h);
}

void RoutineScheduler::WaitFor(Routine::Handle h, std::shared_ptr<AsyncOperation> op) {
    if (h.promise().owner == nullptr) return;
    waitingOps_.push_back({nextOrder_++, time_.stepCount(), h, std::move(op)});
}

void RoutineScheduler::CancelAll(Component& owner) {
    if (owner.liveRoutines_ == 0) return;
    auto mark = [&](Routine::Handle h) {
        if (h.promise().owner == &owner) {
            h.promise().owner = nullptr;
            --owner.liveRoutines_;
            return true;
        }
        return false;
    };
    // Waiting routines are destroyed now; ready and running ones are only
    // marked, and ended by the loop that holds them. Frames are destroyed
    // after the lists are settled: their locals' destructors may destroy
    // other objects, which comes back here.
    std::vector<Routine::Handle> ended;
    timed_.erase(timed_.begin(), timed_.begin() + static_cast<std::ptrdiff_t>(timedHead_));
    timedHead_ = 0;
    std::erase_if(timed_, [&](Timed& w) {  // (the order stays)
        if (!mark(w.handle)) return false;
        ended.push_back(w.handle);
        return true;
    });
    std::erase_if(waitingOps_, [&](WaitingOp& w) {
        if (!mark(w.handle)) return false;
        ended.push_back(w.handle);
        return true;
    });
    std::erase_if(endOfFrame_, [&](Routine::Handle h) {
        if (!mark(h)) return false;
        ended.push_back(h);
        return true;
    });
    for (std::size_t i = readyPos_; i < ready_.size(); ++i) mark(ready_[i]);
    for (auto h : running_) mark(h);
    for (auto h : ended) h.destroy();
}

void RoutineScheduler::ResumeDue() {
    const double now = time_.time();
    const bool timedDue = timedHead_ < timed_.size() && timed_[timedHead_].due <= now;
    if (!timedDue && waitingOps_.empty()) return;
    const auto step = time_.stepCount();
    due_.clear();
    // The due ones lead; nothing resumes in the frame it started waiting, so
    // those stay, before the rest (they are the soonest).
    std::size_t kept = timedHead_;
    std::size_t i = timedHead_;
    for (; i < timed_.size() && timed_[i].due <= now; ++i) {
        if (timed_[i].step < step) {
            due_.push_back({timed_[i].order, timed_[i].handle});
        } else {
            timed_[kept++] = timed_[i];
        }
    }
    // Move the kept ones next to the rest: [timedHead_, kept) slides up to end at i.
    std::move_backward(timed_.begin() + static_cast<std::ptrdiff_t>(timedHead_),
                       timed_.begin() + static_cast<std::ptrdiff_t>(kept),
                       timed_.begin() + static_cast<std::ptrdiff_t>(i));
    timedHead_ = i - (kept - timedHead_);
    if (timedHead_ == timed_.size()) {
        timed_.clear();
        timedHead_ = 0;
    } else if (timedHead_ > 64 && timedHead_ * 2 > timed_.size()) {
        timed_.erase(timed_.begin(), timed_.begin() + static_cast<std::ptrdiff_t>(timedHead_));
        timedHead_ = 0;
    }
    std::erase_if(waitingOps_, [&](WaitingOp& w) {
        const bool due = w.step < step && (!w.op || w.op->IsDone());
        if (due) due_.push_back({w.order, w.handle});
        return due;
    });
    if (due_.empty()) return;
    // (routines that began to wait together and are due together are in
    // order already)
    const auto earlier = [](const Due& a, const Due& b) { return a.order < b.order; };
    if (!std::is_sorted(due_.begin(), due_.end(), earlier)) std::sort(due_.begin(), due_.end(), earlier);
    ready_.clear();
    for (const Due& d : due_) ready_.push_back(d.handle);
    RunReady();
}

void RoutineScheduler::ResumeEndOfFrame() {
    if (endOfFrame_.empty()) return;
    ready_.swap(endOfFrame_);  // routines waiting again go to a fresh list
    endOfFrame_.clear();
    RunReady();
}

void RoutineScheduler::RunReady() {
    // Handles not yet run stay visible in ready_[readyPos_..] so that a
    // cancellation by an earlier routine can mark them.
    for (readyPos_ = 0; readyPos_ < ready_.size();) {
        Routine::Handle h = ready_[readyPos_++];
        if (h.promise().owner == nullptr) {
            h.destroy();
        } else {
            Resume(h);
        }
    }
    ready_.clear();
    readyPos_ = 0;
}

}  // namespace platform
