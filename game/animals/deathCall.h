#pragma once
// The death of an animal hit in the head or body zone: its colliders go off (later shots pass
// through), the kill is counted into the game state by the shot flag the rifle raised, its map and
// screen markers go, and when the kill completes the level's target its kill camera takes over
// 1.8 s of game time later (after the bullet camera has flown, since that stops the game clock).
//
// The animal's hierarchy: the minimap marker on its own object (required), optionally an
// off-screen indicator, a box collider and a rigid body there too; child 2 holds the kill camera,
// child 3 an object hidden at death. Called by the rifle: DeerDeath(hit), then Dead().
#include "engine/core/Behaviour.h"

namespace engine {
struct RaycastHit;
}

namespace game {

class deathCall : public engine::Behaviour {
public:
    deathCall();

    // Colliders off, the kill counted from the shot flags (each flag found set is cleared), the
    // hit collider and the own box collider off, the rigid body kinematic.
    void DeerDeath(const engine::RaycastHit& hitObj);
    // Off-screen indicator off, the kill-camera timer "Cameraa" when the target is met, the
    // minimap marker inactive, child 3 hidden. A herd walker (Patrol1) on the animal stops too; a
    // deer (DeerDeathAndAnimHandler) falls and its body stays, kill camera and all.
    void Dead();
    // Shows the kill camera (child 2) and hides the level controller's player rig.
    void Cameraa();
    // Every box, capsule and sphere collider on the animal and its descendants (inactive ones
    // included), in that order.
    void SetAllCollidersStatus(bool active);

    void checkReferences(engine::ReferenceCheck& check) const override;

    static constexpr float kKillCameraDelay = 1.8f; // game seconds
};

} // namespace game
