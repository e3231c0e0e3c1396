// The level controller on a small hand-built scene: level start, countdown, success and reward,
// unlocking, failure, extra bullets, rifle change, analytics.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "engine/services/RecordingServices.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "game/hunt/gameHandler.h"
#include "game/state/GameManager.h"
#include "game/state/GameReset.h"
#include "game/state/SavedKeys.h"
#include "support/LogCapture.h"
#include "support/ShippedCatalogue.h"

using namespace engine;
using namespace game;

namespace {

// Plays whole hunts against the level controller and checks the state it leaves in GameManager,
// the saved settings, the panels and the recorded services. The fixture's builder creates a
// complete scene for one level and runs the first frame, so a test receives a controller that has
// started but still waits on the objective panel. Values the start should read or clear must
// therefore be set before building. Play begins with PlayGame, after which a test changes the
// shared counters or flags and steps a frame to let the controller react.
constexpr float kFrame = 0.05f;

class LevelControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProcess();
        testing_support::installShippedCatalogue();
        // Marks the first hunt as already done, so that the level passed to the builder is the one
        // played. The test of the first hunt removes it again.
        prefs->setInt(SavedKeys::FirstTime, 1);
        rec = std::make_unique<RecordingServices>(eng.subsystem<Services>().installRecordingFakes());
    }
    void TearDown() override { resetProcess(); }

    // Parents the object to the current root, so destroying that root removes the whole scene at
    // once. After a scene has been destroyed, call this only once the builder has set a new root.
    Ref<GameObject> object(const char* name, bool active = true) {
        GameObject& o = eng.activeScene().createObject(name, root);
        o.setActive(active);
        return o;
    }
    Ref<Label> label(const char* name) { return eng.activeScene().createObject(name, root).addComponent<Label>(); }

    // Builds the controller's scene with every reference it needs, for `level`.
    gameHandler& build(int level, float time = 125.4f) {
        GameManager::Instance().CurrentLevelNumber = level;
        // The batch keeps the controller from waking before its references are assigned. The root
        // is replaced first because the helpers used below attach their objects to it.
        eng.beginBatch();
        root = &eng.activeScene().createObject("Hunt").transform();
        GameObject& scripts = eng.activeScene().createObject("Scripts", root);
        gameHandler& h = scripts.addComponent<gameHandler>();
        // One value for levels 0 to 60, indexed by level number, so the same builder serves the
        // tutorial and the last level alike.
        h.Totaltime.assign(61, time);
        h.Bullets.assign(61, 5);
        h.GameWinCoins.assign(61, 300);
        h.TimeText = label("Time");
        h.LevelInfo1Text = label("Kills");
        h.TotalBullets = label("Allowance");
        h.RemainingBullets = label("Shots");
        h.Gold = label("Gold");
        h.FailText = label("FailText");
        h.LevelCompletTotalGold = label("TotalGold");
        h.LevelCompletHeadShot = label("HeadLine");
        h.LevelCompletBodyShot = label("BodyLine");
        h.LevelCompletDeerText = label("DeerLine");
        h.Objective = object("Objective");
        h.AfterObj = object("AfterObj", false);
        h.PlayerCom1 = object("Player", false);
        h.PlayerPos = object("PlayerPos", false);
        h.LevelManager = object("LevelManager", false);
        // Three rigs match the weapon numbers 0 to 2 used in the saved settings.
        for (int i = 0; i < 3; ++i) h.PlayerWihWeapon.push_back(object("Rig", false));
        h.LevelComplete = object("LevelComplete", false);
        h.LevelFail = object("LevelFail", false);
        h.LevelFailedGO = object("LevelFailedGO", false);
        h.PausePanel = object("Pause", false);
        h.LoadingScreen = object("Loading", false);
        h.GetMoreBullets = object("GetMoreBullets", false);
        for (int i = 0; i < 3; ++i) h.endingstatement.push_back(object("Ending", false));
        for (int i = 0; i < 2; ++i) h.UnlockPannels.push_back(object("Unlock", false));
        for (int i = 0; i < 2; ++i) h.UnlockPannels1.push_back(object("UnlockNext", false));
        eng.endBatch();
        // Runs the start here, so the level-start events are already recorded and the counters
        // already reset when the caller gets the controller.
        eng.step(kFrame); // start
        return h;
    }

    // Lets a test require that exactly one panel of a list is shown without depending on which one
    // was picked.
    int shownCount(const std::vector<Ref<GameObject>>& list) {
        int n = 0;
        for (auto& o : list) n += o->activeSelf();
        return n;
    }

    std::unique_ptr<PrefStore> prefs = makeMemoryPrefStore();
    Engine eng{EngineDesc{.randomSeed = 7, .prefs = prefs.get()}};
    std::unique_ptr<RecordingServices> rec;
    // Points into the scene built last and is stale once that scene is destroyed, until the next
    // build.
    Transform* root = nullptr;
};

