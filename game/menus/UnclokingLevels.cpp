/*
 * Draws the locks of a level list from a saved count of open entries, once at the start and again
 * whenever the LevelUnlocking operation is called. A saved 0 is raised to 1 first, so the first
 * entry is open.
 */
#include "game/menus/UnclokingLevels.h"

#include "game/state/GameManager.h"
#include "game/state/SavedKeys.h"
#include "game/util/Scene.h"

namespace game {

UnclokingLevels::UnclokingLevels() {
    registerOp("LevelUnlocking", [this] { LevelUnlocking(); });
    registerOp("LockedDialogueHiding", [this] { LockedDialogueHiding(); });
}

void UnclokingLevels::start() { LevelUnlocking(); }

void UnclokingLevels::LevelUnlocking() {
    if (prefs().getInt(SavedKeys::UnLockedMPlayer, 0) == 0) prefs().setInt(SavedKeys::UnLockedMPlayer, 1);
    hide(LockedDialouge);
    LevelNO = prefs().getInt(SavedKeys::LevelNoMPlayer, 0);
    UnLockedLev = prefs().getInt(SavedKeys::UnLockedMPlayer, 0);
    for (int i = 0; i < static_cast<int>(LockedObjects.size()); ++i) {
        const ObjectRef& lock = LockedObjects[static_cast<size_t>(i)];
        show(lock);
        // With 3 open entries, indices 0 to 2 lose their lock and index 3 onwards keeps it.
        setShown(lock, i >= UnLockedLev);
    }
}

void UnclokingLevels::LockedDialogueHiding() { hide(LockedDialouge); }

} // namespace game
