/*
 * Runs one level's opening preview and a countdown beside it. start works out the level's index in
 * the series, hides every group and shows a single preview; if the index does not fit both arrays
 * it returns early, m_running stays false and update does nothing. Otherwise update swaps the
 * preview for the play objects once and steps the countdown from the first frame, preview time
 * included.
 */
#include "game/hunt/LevelPreviewM2.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/hunt/Countdown.h"
#include "game/hunt/gameHandler.h"
#include "game/state/GameManager.h"
#include "game/util/Scene.h"

namespace game {

int LevelPreviewM2::SeriesTarget(int level) {
    switch (level) {
    case 5: return 2;
    case 6: return 1;
    case 7: return 2;
    case 8: return 4;
    case 9: return 6;
    default: return 0;
    }
}

void LevelPreviewM2::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "levelPreviewEnv (one per level of LevelGame)", levelPreviewEnv.size() >= LevelGame.size());
}

void LevelPreviewM2::start() {
    GameManager& gm = GameManager::Instance();
    // Cleared before the series test, so this happens for a level outside the series too.
    gm.DeerDied = 0;
    const int level = gm.CurrentLevelNumber;
    levelnumber = level;
    engine::logInfo("LevelPreviewM2: level {}", level);
    if (const int target = SeriesTarget(level)) gm.TotalDeerToKill = target;

    // Both arrays must have the level: a level outside them is another component's business, and
    // hiding the groups for it would leave that level without its objects.
    const int index = level - kFirstLevel;
    // Level 7 gives index 2, so each array needs at least three elements; level 3 gives -2 and
    // fails on the sign.
    const auto fits = [index](const std::vector<ObjectRef>& table) {
        return index >= 0 && static_cast<size_t>(index) < table.size();
    };
    if (!fits(levelPreviewEnv) || !fits(LevelGame)) {
        engine::logInfo("LevelPreviewM2 on {}: level {} is not in its series (levels {} to {}); no preview",
                        gameObject().path(), level, kFirstLevel, kFirstLevel + static_cast<int>(LevelGame.size()) - 1);
        return;
    }
    for (size_t i = 0; i < LevelGame.size(); ++i) {
        if (i < levelPreviewEnv.size()) hide(levelPreviewEnv[i]);
        hide(LevelGame[i]);
    }
    for (const ObjectRef& o : OtherObjects) hide(o);
    // From here levelnumber is an index, no longer the level number. update subscripts both arrays
    // with it unchecked, relying on the tests above.
    levelnumber = index;
    show(levelPreviewEnv[static_cast<size_t>(index)]);
    m_running = true;
}

void LevelPreviewM2::update() {
    if (!m_running) return;
    GameManager& gm = GameManager::Instance();
    const float dt = engine().clock().deltaTime();
    const size_t index = static_cast<size_t>(levelnumber);

    if (!isComleted) {
        // Tested before the frame's time is added, so the swap comes one frame after the clock
        // reaches maxtime.
        if (time >= maxtime) {
            hide(levelPreviewEnv[index]);
            for (const ObjectRef& o : OtherObjects) show(o);
            show(LevelGame[index]);
            isComleted = true;
        } else {
            time += dt;
        }
    }

    if (stepCountdown(Totalime, Minutes, Seconds, m_text.get(), dt, m_expired).justExpired) {
        // The lookup by name runs only on the frame of expiry, not on every frame.
        engine::GameObject* scripts = engine().find("Scripts");
        gameHandler* controller = scripts ? scripts->getComponent<gameHandler>() : nullptr;
        if (!controller)
            engine::logError("LevelPreviewM2 on {}: no level controller on \"Scripts\" to fail the level", gameObject().path());
        else if (!controller->isComleted) // a level already won stays won
            controller->SHowLevelFail();
    }

    if (LevelInfoText) LevelInfoText->setText(fmt::format("{} / {}", gm.TotalDeerToKill, gm.DeerDied));
}

} // namespace game
