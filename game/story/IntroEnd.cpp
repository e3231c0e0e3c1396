/*
 * Moves a level on from its cut-scene, either when told that it ended or at once from start() if
 * there is none.
 */
#include "game/story/IntroEnd.h"

#include "game/hunt/gameHandler.h"
#include "game/state/GameManager.h"
#include "game/state/LevelCatalogue.h"
#include "game/util/Scene.h"

namespace game {

void IntroEnd::finish() {
    if (m_done) return;
    // Set before acting, so a repeated call can't start the hunt or show the briefing again.
    m_done = true;
    const int level = GameManager::Instance().CurrentLevelNumber;
    if (level == LevelCatalogue::kTutorialLevel) {
        if (gameHandler* controller = gameHandler::_instancee.get()) controller->PlayGame();
    } else {
        show(briefing);
    }
}

void IntroEnd::start() {
    const int level = GameManager::Instance().CurrentLevelNumber;
    // The range test must precede the indexing.
    const bool hasCutscene = level >= 0 && static_cast<size_t>(level) < cutscenes.size() && cutscenes[static_cast<size_t>(level)];
    if (!hasCutscene) finish();
}

} // namespace game
