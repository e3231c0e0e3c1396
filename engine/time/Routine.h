#pragma once
// Routines: C++20 coroutines started on a behaviour and driven by the engine's scheduler.
//
//   Routine fadeOut() {
//       co_await seconds(1.0f);          // game clock: holds while the time scale is 0
//       co_await realSeconds(0.5f);      // real clock: runs on while paused
//       co_await nextFrame();
//       co_await until([this] { return m_ready; }); // polled once per frame
//       co_await otherRoutine();         // runs the inner routine to its end first
//   }
//
// A routine's first step runs at once when it is started. A routine that is stopped is destroyed
// at its current wait; code after that wait never runs.
#include <coroutine>
#include <functional>
#include <utility>

namespace engine {

enum class WaitKind { None, NextFrame, GameSeconds, RealSeconds, Until };

struct Wait {
    WaitKind kind = WaitKind::None;
    double seconds = 0;               // relative, for the two clock kinds
    std::function<bool()> condition;  // for Until
};

class Routine {
public:
    struct promise_type {
        Wait wait;
        std::coroutine_handle<promise_type> inner; // the routine this one awaits, if any

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        ~promise_type() {
            if (inner) inner.destroy();
        }
    };
    using HandleType = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(HandleType h) : m_handle(h) {}
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { destroy(); }

    bool valid() const { return static_cast<bool>(m_handle); }
    bool done() const { return !m_handle || m_handle.done(); }
    HandleType release() { return std::exchange(m_handle, {}); }

    // Awaiting a routine runs it as part of the awaiting one; its first step runs at once.
    struct InnerAwaiter {
        HandleType inner;
        bool await_ready() const noexcept { return !inner || inner.done(); }
        bool await_suspend(HandleType outer);
        void await_resume() noexcept;
        ~InnerAwaiter();
    };
    InnerAwaiter operator co_await() && { return InnerAwaiter{release()}; }

private:
    void destroy() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    HandleType m_handle;
};

struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};

// Waits on the game clock (scaled time).
inline WaitAwaiter seconds(float s) { return {Wait{WaitKind::GameSeconds, s, {}}}; }
// Waits on the real clock (unscaled time).
inline WaitAwaiter realSeconds(float s) { return {Wait{WaitKind::RealSeconds, s, {}}}; }
// Resumes in the routine pass of the next frame.
inline WaitAwaiter nextFrame() { return {Wait{WaitKind::NextFrame, 0, {}}}; }
// Resumes in the first routine pass in which the condition holds (checked once per frame).
inline WaitAwaiter until(std::function<bool()> condition) {
    return {Wait{WaitKind::Until, 0, std::move(condition)}};
}

// Advances a routine chain by one step: resumes the innermost routine; when an inner routine
// finishes, the one awaiting it resumes in the same step. Returns the wait now in force
// (kind None when the chain is done).
const Wait& stepRoutine(Routine::HandleType h);
// The wait in force for a suspended chain (the innermost routine's).
const Wait& currentWait(Routine::HandleType h);

} // namespace engine