TEST_F(LevelControllerTest, EveryFrameWritesTheRunningLevelsTargetAndLeavesTheTutorialsAlone) {
    const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {30, 3}, {60, 4}};
    for (auto [level, target] : cases) {
        build(level);
        // Stands for a value left by other code. The controller must replace it on the next frame,
        // for example with 3 on level 30, but on level 0 the 7 written below must survive.
        GameManager::Instance().TotalDeerToKill = 99; // another writer
        eng.step(kFrame);
        EXPECT_EQ(GameManager::Instance().TotalDeerToKill, target) << level;
        // Takes the whole scene away and runs a frame before the next build, so that an old
        // controller does not go on writing its own level's target.
        eng.destroy(*eng.find("Hunt"));
        eng.step(kFrame);
    }
    build(0);
    GameManager::Instance().TotalDeerToKill = 7;
    eng.step(kFrame);
    EXPECT_EQ(GameManager::Instance().TotalDeerToKill, 7);
}

TEST_F(LevelControllerTest, LevelStartResetsTheStateAndPicksTheSavedRifle) {
    GameManager& gm = GameManager::Instance();
    // The stale values go in before the build, because the build already runs the start that has
    // to clear them.
    gm.DeerDied = 4;
    gm.HeadShotsCount = 2;
    gm.GAMESTOPED = true;
    prefs->setInt(SavedKeys::Weapons, 2);
    prefs->setInt(SavedKeys::Alerted, 1);
    gameHandler& h = build(4);
    EXPECT_EQ(gm.DeerDied, 0);
    EXPECT_EQ(gm.HeadShotsCount, 0);
    EXPECT_FALSE(gm.GAMESTOPED);
    EXPECT_EQ(gm.TotalBullets, 5);
    EXPECT_EQ(gm.TotalDeerToKill, 2);
    EXPECT_FALSE(h.PlayerWihWeapon[0]->activeSelf());
    EXPECT_TRUE(h.PlayerWihWeapon[2]->activeSelf());
    EXPECT_EQ(prefs->getInt(SavedKeys::Alerted), 0);
    EXPECT_EQ(gameHandler::_instancee.get(), &h);
    // Guards the call to front() below, which needs at least one event.
    ASSERT_FALSE(rec->analytics.events().empty());
    EXPECT_EQ(rec->analytics.events().front().group, "Start_L_");
}

TEST_F(LevelControllerTest, TheVeryFirstHuntForcesLevelOne) {
    // Also removes the flag written in SetUp. The controller then replaces the requested level 9
    // with 1 and saves the flag, so the next hunt is no longer the first.
    prefs->deleteAll();
    build(9);
    EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, 1);
    EXPECT_EQ(prefs->getInt(SavedKeys::FirstTime), 1);
}

TEST_F(LevelControllerTest, CountdownRunsOnlyDuringPlayAndTimesOutOnce) {
    // After one frame of play 125.40 s remain: two minutes and 5.4 s, read as 02:05. The ten
    // frames before PlayGame must not use up time or write the text.
    gameHandler& h = build(2, 125.45f);
    eng.run(10, kFrame);
    EXPECT_EQ(h.TimeText->text(), ""); // still on the objective panel
    h.PlayGame();
    eng.step(kFrame);
    EXPECT_EQ(h.TimeText->text(), "02:05");
    EXPECT_TRUE(h.AfterObj->activeSelf());

    // Paused: the clock stands; the coin labels keep updating.
    h.Pause();
    // These 100 frames are 5 s; a running clock would read 02:00 afterwards.
    eng.run(100, kFrame);
    EXPECT_EQ(h.TimeText->text(), "02:05");
    GameManager::Instance().SetCoins(7);
    eng.step(kFrame);
    EXPECT_EQ(h.Gold->text(), "7");
    h.Resume();

    // A little over 126 s, against the 125.4 s left. The countdown stays at zero for several
    // frames, which is what gives the single-failure count below its meaning.
    eng.run(static_cast<int>(126 / kFrame) + 5, kFrame);
    EXPECT_EQ(h.TimeText->text(), "00:00");
    EXPECT_TRUE(h.LevelFail->activeSelf());
    EXPECT_TRUE(h.LevelFailedGO->activeSelf());
    EXPECT_FALSE(h.AfterObj->activeSelf());
    EXPECT_FALSE(h.PlayerCom1->activeSelf());
    EXPECT_TRUE(GameManager::Instance().GameStoped);
    EXPECT_EQ(GameManager::Instance().GetCoins(), 7);
    int failures = 0;
    for (const auto& e : rec->analytics.events()) failures += e.group == "F_L_";
    EXPECT_EQ(failures, 1);
}

