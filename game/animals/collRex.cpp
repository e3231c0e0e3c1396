#include "game/animals/collRex.h"

#include "engine/anim/Anim.h"
#include "engine/physics/Physics.h"
#include "game/menus/SoundManager.h"

namespace game {

namespace {

// The animator of a rig: on its own object, else on its model below it.
engine::Animator* animatorOf(const engine::GameObject& rig) {
    if (auto* own = rig.getComponent<engine::Animator>()) return own;
    return rig.getComponentInChildren<engine::Animator>();
}

} // namespace

void collRex::onTriggerEnter(engine::Collider& other) {
    engine::GameObject& player = other.gameObject();
    if (!player.compareTag("Player")) return;
    if (engine::Animator* predator = animatorOf(gameObject())) predator->setTrigger("Attack");
    if (engine::Animator* victim = animatorOf(player)) victim->setTrigger("Die");
    SoundManager::instance().PlayerDie();
}

} // namespace game
