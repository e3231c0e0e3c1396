/*
 * Keeps one assertion hook for the whole process and sends failed assertions to it; until another
 * is set, the hook prints to stderr and aborts.
 */
#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {
AssertHook& hook() {
    static AssertHook h = [](const char* expr, const char* file, int line) {
        std::fprintf(stderr, "assertion failed: %s (%s:%d)\n", expr, file, line);
        std::abort();
    };
    return h;
}
} // namespace

AssertHook setAssertHook(AssertHook newHook) {
    AssertHook old = hook();
    // An empty hook leaves the current one in place.
    if (newHook) hook() = std::move(newHook);
    return old;
}

void assertFailed(const char* expr, const char* file, int line) { hook()(expr, file, line); }

} // namespace engine