TEST_F(LevelControllerTest, ExtraBulletsAfterATimeOutReturnToPlayAndTheFailureComesBack) {
    // The 0.2 s are gone after about four frames, so ten are enough to fail.
    gameHandler& h = build(2, 0.2f);
    h.PlayGame();
    eng.run(10, kFrame);
    ASSERT_TRUE(h.LevelFail->activeSelf());
    h.AddingBullets();
    EXPECT_FALSE(h.LevelFail->activeSelf());
    EXPECT_TRUE(h.AfterObj->activeSelf());
    // The level's allowance of 5 plus the 5 extra bullets. Only bullets are added, not time, and
    // so the next frame fails the level again.
    EXPECT_EQ(GameManager::Instance().TotalBullets, 10);
    eng.step(kFrame); // the level's time is still 0
    EXPECT_TRUE(h.LevelFail->activeSelf());
}

TEST_F(LevelControllerTest, SuccessPaysTheRewardAndUnlocksTheNextLevel) {
    // The level played has to be the newest unlocked one, or the win would not open level 6.
    prefs->setInt(SavedKeys::LevelUnlock, 5);
    gameHandler& h = build(5);
    h.PlayGame();
    eng.step(kFrame);
    GameManager& gm = GameManager::Instance();
    gm.HeadShotsCount = 2;
    gm.BodyShotsCount = 1;
    gm.HeartShotsCount = 3; // pays nothing beyond the base
    gm.TotalDeerToKillByHeadShot = 1;
    eng.step(kFrame);
    EXPECT_EQ(h.LevelInfo1Text->text(), "1 / 2");
    gm.DeerDied = 1;
    eng.step(kFrame);
    EXPECT_TRUE(h.isComleted);
    EXPECT_TRUE(gm.GAMESTOPED);
    EXPECT_EQ(shownCount(h.endingstatement), 1);
    EXPECT_FALSE(h.AfterObj->activeSelf());

    // Stays just under 3 s after the win; the three frames that follow bring it to about 3.05 s,
    // and the unlock panel must appear between the two.
    eng.run(static_cast<int>(2.9f / kFrame), kFrame);
    EXPECT_EQ(shownCount(h.UnlockPannels), 0);
    eng.run(3, kFrame);
    EXPECT_EQ(shownCount(h.UnlockPannels), 1);
    EXPECT_FALSE(h.LevelComplete->activeSelf()); // only through the interlude's button
    // Closing the interlude is what leads on to the completion panel. The reward is read only
    // after that.
    h.OffUnlockAllPannels();
    eng.run(3, kFrame);
    EXPECT_TRUE(h.LevelComplete->activeSelf());
    // The balance starts at 0 and so equals the reward: 100 for head shots, 20 for the body shot
    // and the 300 set by the builder, 420 in all.
    EXPECT_EQ(gm.GetCoins(), 2 * 50 + 1 * 20 + 300);
    EXPECT_EQ(h.LevelCompletTotalGold->text(), "TotalGold : 420");
    EXPECT_EQ(h.LevelCompletHeadShot->text(), "HeadShots : 2 * 50 = 100");
    EXPECT_EQ(h.LevelCompletBodyShot->text(), "BodyShots : 1 * 20 = 20");
    EXPECT_EQ(h.LevelCompletDeerText->text(), "Deer Killed : 2");
    EXPECT_EQ(gm.GetLevelUnlock(), 6);
}

