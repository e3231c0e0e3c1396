/*
 * Polls its target, so one switched on by other code goes off again at a later update.
 */
#include "game/util/DisableObject.h"

#include "engine/core/Log.h"

namespace game {

void DisableObject::update() {
    if (!gameObject().activeInHierarchy()) return;
    engine::GameObject* target = DisObj.get();
    if (!target) {
        if (!m_reported) engine::logWarning("DisableObject on '{}': DisObj is missing; nothing to switch off", gameObject().path());
        // Never reset: a target lost a second time is not logged again.
        m_reported = true;
        return;
    }
    if (target->activeSelf()) target->setActive(false);
}

} // namespace game
