#pragma once
// Small helpers the game's behaviours share.
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace game {

// Shows an object: activates it only if it is inactive (an empty reference is skipped).
inline void show(const engine::Ref<engine::GameObject>& o) {
    if (engine::GameObject* g = o.get(); g && !g->activeSelf()) g->setActive(true);
}
// Hides an object: deactivates it only if it is active.
inline void hide(const engine::Ref<engine::GameObject>& o) {
    if (engine::GameObject* g = o.get(); g && g->activeSelf()) g->setActive(false);
}
inline void setShown(const engine::Ref<engine::GameObject>& o, bool shown) { shown ? show(o) : hide(o); }

// The element at `index`, or `fallback` with one log line naming the table when it is out of range.
template <class T>
T tableAt(const std::vector<T>& table, int index, std::string_view owner, std::string_view field, T fallback = {}) {
    if (index >= 0 && static_cast<size_t>(index) < table.size()) return table[static_cast<size_t>(index)];
    engine::logError("{}: {} has no entry for level {} ({} entries)", owner, field, index, table.size());
    return fallback;
}

inline engine::Engine& currentEngine() {
    engine::Engine* e = engine::Engine::current();
    WS_ASSERT(e && "game code ran without an engine");
    return *e;
}

} // namespace game
