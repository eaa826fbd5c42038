// Timed routines: C++20 coroutines owned by a component and resumed by the engine.
//
//   platform::Routine Blink(MyComponent* self) {
//       co_await platform::WaitSeconds(0.5f);   // scaled time
//       self->object().SetActive(false);
//   }
//   StartRoutine(Blink(this));
//
// A routine runs synchronously up to its first co_await when started, and is
// then resumed by the engine between frame steps (see engine.h for the order).
// Destroying the owning component's object, or hiding it, ends the routine:
// its frame is destroyed without resuming, so locals are released safely.
// Disabling the component does not end it. Lambda coroutines must not capture;
// pass what they need as parameters.
#pragma once

#include <coroutine>
#include <cstddef>
#include <memory>
#include <utility>

#include "platform/async.h"

namespace platform {

class Component;
class RoutineScheduler;

/// The handle of one timed routine. Move-only; hand it to
/// Component::StartRoutine, which takes ownership.
class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;  ///< set when started
        Component* owner = nullptr;             ///< null once cancelled

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        // Coroutine frames come from a small free-list pool: the board starts
        // one routine per frame, and malloc would dominate their cost.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    /// Gives up ownership of the coroutine (used by the scheduler).
    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

/// Waits `seconds` of scaled time; 0 or less resumes at the next frame.
class WaitSeconds {
public:
    explicit WaitSeconds(float seconds) : seconds_(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

private:
    float seconds_;
};

/// Waits until the end of the current frame, after it has been drawn: a
/// screen capture taken after this sees the finished frame.
class WaitEndOfFrame {
public:
    WaitEndOfFrame() = default;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Waits until an asynchronous operation reports done; checked once per frame.
/// The routine keeps the operation alive while it waits.
class WaitFor {
public:
    explicit WaitFor(std::shared_ptr<AsyncOperation> op) : op_(std::move(op)) {}
    bool await_ready() const noexcept { return !op_ || op_->IsDone(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

private:
    std::shared_ptr<AsyncOperation> op_;
};

}  // namespace platform
