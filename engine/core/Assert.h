#pragma once
// Programmer errors: WS_ASSERT(cond && "message"). On in debug builds, routed through one hook.
#include <functional>

namespace engine {
using AssertHook = std::function<void(const char* expr, const char* file, int line)>;
// The default hook prints and aborts. Returns the previous hook.
AssertHook setAssertHook(AssertHook hook);
void assertFailed(const char* expr, const char* file, int line);
} // namespace engine

#ifdef NDEBUG
#define WS_ASSERT(cond) ((void)0)
#else
#define WS_ASSERT(cond) ((cond) ? (void)0 : ::engine::assertFailed(#cond, __FILE__, __LINE__))
#endif
