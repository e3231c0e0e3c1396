#include "game/animals/deathCall.h"

#include "engine/core/Log.h"
#include "engine/markers/Markers.h"
#include "engine/physics/Physics.h"
#include "game/animals/KillCounting.h"
#include "game/animals/DeerDeathAndAnimHandler.h"
#include "game/animals/Patrol1.h"
#include "game/state/GameManager.h"
#include "game/util/Scene.h"

namespace game {

deathCall::deathCall() {
    registerOp("Cameraa", [this] { Cameraa(); });
    registerOp("Dead", [this] { Dead(); });
}

void deathCall::DeerDeath(const engine::RaycastHit& hitObj) {
    SetAllCollidersStatus(false);
    animals::countKillFromShotFlags();
    if (hitObj.collider) hitObj.collider->setEnabled(false);
    if (auto* box = gameObject().getComponent<engine::BoxCollider>(); box && box->enabled())
        box->setEnabled(false);
    if (auto* body = gameObject().getComponent<engine::Rigidbody>()) body->setKinematic(true);
}

void deathCall::Dead() {
    engine::GameObject& animal = gameObject();
    if (auto* indicator = animal.getComponent<engine::OffScreenIndicator>()) indicator->setEnabled(false);

    const GameManager& gm = GameManager::Instance();
    if (gm.KillTotal() >= gm.TotalDeerToKill && animals::hasKillCamera(animal))
        invoke("Cameraa", kKillCameraDelay);

    if (auto* marker = animal.getComponent<engine::MinimapMarker>())
        marker->setActive(false);
    else
        engine::logError("deathCall on '{}': no minimap marker on the animal", animal.path());

    if (engine::GameObject* hidden = animals::childObject(animal, 3)) hide(hidden);

    // A herd walker killed here stops walking and goes limp: its own death step runs next frame.
    if (auto* walker = animal.getComponent<Patrol1>()) walker->Dead = true;
    // A deer falls: its handler plays the death pose. The body stays where it fell: the kill
    // camera is one of its children, and clearing the body 2 s after the kill took the camera
    // away 0.2 s into its moment.
    if (auto* deer = animal.getComponent<DeerDeathAndAnimHandler>()) deer->fallAndStay();
}

void deathCall::Cameraa() { animals::showKillCamera(gameObject()); }

void deathCall::SetAllCollidersStatus(bool active) { animals::setAllColliders(gameObject(), active); }

void deathCall::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "minimap marker", gameObject().getComponent<engine::MinimapMarker>() != nullptr);
    const int children = transform().childCount();
    check.require(*this, "child 0", children > 0);
    check.require(*this, "child 1", children > 1);
    check.require(*this, "child 2 (kill camera)", children > 2);
    check.require(*this, "child 3 (hidden at death)", children > 3);
}

} // namespace game
