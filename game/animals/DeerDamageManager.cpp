#include "game/animals/DeerDamageManager.h"

#include "engine/physics/Physics.h"

namespace game {

DeerDamageManager::DeerDamageManager() {
    registerOp("DisablingCmponent", [this] { DisablingCmponent(); });
}

void DeerDamageManager::start() {
    if (!Anim) Anim = gameObject().getComponent<engine::Animation>();
}

void DeerDamageManager::DisablingCmponent() {
    // Its own object only: hit zones on the children stay as they are.
    for (engine::BoxCollider* box : gameObject().getComponents<engine::BoxCollider>())
        box->setEnabled(false);
}

} // namespace game