TEST_F(LevelControllerTest, UnlockRules) {
    struct Case {
        int level, unlockedBefore, unlockedAfter;
    };
    // Replaying level 3 with 12 unlocked changes nothing, winning level 12 opens 13, and 60 is the
    // ceiling: winning 59 still reaches it, winning 60 goes no further.
    const Case cases[] = {{3, 12, 12}, {12, 12, 13}, {60, 60, 60}, {59, 59, 60}};
    for (const Case& c : cases) {
        // The store outlives each pass, so every case has to write its own starting value.
        prefs->setInt(SavedKeys::LevelUnlock, c.unlockedBefore);
        GameManager::Instance().CurrentLevelNumber = c.level;
        gameHandler& h = build(c.level);
        // Called directly, so the unlock is checked without playing a hunt.
        h.ShowLevelComplete();
        EXPECT_EQ(GameManager::Instance().GetLevelUnlock(), c.unlockedAfter) << c.level;
        h.gameObject().transform().root().gameObject().destroy();
        eng.step(kFrame);
    }
}

TEST_F(LevelControllerTest, AnalyticsCarryTheUnlockedLevelNotTheOnePlayed) {
    prefs->setInt(SavedKeys::LevelUnlock, 12);
    gameHandler& h = build(3);
    // Drops the events of the level start, leaving the replay event as the only one to count.
    rec->analytics.clear();
    h.Replay();
    ASSERT_EQ(rec->analytics.events().size(), 1u);
    EXPECT_EQ(rec->analytics.events()[0], (AnalyticsEvent{"R_L_", "12"}));
    EXPECT_TRUE(h.LoadingScreen->activeSelf());
}

TEST_F(LevelControllerTest, TheLastFailureFlagsTextWins) {
    gameHandler& h = build(2);
    h.FailText->setText("scene text");
    eng.step(kFrame);
    EXPECT_EQ(h.FailText->text(), "scene text");
    // Both flags are up at once and the heart-shot text wins, while GetMoreBullets is shown as
    // well. Adding PlayerDied changes the text once more, so the order in which the flags are
    // checked is part of the behaviour.
    h.bulletsFailed = true;
    h.onlyKillByHeartShot = true;
    eng.step(kFrame);
    EXPECT_EQ(h.FailText->text(), "Kill Only By HeartShot");
    EXPECT_TRUE(h.GetMoreBullets->activeSelf());
    h.PlayerDied = true;
    eng.step(kFrame);
    EXPECT_EQ(h.FailText->text(), "You Died , Eaten ");
}

TEST_F(LevelControllerTest, ChangeGunCyclesThroughOwnedRigs) {
    gameHandler& h = build(2);
    auto shownRig = [&] {
        for (size_t i = 0; i < h.PlayerWihWeapon.size(); ++i)
            if (h.PlayerWihWeapon[i]->activeSelf()) return static_cast<int>(i);
        // Matches none of the expected rigs, so a change that left no rig shown would fail the
        // comparison.
        return -1;
    };
    prefs->setInt(SavedKeys::weaponOwned(1), 1);
    prefs->setInt(SavedKeys::weaponOwned(2), 1);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        h.ChangeGun();
        seen.push_back(shownRig());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    prefs->setInt(SavedKeys::weaponOwned(2), 0);
    // The first round ended on rig 1. Going back to 0 makes the second round start from the same
    // place as the first: 1 comes next, then 2 is skipped as no longer owned and 0 follows. Rig 0
    // takes part without an ownership entry being written.
    h.counter = 0;
    seen.clear();
    for (int i = 0; i < 4; ++i) {
        h.ChangeGun();
        seen.push_back(shownRig());
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 1, 0}));
}

TEST_F(LevelControllerTest, ExtraBulletsOfflineShowTheToast) {
    gameHandler& h = build(2);
    rec->network.setReachability(NetworkReachability::NotReachable);
    h.GetBullets();
    // The request is saved even though there is no connection; the toast comes in addition to it.
    EXPECT_EQ(prefs->getInt(SavedKeys::GetBullets), 1);
    EXPECT_EQ(rec->toast.texts(), (std::vector<std::string>{"No Internet Connection"}));
}

TEST_F(LevelControllerTest, TheDialogueHoldsTheClockOnlyWhileOpen) {
    gameHandler& h = build(2);
    h.DialougePanel = object("Dialogue", false);
    h.showDialougePanel();
    // The hold is read after 25 frames, 1.25 s of stepping, whereas the return to normal speed is
    // expected at once, with no frame between.
    eng.run(25, kFrame);
    EXPECT_EQ(eng.clock().timeScale(), 0.0f);
    h.HideDialougePanel();
    EXPECT_EQ(eng.clock().timeScale(), 1.0f);
}

} // namespace
