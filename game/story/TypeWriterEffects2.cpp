#include "game/story/TypeWriterEffects2.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/state/GameManager.h"

namespace game {

TypeWriterEffects2::TypeWriterEffects2() {
    registerOp("PlayDescription", [this](int no) { PlayDescription(no); });
}

void TypeWriterEffects2::onEnable() {
    GameManager& gm = GameManager::Instance();
    Skip(LevelObjectiveText, entry(gm.CurrentLevelNumber));
    // A fresh store has no unlocked level yet (0): the first entry stands for it.
    PlayDescription(std::max(0, gm.GetLevelUnlock() - 1));
}

void TypeWriterEffects2::PlayDescription(int no) {
    if (!Writing) return;
    if (no < 0 || static_cast<size_t>(no) >= LevelsDescription.size()) {
        engine::logError("TypeWriterEffects2 on {}: LevelsDescription has no entry {} ({} entries)", gameObject().path(), no,
                         LevelsDescription.size());
        return;
    }
    Writing = false;
    // A run that cannot start (the panel is closed) leaves the component free for the next one.
    if (TypeText(LevelObjectiveText, LevelsDescription[static_cast<size_t>(no)]).isNull()) Writing = true;
}

} // namespace game
