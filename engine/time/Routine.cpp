/*
 * Runs chains of awaited routines, each outer promise owning the routine it awaits. A step goes
 * down to the innermost routine; once that ends, its frame is destroyed and the routine awaiting
 * it resumes in the same step.
 */
#include "engine/time/Routine.h"

#include <exception>

#include "engine/core/Log.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    // The routine ends here; the frame goes on.
    try {
        throw;
    } catch (const std::exception& e) {
        logError("routine ended by an exception: {}", e.what());
    } catch (...) {
        logError("routine ended by an unknown exception");
    }
}

bool Routine::InnerAwaiter::await_suspend(HandleType outer) {
    inner.resume(); // the inner routine's first step runs at once
    if (inner.done()) {
        inner.destroy();
        inner = {};
        return false;
    }
    // Ownership moves to the outer promise, so this awaiter's destructor does not free a frame
    // that is still waiting.
    outer.promise().inner = std::exchange(inner, {});
    return true;
}

void Routine::InnerAwaiter::await_resume() noexcept {}

Routine::InnerAwaiter::~InnerAwaiter() {
    if (inner) inner.destroy();
}

namespace {
const Wait kDone{};
}

const Wait& currentWait(Routine::HandleType h) {
    auto& p = h.promise();
    return p.inner ? currentWait(p.inner) : p.wait;
}

const Wait& stepRoutine(Routine::HandleType h) {
    auto& p = h.promise();
    if (p.inner) {
        const Wait& w = stepRoutine(p.inner);
        if (!p.inner.done()) return w;
        p.inner.destroy();
        p.inner = {};
    }
    // Cleared so that a bare suspension reads as None, not as the previous wait.
    p.wait = {};
    h.resume();
    if (h.done()) return kDone;
    return currentWait(h);
}

} // namespace engine
