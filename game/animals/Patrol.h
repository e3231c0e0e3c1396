#pragma once
// A hunted animal on the navigation mesh that walks to its first route point and waits there; if
// marked idle it keeps its idle pose until the player has fired. When the rifle reports a hit it
// counts the kill by shot zone (DeerDeath), and on the next frame it goes limp ("Dead"), stops its
// agent, drops its minimap marker and, when the kill meets the level's target, hands over to its
// kill camera (child 2) 1.8 s of game time later. It then switches itself off.
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/core/Behaviour.h"

namespace engine {
struct RaycastHit;
class Collider;
class NavMeshAgent;
} // namespace engine

namespace game {

class Patrol : public engine::Behaviour {
public:
    Patrol();

    // Scene-set.
    std::vector<engine::Ref<engine::GameObject>> points; // route; only its first point is walked to
    bool idle = false;                                   // stands still until the player fires
    bool IsFIREDDD = false;                              // starts the level alerted

    // Run-time state.
    int destPoint = 0;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::Animator> Anim;
    engine::Ref<engine::GameObject> Player;
    bool Dead = false; // set by the rifle right after DeerDeath

    static bool Fire;   // raised by every accepted shot
    static bool Escape; // raised when a Patrol animal enters a "GameOver" volume

    // Every hit zone below the animal off, the kill counted from the shot flags (each flag found
    // set is cleared), the hit collider and the own box collider off, the rigid body kinematic.
    void DeerDeath(const engine::RaycastHit& hit);
    void Cameraa();
    // Every box, capsule and sphere collider on the animal and below it, inactive ones included.
    void SetAllCollidersStatus(bool active);
    void GotoNextPoint();

    void onTriggerEnter(engine::Collider& other) override;

    static constexpr float kKillCameraDelay = 1.8f;

protected:
    void start() override;
    void update() override;
};

} // namespace game
