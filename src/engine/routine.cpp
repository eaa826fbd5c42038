// Timed routines: the frame pool, the awaitables and the scheduler.
#include "engine/routine.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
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
    for (auto& w : waiting_) w.handle.destroy();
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
    waiting_.push_back({h, time_.time() + seconds, time_.stepCount(), nullptr});
}

void RoutineScheduler::WaitEndOfFrame(Routine::Handle h) {
    if (h.promise().owner == nullptr) return;
    endOfFrame_.push_back(h);
}

void RoutineScheduler::WaitFor(Routine::Handle h, std::shared_ptr<AsyncOperation> op) {
    if (h.promise().owner == nullptr) return;
    waiting_.push_back({h, 0, time_.stepCount(), std::move(op)});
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
    std::erase_if(waiting_, [&](Waiting& w) {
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
    if (waiting_.empty()) return;
    const double now = time_.time();
    const auto step = time_.stepCount();
    ready_.clear();
    std::erase_if(waiting_, [&](Waiting& w) {
        // Nothing resumes in the frame it started waiting.
        bool due = w.step < step && (w.op ? w.op->IsDone() : w.due <= now);
        if (due) ready_.push_back(w.handle);
        return due;
    });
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
