/*
 * Takes one animal from its first steps, through an optional idle hold, to a single death step in
 * update(). Death comes in two parts: DeerDeath() disables the colliders and counts the kill at
 * once, while update() waits for Dead and then compares totals that already include that kill. The
 * alert lives in GameManager as IsFired and is shared by the whole level.
 */
#include "game/animals/Patrol.h"

#include "engine/core/Log.h"
#include "engine/markers/Markers.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "game/animals/KillCounting.h"
#include "game/animals/RouteWalk.h"
#include "game/state/GameManager.h"
#include "game/util/Scene.h"

namespace game {

// Shared by all Patrol animals; this class never lowers either flag, so a raised Escape outlasts
// the animal that raised it.
bool Patrol::Fire = false;
bool Patrol::Escape = false;

Patrol::Patrol() {
    registerOp("Cameraa", [this] { Cameraa(); });
    registerOp("GotoNextPoint", [this] { GotoNextPoint(); });
}

void Patrol::start() {
    // Every Patrol animal that starts clears the alert, also one placed in the middle of a level.
    GameManager::Instance().IsFired = false;
    Anim = gameObject().getComponent<engine::Animator>();
    Player = engine().findWithTag("Player");
    // The agent must be taken before GotoNextPoint(), which would otherwise move destPoint on
    // without sending the animal anywhere.
    agent = animals::takeRouteAgent(*this);
    GotoNextPoint();
    // Has to follow the reset at the top of start(), which would otherwise wipe out the alert
    // raised here.
    if (IsFIREDDD) GameManager::Instance().IsFired = true;
}

void Patrol::GotoNextPoint() { animals::goToNextPoint(*this, points, destPoint, agent.get()); }

void Patrol::update() {
    const GameManager& gm = GameManager::Instance();
    engine::NavMeshAgent* walker = agent.get();
    engine::Animator* animator = Anim.get();

    // Can also run on the frame that handles Dead; the death step comes later, so its braking and
    // its trigger are set last.
    if (idle && !gm.IsFired) {
        if (walker) {
            walker->setSpeed(0);
            walker->setAutoBraking(false);
        }
        if (animator) animator->setTrigger("Idle");
    }

    if (!Dead) return;
    if (walker) {
        walker->setAutoBraking(true);
        walker->setSpeed(0);
    }
    if (animator) animator->setTrigger("Dead");
    engine::GameObject& animal = gameObject();
    animal.setTag("Dead");
    // Checking for the camera first means no timer is started for an animal that has none to show.
    if (gm.KillTotal() >= gm.TotalDeerToKill && animals::hasKillCamera(animal))
        invoke("Cameraa", kKillCameraDelay);
    if (walker) walker->setEnabled(false);
    if (auto* body = animal.getComponent<engine::Rigidbody>()) body->setKinematic(true);
    if (auto* marker = animal.getComponent<engine::MinimapMarker>()) marker->setActive(false);
    if (engine::GameObject* extra = animals::childObject(animal, 3)) hide(extra);
    // Dead is terminal: the step runs once. The timer call above keeps its schedule.
    setEnabled(false);
}

void Patrol::Cameraa() { animals::showKillCamera(gameObject()); }

void Patrol::SetAllCollidersStatus(bool active) { animals::setAllColliders(gameObject(), active); }

// Leaves Dead alone: the pose, the tag and the camera wait until the caller raises it and update()
// runs.
void Patrol::DeerDeath(const engine::RaycastHit& hit) {
    SetAllCollidersStatus(false);
    animals::countKillFromShotFlags();
    // The sweep above covers only box, capsule and sphere colliders, so the struck one is switched
    // off here whatever its type.
    if (hit.collider) hit.collider->setEnabled(false);
    if (auto* box = gameObject().getComponent<engine::BoxCollider>(); box && box->enabled())
        box->setEnabled(false);
    if (auto* body = gameObject().getComponent<engine::Rigidbody>()) body->setKinematic(true);
}

void Patrol::onTriggerEnter(engine::Collider& other) {
    if (other.gameObject().compareTag("GameOver")) Escape = true;
}

} // namespace game
