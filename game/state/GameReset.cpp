/*
 * Clears the game's shared statics at different depths. The counter reset zeroes only fields of
 * the game state, the level-start reset runs it first and then drops the flags held by other
 * classes, and the process reset stands alone, replacing the game state instead of clearing it
 * field by field. All of them act on statics directly, so no scene object has to exist when they
 * run.
 */
#include "game/state/GameReset.h"

#include "game/animals/DeerDeathAndAnimHandler.h"
#include "game/animals/Patrol.h"
#include "game/animals/Patrol1.h"
#include "game/driving/SelectCharStyled.h"
#include "game/hunt/PlayScreenController.h"
#include "game/hunt/gameHandler.h"
#include "game/loading/LoadingManager.h"
#include "game/menus/Item_Selecter.h"
#include "game/shooting/CreateBullet.h"
#include "game/shooting/PlayerShooting.h"
#include "game/state/GameManager.h"

namespace game {

void resetLevelCounters() {
    GameManager& gm = GameManager::Instance();
    gm.BulletsCounter = 0;
    gm.BodyShotsCount = 0;
    gm.HeadShotsCount = 0;
    gm.DeerDied = 0;
    gm.TotalDeerToKillByHeadShot = 0;
    gm.HeartShotDied = 0;
    gm.BrainShotDied = 0;
    gm.LungShotDied = 0;
    gm.HeartShotsCount = 0;
    gm.BrainShotsCount = 0;
    gm.LungShotsCount = 0;
    gm.TotalDeerToKill = 0;
    gm.RunOnDeath = false;
    gm.GameStoped = false;
    gm.GAMESTOPED = false;
}

void resetForLevelStart() {
    resetLevelCounters();
    // These flags are class statics, so a value left by the previous level would otherwise still
    // be set in the new one.
    gameHandler::ObjDone = false;
    Patrol::Escape = false;
    Patrol1::Escape = false;
    DeerDeathAndAnimHandler::Escape = false;
}

void resetProcess() {
    // The new game state brings its own counters, so resetLevelCounters isn't called here.
    GameManager::recreate();
    gameHandler::ObjDone = false;
    gameHandler::Added = false;
    gameHandler::_instancee.reset();
    PlayScreenController::zoom = false;
    PlayScreenController::OFFZoom = false;
    PlayerShooting::HeadSHOT = PlayerShooting::bodyShot = PlayerShooting::heartShot = PlayerShooting::lungShot =
        PlayerShooting::brainShot = false;
    CreateBullet::EnemyHit = false;
    Patrol::Fire = false;
    Patrol::Escape = false;
    Patrol1::Escape = false;
    DeerDeathAndAnimHandler::Escape = false;
    Item_Selecter::currentChar = 0;
    SelectCharStyled::currentChar = 0;
    SelectCharStyled::charsPrefabsAux.clear();
    LoadingManager::instance.reset();
}

} // namespace game
