/*
 * Each enable puts the objective through Skip, while start launches the CallStart routine,
 * registered by name in the constructor, to type into the same label.
 */
#include "game/story/TypeWriterEffects.h"

#include "game/state/GameManager.h"
#include "game/util/Scene.h"

namespace game {

TypeWriterEffects::TypeWriterEffects() {
    registerRoutine("CallStart", [this] { return CallStart(); });
}

void TypeWriterEffects::onEnable() {
    Skip(LevelObjectiveText, entry(GameManager::Instance().CurrentLevelNumber));
}

void TypeWriterEffects::start() { startRoutine("CallStart"); }

engine::Routine TypeWriterEffects::CallStart() {
    // Read once before the wait, so objective and reward belong to the same level.
    const int level = GameManager::Instance().CurrentLevelNumber;
    TypeText(LevelObjectiveText, entry(level));
    co_await engine::seconds(2.0f);
    TypeText(LevelRewardText, tableAt(Levelsreward, level, "TypeWriterEffects", "Levelsreward", std::string{}));
}

} // namespace game
