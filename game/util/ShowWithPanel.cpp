/*
 * Passes its own enabling and disabling on to the listed objects, without remembering their
 * earlier state.
 */
#include "game/util/ShowWithPanel.h"

#include "game/util/Scene.h"

namespace game {

void ShowWithPanel::onEnable() {
    for (const auto& o : objects) show(o);
}

void ShowWithPanel::onDisable() {
    for (const auto& o : objects) hide(o);
}

} // namespace game
