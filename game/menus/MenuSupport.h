#pragma once
// Small helpers shared by the menu behaviours: labels, child objects, analytics, the click sound
// and safe table reads. Every helper skips an empty reference.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "game/menus/SoundManager.h"

namespace game::menus {

using ObjectRef = engine::Ref<engine::GameObject>;
using LabelRef = engine::Ref<engine::Label>;

inline void setText(const LabelRef& label, std::string text) {
    if (engine::Label* l = label.get()) l->setText(std::move(text));
}

// Child `index` of an object (empty when the object or the child is missing; Transform::child logs
// an index out of range).
inline ObjectRef childOf(const ObjectRef& object, int index) {
    engine::GameObject* o = object.get();
    if (!o) return {};
    engine::Transform* child = o->transform().child(index);
    return child ? ObjectRef(child->gameObject()) : ObjectRef{};
}

// The label on the object or its descendants, inactive ones included.
inline LabelRef labelIn(const ObjectRef& object) {
    engine::GameObject* o = object.get();
    return o ? LabelRef(o->getComponentInChildren<engine::Label>(true)) : LabelRef{};
}

// Entry `index` of a table, or `fallback` when the index is outside it.
template <class T> T entryAt(const std::vector<T>& table, int index, T fallback = {}) {
    if (index < 0 || static_cast<size_t>(index) >= table.size()) return fallback;
    return table[static_cast<size_t>(index)];
}

// The analytics service's level event of two texts.
inline void levelEvent(engine::Engine& engine, std::string_view group, std::string_view detail) {
    engine.subsystem<engine::Services>().analytics().levelEvent(group, detail);
}

inline void buttonSound() { SoundManager::instance().PlayButtonSound(); }

} // namespace game::menus
