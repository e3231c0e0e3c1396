/*
 * Gives each entity a table slot on construction and takes it back on destruction, raising the
 * slot's generation so that old handles stop matching. Freed slots are reused last in, first out.
 */
#include "engine/core/Handle.h"

#include <vector>

namespace engine {
namespace {
struct Slot {
    Entity* entity = nullptr;
    uint32_t generation = 1;
};
struct Table {
    std::vector<Slot> slots{Slot{}}; // slot 0 is never used, so index 0 is never valid
    std::vector<uint32_t> freeSlots;
    uint32_t live = 0;
};
Table& table() {
    static Table t;
    return t;
}
} // namespace

Entity::Entity() {
    Table& t = table();
    uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[index].entity = this;
    m_handle = {index, t.slots[index].generation};
    ++t.live;
}

// Runs after the derived destructors, so the handle still resolves during those. Example: deleting
// {1, 1} leaves slot 1 at generation 2, and the next entity there gets {1, 2}.
Entity::~Entity() {
    Table& t = table();
    Slot& s = t.slots[m_handle.index];
    s.entity = nullptr;
    // Generation 0 means "null"; skip it when the counter wraps.
    if (++s.generation == 0) s.generation = 1;
    t.freeSlots.push_back(m_handle.index);
    --t.live;
}

Entity* resolveHandle(Handle h) {
    const Table& t = table();
    if (h.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[h.index];
    // A null handle {0, 0} fails here, as slot 0 stays at generation 1.
    return s.generation == h.generation ? s.entity : nullptr;
}

uint32_t liveEntityCount() { return table().live; }

} // namespace engine
