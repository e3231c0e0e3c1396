/*
 * Fits a scene to the running level by indexing tables with CurrentLevelNumber. One component
 * shows the level's group at start and can later switch the navigation agents of that group's
 * children; the other moves the player rig to the level's spawn point. Where a lookup yields no
 * object, the agents and the rig are left as they are.
 */
#include "game/hunt/LevelsOnOffMAnager.h"

#include "engine/core/Log.h"
#include "engine/nav/Navigation.h"
#include "game/state/GameManager.h"
#include "game/util/Scene.h"

namespace game {

LevelsOnOffMAnager::LevelsOnOffMAnager() {
    registerOp("OffAi", [this] { OffAi(); });
    registerOp("OnAi", [this] { OnAi(); });
}

void LevelsOnOffMAnager::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "Levels", !Levels.empty());
}

void LevelsOnOffMAnager::start() {
    const int level = GameManager::Instance().CurrentLevelNumber;
    show(tableAt(Levels, level, "LevelsOnOffMAnager", "Levels", engine::Ref<engine::GameObject>{}));
}

void LevelsOnOffMAnager::setAgents(bool enabled) {
    const int level = GameManager::Instance().CurrentLevelNumber;
    engine::GameObject* group =
        tableAt(Levels, level, "LevelsOnOffMAnager", "Levels", engine::Ref<engine::GameObject>{}).get();
    if (!group) return;
    // Walks a copy of the child list, so a change to the hierarchy during the loop cannot upset
    // the iteration.
    for (engine::Transform* child : std::vector<engine::Transform*>(group->transform().children())) {
        // A child without an agent is logged and the loop goes on to the next one.
        if (auto* agent = child->gameObject().getComponent<engine::NavMeshAgent>())
            agent->setEnabled(enabled);
        else
            engine::logError("LevelsOnOffMAnager: {} carries no navigation agent", child->gameObject().path());
    }
}

void LevelsOnOffMAnager::OffAi() { setAgents(false); }
void LevelsOnOffMAnager::OnAi() { setAgents(true); }

void PlayerPositionHandler::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "PLayer", PLayer);
    check.require(*this, "PlayerSpawnPoint", !PlayerSpawnPoint.empty());
}

void PlayerPositionHandler::start() {
    const int level = GameManager::Instance().CurrentLevelNumber;
    engine::GameObject* spawn =
        tableAt(PlayerSpawnPoint, level, "PlayerPositionHandler", "PlayerSpawnPoint", engine::Ref<engine::GameObject>{})
            .get();
    if (!spawn || !PLayer) return;
    // Local values are copied, so the rig lands exactly on the spawn point only if both parents
    // have the same world transform.
    PLayer->transform().setLocalPosition(spawn->transform().localPosition());
    PLayer->transform().setLocalRotation(spawn->transform().localRotation());
}

} // namespace game
