// The one reset point: a level start clears what the level controller clears and nothing more; a
// process reset leaves no static of the game behind.
#include <gtest/gtest.h>

#include "game/animals/DeerDeathAndAnimHandler.h"
#include "game/animals/Patrol.h"
#include "game/animals/Patrol1.h"
#include "game/driving/SelectCharStyled.h"
#include "game/hunt/PlayScreenController.h"
#include "game/hunt/gameHandler.h"
#include "game/menus/Item_Selecter.h"
#include "game/shooting/CreateBullet.h"
#include "game/shooting/PlayerShooting.h"
#include "game/state/GameManager.h"
#include "game/state/GameReset.h"

using namespace game;

namespace {

// Every static flag of the game raised, and the game state dirtied.
void dirtyEverything() {
    // Every value written in this function differs from what a reset leaves (3 against 0, true
    // against false, one entry against an empty list), so a field that a reset skips still shows
    // its dirty value. A static added to a reset needs a dirty value here too, or its check passes
    // without proving anything.
    GameManager& gm = GameManager::Instance();
    gm.BulletsCounter = gm.BodyShotsCount = gm.HeadShotsCount = gm.HeartShotsCount = gm.LungShotsCount = 3;
    gm.BrainShotsCount = gm.TotalDeerToKill = gm.TotalDeerToKillByHeadShot = gm.DeerDied = 3;
    gm.HeartShotDied = gm.LungShotDied = gm.BrainShotDied = 3;
    // 12 is checked again after a level start, which must keep it, and after a process reset,
    // which must bring it to 0.
    gm.CurrentLevelNumber = 12;
    gm.TotalBullets = 9;
    gm.GAMESTOPED = gm.RunOnDeath = gm.GameStoped = gm.IsFired = gm.IsSniperControls = gm.isgamestarted = true;
    gameHandler::ObjDone = gameHandler::Added = true;
    PlayScreenController::zoom = PlayScreenController::OFFZoom = true;
    PlayerShooting::HeadSHOT = PlayerShooting::bodyShot = PlayerShooting::heartShot = PlayerShooting::lungShot =
        PlayerShooting::brainShot = true;
    CreateBullet::EnemyHit = true;
    Patrol::Fire = Patrol::Escape = Patrol1::Escape = DeerDeathAndAnimHandler::Escape = true;
    Item_Selecter::currentChar = 4;
    SelectCharStyled::currentChar = 2;
    SelectCharStyled::charsPrefabsAux = {"pickup"};
}

// The state under test is static and outlives each test object. Resetting before a test shields it
// from whatever ran earlier in the process; resetting after it keeps the dirtied values from
// reaching later tests.
class GameResetTest : public ::testing::Test {
protected:
    void SetUp() override { resetProcess(); }
    void TearDown() override { resetProcess(); }
};

// Checks both sides of the boundary: what has to be cleared, and what has to survive. A reset that
// clears too much fails here just like one that clears too little.
TEST_F(GameResetTest, ALevelStartClearsTheLevelsCountersPlayAndEscapesButKeepsTheRest) {
    dirtyEverything();
    resetForLevelStart();
    const GameManager& gm = GameManager::Instance();
    // The list copies the twelve counters dirtied to 3, so it has to be built after the reset. A
    // failure reports the value but not which counter held it.
    for (int counter : {gm.BulletsCounter, gm.BodyShotsCount, gm.HeadShotsCount, gm.HeartShotsCount, gm.LungShotsCount,
                        gm.BrainShotsCount, gm.TotalDeerToKill, gm.TotalDeerToKillByHeadShot, gm.DeerDied, gm.HeartShotDied,
                        gm.LungShotDied, gm.BrainShotDied})
        EXPECT_EQ(counter, 0);
    EXPECT_FALSE(gm.GAMESTOPED);
    EXPECT_FALSE(gm.RunOnDeath);
    EXPECT_FALSE(gm.GameStoped);
    EXPECT_FALSE(gameHandler::ObjDone);
    EXPECT_FALSE(Patrol::Escape);
    EXPECT_FALSE(Patrol1::Escape);
    EXPECT_FALSE(DeerDeathAndAnimHandler::Escape);
    // Not the level start's: the chosen level, the first-shot alert and what other components own.
    EXPECT_EQ(gm.CurrentLevelNumber, 12);
    EXPECT_TRUE(gm.IsFired);
    EXPECT_TRUE(gm.IsSniperControls);
    EXPECT_TRUE(gameHandler::Added);
    EXPECT_TRUE(PlayerShooting::HeadSHOT);
    EXPECT_TRUE(Patrol::Fire);
}

// One field stands for each group: DeerDied for the counters, ObjDone for play and Patrol1::Escape
// for the escapes. The last two stay raised here, whereas resetForLevelStart() lowers them.
TEST_F(GameResetTest, TheCountersHalfLeavesThePlayAndEscapeFlags) {
    dirtyEverything();
    resetLevelCounters();
    EXPECT_EQ(GameManager::Instance().DeerDied, 0);
    EXPECT_TRUE(gameHandler::ObjDone);
    EXPECT_TRUE(Patrol1::Escape);
}

TEST_F(GameResetTest, AProcessResetLeavesNoStaticBehind) {
    dirtyEverything();
    resetProcess();
    const GameManager& gm = GameManager::Instance();
    EXPECT_EQ(gm.CurrentLevelNumber, 0);
    EXPECT_EQ(gm.KillTotal(), 0);
    EXPECT_EQ(gm.TotalBullets, 0);
    // Joined with ||, a single flag left raised is enough to fail the line, though the message
    // won't say which one.
    EXPECT_FALSE(gm.IsFired || gm.IsSniperControls || gm.GAMESTOPED || gm.isgamestarted);
    EXPECT_FALSE(gameHandler::ObjDone || gameHandler::Added);
    EXPECT_FALSE(PlayScreenController::zoom || PlayScreenController::OFFZoom);
    EXPECT_FALSE(PlayerShooting::HeadSHOT || PlayerShooting::bodyShot || PlayerShooting::heartShot ||
                 PlayerShooting::lungShot || PlayerShooting::brainShot);
    EXPECT_FALSE(CreateBullet::EnemyHit);
    EXPECT_FALSE(Patrol::Fire || Patrol::Escape || Patrol1::Escape || DeerDeathAndAnimHandler::Escape);
    EXPECT_EQ(Item_Selecter::currentChar, 0);
    EXPECT_EQ(SelectCharStyled::currentChar, 0);
    EXPECT_TRUE(SelectCharStyled::charsPrefabsAux.empty());
    EXPECT_FALSE(gameHandler::_instancee);
}

} // namespace
