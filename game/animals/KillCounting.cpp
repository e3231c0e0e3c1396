/*
 * Turns the rifle's shot flags into kill counts and moves the view from the player's rig to an
 * animal's own camera. The flags are static state shared with the rifle, and counting uses them
 * up, so a second call before new flags are raised adds nothing. Lookups of the camera child go
 * through childObject(), which lets an animal without one pass quietly.
 */
#include "game/animals/KillCounting.h"

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/hunt/gameHandler.h"
#include "game/shooting/PlayerShooting.h"
#include "game/state/GameManager.h"
#include "game/util/Scene.h"

namespace game::animals {

void countKillFromShotFlags() {
    GameManager& gm = GameManager::Instance();
    // Both members are references, so the loop below writes straight to the rifle's flags and the
    // game state.
    struct Zone {
        bool& flag;
        int& counter;
    };
    const Zone zones[] = {
        {PlayerShooting::HeadSHOT, gm.TotalDeerToKillByHeadShot},
        {PlayerShooting::bodyShot, gm.DeerDied},
        {PlayerShooting::heartShot, gm.HeartShotDied},
        {PlayerShooting::lungShot, gm.LungShotDied},
        {PlayerShooting::brainShot, gm.BrainShotDied},
    };
    // The zones do not exclude each other: with head and lung both set, each of the two counters
    // rises by one.
    for (const Zone& zone : zones) {
        if (!zone.flag) continue;
        zone.counter += 1;
        zone.flag = false;
    }
}

engine::GameObject* childObject(const engine::GameObject& animal, int index) {
    const engine::Transform& t = animal.transform();
    if (index < 0 || index >= t.childCount()) return nullptr;
    return &t.children()[static_cast<size_t>(index)]->gameObject();
}

bool hasKillCamera(const engine::GameObject& animal) {
    const engine::GameObject* camera = childObject(animal, 2);
    return camera && camera->getComponent<engine::Camera>() != nullptr;
}

void hidePlayerRig() {
    if (gameHandler* controller = gameHandler::_instancee.get()) hide(controller->PlayerCom1);
}

void showKillCamera(const engine::GameObject& animal) {
    engine::GameObject* camera = childObject(animal, 2);
    // Leaving before hidePlayerRig() keeps the player's rig in view when there is nothing to
    // replace it.
    if (!camera) return;
    show(camera);
    hidePlayerRig();
}

void setAllColliders(const engine::GameObject& animal, bool active) {
    for (auto* c : animal.getComponentsInChildren<engine::BoxCollider>(true)) c->setEnabled(active);
    for (auto* c : animal.getComponentsInChildren<engine::CapsuleCollider>(true)) c->setEnabled(active);
    for (auto* c : animal.getComponentsInChildren<engine::SphereCollider>(true)) c->setEnabled(active);
}

} // namespace game::animals
