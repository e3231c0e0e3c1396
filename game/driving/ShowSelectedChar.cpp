/*
 * Creates the picked model once, in awake, from the static list and index that SelectCharStyled
 * keeps across scenes. The Back button is drawn even when no model could be shown.
 */
#include "game/driving/ShowSelectedChar.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Gui.h"
#include "game/driving/SelectCharStyled.h"

namespace game {

void ShowSelectedChar::awake() {
    const auto& templates = SelectCharStyled::charsPrefabsAux;
    const int current = SelectCharStyled::currentChar;
    if (templates.empty()) {
        engine::logWarning("ShowSelectedChar on '{}': no character picker has run; nothing to show", gameObject().path());
        return;
    }
    // The index and the list are separate statics: index 2 from a picker with 3 templates is out
    // of range once a picker with 2 has replaced the list.
    if (current < 0 || current >= static_cast<int>(templates.size())) {
        engine::logWarning("ShowSelectedChar on '{}': picked character {} is not among the {} templates; nothing to show",
                           gameObject().path(), current, templates.size());
        return;
    }
    m_shown = engine().instantiate(templates[static_cast<size_t>(current)], engine::Vec3(0), engine::Quat(1, 0, 0, 0));
}

void ShowSelectedChar::onGui() {
    if (engine().subsystem<engine::Gui>().button(engine::Rect{{50, 50}, {100, 50}}, "Back")) engine().loadScene(kPickerScene);
}

} // namespace game
