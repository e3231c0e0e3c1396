/*
 * Restarts the objective's typing on every enable; Skip goes first because a skip ends a typing
 * run.
 */
#include "game/story/TypeWriterEffects1.h"

#include "game/state/GameManager.h"

namespace game {

void TypeWriterEffects1::onEnable() {
    const std::string objective = entry(GameManager::Instance().CurrentLevelNumber);
    Skip(LevelObjectiveText, objective);
    TypeText(LevelObjectiveText, objective);
}

} // namespace game
