// The road of a level, played on the real "DemoScene" only through input: taps on the panels,
// drags that turn the rifle, the zoom slider and the fire button, with a fixed frame time.
#include "HuntFixture.h"

#include "engine/render/Camera.h"
#include "game/animals/Patrol1.h"
#include "game/hunt/gameHandler.h"
#include "game/shooting/CreateBullet.h"

using namespace engine;

namespace {

class HuntRoadTest : public e2e::HuntFixture {
protected:
    HuntRoadTest() : HuntFixture({.folder = "ws-e2e", .randomSeed = 3}) {}

    sim::HuntDriver& startLevel(int level) { return startHunt(level); }
    // The text of the last labelled object of this name.
    std::string label(std::string_view name) {
        GameObject* o = nullptr;
        for (GameObject* g : eng->activeScene().allObjects())
            if (g->name() == name && g->getComponent<Label>()) o = g;
        auto* l = o ? o->getComponent<Label>() : nullptr;
        return l ? l->text() : "<none>";
    }
    bool fire() { return driver->tapNamed("FireButton"); }
};

TEST_F(HuntRoadTest, LevelOneIsWonWithAHeadShotAndPaysTheReward) {
    sim::HuntDriver& d = startLevel(1);
    game::GameManager& gm = game::GameManager::Instance();
    GameObject* deer = animal(1, 0);
    ASSERT_NE(deer, nullptr);
    ASSERT_TRUE(aimAtHead(deer));
    const int coinsBefore = gm.GetCoins();
    const float distance = glm::length(deer->transform().find(kHeadZone)->position() -
                                       eng->findWithTag("WeaponBarrel")->transform().position());
    ASSERT_TRUE(fire());
    EXPECT_EQ(gm.HeadShotsCount, 1);
    EXPECT_EQ(gm.TotalDeerToKillByHeadShot, 1);

    // The bullet camera holds the game clock for 2 s plus distance / 30 s of real time.
    EXPECT_EQ(eng->clock().timeScale(), 0.0f);
    const double realStart = eng->clock().realTime();
    while (eng->clock().timeScale() == 0 && eng->clock().realTime() - realStart < 10) d.frames(1);
    EXPECT_NEAR(eng->clock().realTime() - realStart, 2.0 + distance / 30.0, 0.15);

    d.frames(5);
    EXPECT_EQ(label("LevelInfo1Text"), "1 / 1");
    int endings = 0;
    for (GameObject* o : eng->activeScene().allObjects()) endings += o->name() == "Ending" && o->activeInHierarchy();
    EXPECT_EQ(endings, 1);

    d.seconds(3.2f);
    ASSERT_TRUE(interludeShown());
    ASSERT_TRUE(d.tapNamed("Continue"));
    d.frames(10);
    ASSERT_NE(active("LevelComplete"), nullptr);
    const int base = game::GameManager::Instance().CurrentLevelNumber == 1 ? 275 : 0; // levels.toml
    EXPECT_EQ(gm.GetCoins() - coinsBefore, base + 50);
    EXPECT_EQ(prefs->getInt(game::SavedKeys::LevelUnlock), 2);

    ASSERT_TRUE(d.tapNamed("Next"));
    d.frames(3);
    ASSERT_TRUE(d.tapNamed("Go"));
    d.seconds(2);
    EXPECT_EQ(eng->activeScene().name(), "DemoScene");
    EXPECT_EQ(gm.CurrentLevelNumber, 2);
    // The next level opens on its flight to the stand; a tap brings its briefing.
    EXPECT_NE(active("Cutscene2"), nullptr);
    d.tapScreen();
    EXPECT_NE(active("Objective"), nullptr);
}

TEST_F(HuntRoadTest, ALevelLostOnTimeOpensTheFailurePanelsAndPaysNothing) {
    sim::HuntDriver& d = startLevel(2);
    const int coins = game::GameManager::Instance().GetCoins();
    auto* controller = game::gameHandler::_instancee.get();
    ASSERT_NE(controller, nullptr);
    // Long waits go in quarter-second frames.
    const float limit = controller->Totaltime[2]; // counted down in place
    for (float t = 0; t < limit + 1; t += 0.25f) eng->step(0.25f);
    EXPECT_EQ(label("TimeText"), "00:00");
    EXPECT_NE(active("LevelFail"), nullptr);
    EXPECT_NE(active("LevelFailedGO"), nullptr);
    EXPECT_EQ(game::GameManager::Instance().GetCoins(), coins);

    // Extra bullets return to play, but the clock stands at zero: the failure comes straight back.
    const int allowance = game::GameManager::Instance().TotalBullets;
    game::gameHandler::Added = true;
    d.frames(1);
    EXPECT_EQ(game::GameManager::Instance().TotalBullets, allowance + 5);
    EXPECT_NE(active("LevelFail"), nullptr);
    EXPECT_EQ(label("TimeText"), "00:00");
}

TEST_F(HuntRoadTest, TheAllowanceTakesNPlusOneShotsThenWarns) {
    sim::HuntDriver& d = startLevel(2);
    game::GameManager& gm = game::GameManager::Instance();
    const int allowance = gm.TotalBullets;
    d.drag({0, -400}, 4); // aim at the sky: no hits, no bullet camera
    d.seconds(1.5f);
    for (int shot = 0; shot <= allowance; ++shot) {
        ASSERT_TRUE(fire());
        d.seconds(2.1f); // the fire button is blocked through the reload
    }
    EXPECT_EQ(gm.BulletsCounter, allowance + 1);
    ASSERT_TRUE(fire());
    EXPECT_EQ(gm.BulletsCounter, allowance + 1);
    EXPECT_NE(active("OutOfBullets"), nullptr);
    d.seconds(2.1f);
    EXPECT_EQ(active("OutOfBullets"), nullptr);
}

TEST_F(HuntRoadTest, AHeartShotKillsAPatrolDinosaurAndItsKillCameraFollows) {
    sim::HuntDriver& d = startLevel(2);
    game::GameManager& gm = game::GameManager::Instance();
    d.setZoom(3.5f);
    for (int i = 0; i < 2; ++i) {
        GameObject* raptor = animal(2, i);
        ASSERT_NE(raptor, nullptr);
        ASSERT_TRUE(d.aim(partOf(raptor, "Model/Body/HeartZone"), 2, 20)) << i;
        ASSERT_TRUE(fire());
        while (eng->clock().timeScale() == 0) d.frames(1); // the bullet camera
        d.seconds(0.6f);
        d.seconds(1.6f);
        if (i == 0) d.setZoom(3.5f);
    }
    EXPECT_GE(gm.HeartShotDied + gm.LungShotDied, 1);
    EXPECT_EQ(gm.KillTotal(), 2);
    // 1.8 s after the bullet camera the last kill's camera shows and the rifle rig is put away.
    d.seconds(0.5f);
    GameObject* last = animal(2, 1);
    EXPECT_TRUE(last->child(2)->gameObject().activeSelf());
    EXPECT_EQ(active("Player"), nullptr);
}

TEST_F(HuntRoadTest, TheHerdWalksItsRhythmAndRunnersFleeAfterTheFirstShot) {
    sim::HuntDriver& d = startLevel(4);
    GameObject* runner = animal(4, 0);
    ASSERT_NE(runner, nullptr);
    auto* herd = runner->getComponent<game::Patrol1>();
    ASSERT_NE(herd, nullptr);
    d.seconds(12);
    EXPECT_GT(herd->MoveTime, 10.0f);
    d.drag({0, -400}, 4);
    ASSERT_TRUE(fire()); // a miss into the sky still alerts the herd
    d.seconds(1);
    EXPECT_TRUE(herd->isOnRun);
    GameObject* escape = eng->activeScene().find("Routes/Level4/" + runner->name() + "Escape");
    ASSERT_NE(escape, nullptr);
    const float before = glm::length(runner->transform().position() - escape->transform().position());
    d.seconds(5);
    EXPECT_LT(glm::length(runner->transform().position() - escape->transform().position()), before - 5);
}

TEST_F(HuntRoadTest, ThePredatorsBiteKillsTheHunter) {
    sim::HuntDriver& d = startLevel(5);
    // The hunter holds fire; the rex walks up to the stand. Long waits go in quarter-second frames.
    for (int i = 0; i < 90 * 4 && !active("LevelFail"); ++i) eng->step(0.25f);
    d.frames(2);
    EXPECT_FALSE(audio->startsOf("playerDeath").empty());
    EXPECT_NE(active("LevelFail"), nullptr);
    EXPECT_EQ(label("FailText"), "You Died , Eaten ");
}

TEST_F(HuntRoadTest, ZoomEasesOnTheRealClockAndAShotLeavesTheScopeOff) {
    sim::HuntDriver& d = startLevel(2);
    ASSERT_TRUE(d.setZoom(4));
    GameObject* zoomCam = nullptr;
    for (GameObject* o : eng->activeScene().allObjects())
        if (o->compareTag("ZoomCam")) zoomCam = o;
    ASSERT_NE(zoomCam, nullptr);
    auto* cam = zoomCam->getComponent<Camera>();
    ASSERT_TRUE(cam->enabled());
    eng->clock().setTimeScale(0); // the easing runs on the real clock
    d.seconds(1);
    eng->clock().setTimeScale(1);
    EXPECT_NEAR(cam->fieldOfView(), 60 - 11 * 4, 0.5);

    d.drag({0, -400}, 4);
    d.seconds(1);
    ASSERT_TRUE(fire());
    d.frames(5);
    EXPECT_FALSE(cam->enabled()); // the shot zooms out
    d.seconds(1.5f);
    // The shot put the slider at its rest, no zoom: the reload does not bring back a scope at
    // almost no magnification.
    EXPECT_FALSE(cam->enabled());
}

TEST_F(HuntRoadTest, TheSoundsOfAShot) {
    sim::HuntDriver& d = startLevel(1);
    GameObject* deer = animal(1, 0);
    ASSERT_TRUE(aimAtHead(deer));
    ASSERT_TRUE(fire());
    ASSERT_EQ(audio->startsOf("shot").size(), 1u);
    EXPECT_TRUE(audio->startsOf("headHit").empty()); // waits for the bullet
    while (eng->clock().timeScale() == 0) d.frames(1);
    const double arrived = eng->clock().realTime();
    d.seconds(1.5f);
    ASSERT_EQ(audio->startsOf("headHit").size(), 1u);
    EXPECT_GE(audio->startsOf("headHit")[0].realTime, arrived);
    EXPECT_EQ(audio->startsOf("animalDeath").size(), 1u);
    // The reload starts half a second of game time after the clock runs again.
    d.seconds(1.0f);
    ASSERT_EQ(audio->startsOf("reload").size(), 1u);
    EXPECT_GE(audio->startsOf("reload")[0].realTime, arrived + 0.45);
}

} // namespace
