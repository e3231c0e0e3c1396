/*
 * Runs a timed preview on level 1: awake sets up the preview, update adds up frame time and then
 * swaps in the other objects. On other levels those objects show at once and update does nothing.
 */
#include "game/hunt/LevelPreVIew.h"

#include "engine/core/Engine.h"
#include "game/state/GameManager.h"
#include "game/util/Scene.h"

namespace game {

void LevelPreVIew::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "levelPreviewEnv[0]", !levelPreviewEnv.empty() && static_cast<bool>(levelPreviewEnv[0]));
}

void LevelPreVIew::awake() {
    if (GameManager::Instance().CurrentLevelNumber != 1) {
        for (const ObjectRef& o : OtherObjects) show(o);
        return;
    }
    for (const ObjectRef& o : levelPreviewEnv) hide(o);
    for (const ObjectRef& o : OtherObjects) hide(o);
    if (!levelPreviewEnv.empty()) show(levelPreviewEnv[0]);
    m_previewing = true;
}

void LevelPreVIew::update() {
    if (!m_previewing || isComleted || GameManager::Instance().CurrentLevelNumber != 1) return;
    // The time is tested before it is advanced, so the swap comes one update after Totalime is
    // reached.
    if (CurrentTime >= Totalime) {
        for (const ObjectRef& o : OtherObjects) show(o);
        for (const ObjectRef& o : levelPreviewEnv) hide(o);
        isComleted = true;
        return;
    }
    CurrentTime += engine().clock().deltaTime();
}

} // namespace game
