/*
 * Applies the running level's stored layout at start, then checks each frame for a defeat or the
 * end of the tutorial. Both routes and levels are indexed by GameManager's CurrentLevelNumber.
 * update acts through the shared gameHandler instance; after a defeat or a completed level it only
 * keeps switching the overview camera.
 */
#include "game/hunt/HuntLevelSetup.h"

#include "engine/anim/Anim.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "game/animals/DeerDeathAndAnimHandler.h"
#include "game/animals/Patrol.h"
#include "game/animals/Patrol1.h"
#include "game/hunt/gameHandler.h"
#include "game/shooting/PlayerLookLimit.h"
#include "game/state/GameManager.h"
#include "game/state/LevelCatalogue.h"
#include "game/util/Scene.h"

namespace game {

// The name must match the one update passes to invoke, which is how the delayed call finds this
// method.
HuntLevelSetup::HuntLevelSetup() { registerOp("CloseTutorial", [this] { CloseTutorial(); }); }

void HuntLevelSetup::CloseTutorial() {
    if (auto* controller = gameHandler::_instancee.get()) hide(controller->AfterObj);
    show(tutorialDone);
}

void HuntLevelSetup::start() {
    // The routes are switched before the layout check, so a level number without a layout still
    // turns the other levels' routes off.
    const int number = GameManager::Instance().CurrentLevelNumber;
    // Only the running level's escape zones watch for runners.
    for (size_t i = 0; i < routes.size(); ++i)
        if (routes[i]) routes[i]->setActive(static_cast<int>(i) == number);
    // The sign is tested before the cast, since -1 as size_t would become a huge index; the size
    // test then guards the element access.
    const bool known = number >= 0 && static_cast<size_t>(number) < levels.size() && levels[static_cast<size_t>(number)].present;
    if (!known) {
        engine::logError("hunt scene \"{}\": no layout for level {}", engine().activeScene().name(), number);
        return;
    }
    const HuntLevelDetails& level = levels[static_cast<size_t>(number)];
    if (PlayerLookLimit* l = limit.get()) {
        l->left = level.left;
        l->right = level.right;
        l->up = level.up;
        l->down = level.down;
    }
    if (engine::Label* text = objective.get()) text->setText(level.objective);
    if (overview && level.hasOverview) {
        overview->transform().setPosition(level.overviewFrom);
        overview->transform().lookAt(level.overviewAt);
    }
}

void HuntLevelSetup::update() {
    gameHandler* controller = gameHandler::_instancee.get();
    // This stands above the early return below, so the camera also comes back on after the level
    // is completed.
    if (overview)
        if (auto* cam = overview->getComponent<engine::Camera>())
            cam->setEnabled(!gameHandler::ObjDone || (controller && controller->isComleted));
    if (!controller || controller->isComleted || m_defeated) return;
    // The tutorial is not judged like a hunt: its deer down, it closes with its own panel.
    GameManager& gm = GameManager::Instance();
    // m_tutorialClosing lets this through once; otherwise each frame of the three-second wait
    // would schedule another call.
    if (gm.CurrentLevelNumber == LevelCatalogue::kTutorialLevel && gm.KillTotal() >= 1 && tutorialDone &&
        !m_tutorialClosing) {
        m_tutorialClosing = true;
        invoke("CloseTutorial", 3.0f);
    }
    bool defeated = false;
    if (player)
        if (auto* animator = player->getComponent<engine::Animator>(); animator && animator->currentState() == "Die") {
            controller->PlayerDied = true;
            defeated = true;
        }
    if (Patrol1::Escape || Patrol::Escape || DeerDeathAndAnimHandler::Escape) {
        controller->animalEscapedFailed = true;
        defeated = true;
    }
    // The cause is already set on the controller when SHowLevelFail runs, and m_defeated keeps
    // later frames from failing the level again.
    if (defeated) {
        m_defeated = true;
        controller->SHowLevelFail();
        gm.GameStoped = true;
    }
}

} // namespace game
