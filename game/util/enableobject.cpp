/*
 * Polls its target, so one switched off by other code comes back at a later update.
 */
#include "game/util/enableobject.h"

#include "engine/core/Log.h"

namespace game {

void enableobject::update() {
    if (!gameObject().activeInHierarchy()) return;
    engine::GameObject* target = onOBJ.get();
    if (!target) {
        if (!m_reported) engine::logWarning("enableobject on '{}': onOBJ is missing; nothing to switch on", gameObject().path());
        m_reported = true;
        return;
    }
    // Tests the target's own flag, so an inactive parent does not cause a call every frame.
    if (!target->activeSelf()) target->setActive(true);
}

} // namespace game
