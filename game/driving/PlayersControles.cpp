/*
 * Swaps the scene between the rifleman and the pickup, with the mode flag in GameManager deciding
 * which way a call goes. The pickup's body and controller are looked up on each call, and a
 * missing one is skipped while the rest of the switch still happens.
 */
#include "game/driving/PlayersControles.h"

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "game/driving/car.h"
#include "game/state/GameManager.h"
#include "game/util/Scene.h"

namespace game {

PlayersControles::PlayersControles() { registerOp("ShiftControles", [this] { ShiftControles(); }); }

void PlayersControles::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "PickUp", PickUp);
    check.require(*this, "Player", Player);
    check.require(*this, "PlayerPsition", PlayerPsition);
}

void PlayersControles::ShiftControles() {
    GameManager& gm = GameManager::Instance();
    engine::Rigidbody* body = PickUp ? PickUp->getComponent<engine::Rigidbody>() : nullptr;
    car* vehicle = PickUp ? PickUp->getComponent<car>() : nullptr;
    if (!gm.IsSniperControls) {
        hide(Player);
        if (body) body->setKinematic(false);
        if (vehicle) vehicle->setEnabled(true);
        gm.IsSniperControls = true;
        for (const ObjectRef& o : PickUpControles) show(o);
        // Hiding comes last here and showing comes last in the other branch, so an object in both
        // sets follows SniperControles.
        for (const ObjectRef& o : SniperControles) hide(o);
    } else {
        gm.IsSniperControls = false;
        show(Player);
        // Puts him at the stand, wherever the pickup was left.
        if (Player && PlayerPsition)
            Player->transform().setPositionAndRotation(PlayerPsition->transform().position(), PlayerPsition->transform().rotation());
        if (body) body->setKinematic(true);
        if (vehicle) vehicle->setEnabled(false);
        for (const ObjectRef& o : PickUpControles) hide(o);
        for (const ObjectRef& o : SniperControles) show(o);
    }
}

} // namespace game
