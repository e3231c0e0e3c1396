// What comes before and around the hunts, played through input with a fixed frame time: level 1
// from the menu with its preview and typed briefing, the tutorial from a fresh store, the
// preview of level 8, the snow's plain countdown, and the "How to hunt" slide show.
#include "HuntFixture.h"

#include "engine/input/Input.h"
#include "engine/input/KeyCodes.h"
#include "game/hunt/Countdown.h"
#include "game/hunt/TimerHandling.h"
#include "game/hunt/gameHandler.h"
#include "game/story/SlideManager.h"
#include "game/story/TUTORIALCONTROLLER.h"

using namespace engine;

namespace {

class StoryRoadTest : public e2e::HuntFixture {
protected:
    // A fresh store; returningPlayer() below makes it one of a player who has hunted.
    StoryRoadTest() : HuntFixture({.folder = "ws-story", .randomSeed = 9, .huntedBefore = false}) {}

    // A player who has hunted before: no privacy or name panel on the way.
    void returningPlayer(int unlocked) {
        prefs->setInt(game::SavedKeys::FirstTime, 1);
        prefs->setInt(game::SavedKeys::Privacy, 1);
        prefs->setInt(game::SavedKeys::LevelUnlock, unlocked);
    }
    std::string text(std::string_view name) {
        GameObject* o = named(name);
        auto* l = o ? o->getComponent<Label>() : nullptr;
        return l ? l->text() : "<none>";
    }
    bool waitForScene(std::string_view name) { return HuntFixture::waitForScene(name, 20); }
    void openHunt(const char* scene, int level) {
        game::GameManager::Instance().CurrentLevelNumber = level;
        ASSERT_TRUE(eng->loadScene(scene, true));
        driver->frames(1);
    }
    int fails() const {
        int n = 0;
        for (const AnalyticsEvent& e : services->analytics.events()) n += e.group == "F_L_";
        return n;
    }
};

TEST_F(StoryRoadTest, LevelOneFromTheMenuPreviewsThenBriefsThenHunts) {
    returningPlayer(1);
    ASSERT_TRUE(openMenu(2));
    ASSERT_TRUE(driver->tapNamed("Play"));
    // The level selection types the newest level's description.
    EXPECT_EQ(text("DescriptionText"), "D");
    driver->seconds(0.5f);
    EXPECT_GT(text("DescriptionText").size(), 4u);
    EXPECT_EQ(text("DescriptionText").substr(0, 4), "Dawn");
    ASSERT_TRUE(driver->tap(*active("Level1")));
    ASSERT_TRUE(driver->tapNamed("PlayButton"));
    ASSERT_TRUE(waitForScene("DemoScene"));
    driver->frames(1);
    game::GameManager& gm = game::GameManager::Instance();
    ASSERT_EQ(gm.CurrentLevelNumber, 1);

    // The preview: its environment shows, the level's animals and the briefing wait.
    Transform* deerAt = named("Levels")->transform().find("Level1")->child(0);
    ASSERT_NE(deerAt, nullptr);
    GameObject* deer = &deerAt->gameObject();
    EXPECT_NE(active("PreviewEnv1"), nullptr);
    EXPECT_FALSE(deer->activeInHierarchy());
    EXPECT_EQ(active("Objective"), nullptr);
    EXPECT_EQ(active("Cutscene1"), nullptr);
    driver->tapScreen(); // a preview is not skipped by a tap
    driver->seconds(4.8f);
    EXPECT_NE(active("PreviewEnv1"), nullptr);
    driver->seconds(0.3f);
    EXPECT_EQ(active("PreviewEnv1"), nullptr);
    EXPECT_TRUE(deer->activeInHierarchy());

    // The flight to the stand, skipped by a tap, then the briefing types at 0.2 s a letter.
    ASSERT_NE(active("Cutscene1"), nullptr);
    driver->frames(30);
    EXPECT_EQ(active("Objective"), nullptr); // still flying
    const std::string objective = "A lone deer grazes in the meadow ahead.";
    // Over the flight the mission caption types the same objective from its first letter.
    auto captionText = [&] {
        GameObject* o = active("FlightObjective"); // the caption of this level's flight
        auto* l = o ? o->getComponent<Label>() : nullptr;
        return l ? l->text() : std::string("<none>");
    };
    const std::string caption = captionText();
    EXPECT_GE(caption.size(), 2u);
    EXPECT_LT(caption.size(), 8u);
    EXPECT_EQ(caption, objective.substr(0, caption.size()));
    driver->frames(30);
    EXPECT_GT(captionText().size(), caption.size());
    auto& input = eng->subsystem<Input>();
    input.pushTouchDown(77, {640, 300});
    driver->frames(1);
    EXPECT_EQ(active("Cutscene1"), nullptr);
    ASSERT_NE(active("Objective"), nullptr);
    input.pushTouchUp(77, {640, 300});
    driver->frames(1);
    EXPECT_EQ(text("BriefingObjective"), "A"); // the first letter at once
    driver->seconds(0.2f * 5 + 0.05f);
    EXPECT_EQ(text("BriefingObjective"), objective.substr(0, 6));
    EXPECT_EQ(text("BriefingReward"), "");
    driver->seconds(1.0f);
    EXPECT_EQ(text("BriefingReward").substr(0, 1), "R"); // 2 s after the objective began
    // A click a letter from the briefing's own source, each at a pitch of its own within range.
    int clicks = 0;
    float low = 2, high = 0;
    for (const char* clip : {"keyClick1", "keyClick2"})
        for (const VoiceEvent& e : audio->startsOf(clip)) {
            EXPECT_GE(e.state.pitch, 0.95f);
            EXPECT_LE(e.state.pitch, 1.05f);
            if (e.source != "Briefing") continue; // the level selection's description clicked too
            ++clicks;
            low = std::min(low, e.state.pitch);
            high = std::max(high, e.state.pitch);
        }
    EXPECT_GE(clicks, 12);
    EXPECT_GT(high - low, 0.01f);

    // Play closes the briefing and the hunt runs.
    ASSERT_TRUE(driver->tapNamed("PlayButton"));
    EXPECT_EQ(active("Objective"), nullptr);
    EXPECT_NE(active("PlayScreen"), nullptr);
    EXPECT_TRUE(game::gameHandler::ObjDone);
    const std::string clock = text("TimeText");
    driver->seconds(2);
    EXPECT_NE(text("TimeText"), clock);
    sim::HuntBot bot(*driver);
    EXPECT_TRUE(bot.play().won);
}

TEST_F(StoryRoadTest, TheKillCameraOpensWithAFlash) {
    returningPlayer(2);
    openHunt("DemoScene", 2);
    ASSERT_TRUE(driver->enterHunt());
    driver->setZoom(3.5f);
    Transform* group = named("Levels")->transform().find("Level2");
    for (int i = 0; i < 2; ++i) {
        Ref<GameObject> raptor(group->child(i)->gameObject());
        auto heart = [raptor]() -> std::optional<Vec3> {
            Transform* t = raptor ? raptor->transform().find("Model/Body/HeartZone") : nullptr;
            return t ? std::optional<Vec3>(t->position()) : std::nullopt;
        };
        ASSERT_TRUE(driver->aim(heart, 2, 20)) << i;
        ASSERT_TRUE(driver->tapNamed("FireButton"));
        while (eng->clock().timeScale() == 0) driver->frames(1); // the bullet camera
        if (i == 0) {
            driver->seconds(2.2f);
            driver->setZoom(3.5f);
        }
    }
    ASSERT_EQ(game::GameManager::Instance().KillTotal(), 2);
    // The frame the last kill's camera comes on, the flash shows; a moment later it has gone.
    GameObject& killCam = group->child(1)->find("KillCam")->gameObject();
    for (int i = 0; i < 300 && !killCam.activeSelf(); ++i) {
        EXPECT_EQ(active("KillFlash"), nullptr);
        driver->frames(1);
    }
    ASSERT_TRUE(killCam.activeSelf());
    EXPECT_NE(active("KillFlash"), nullptr);
    driver->seconds(0.7f);
    EXPECT_EQ(active("KillFlash"), nullptr);
}

TEST_F(StoryRoadTest, TheTutorialFromAFreshStoreLeadsThroughThreeTapsToTheFirstKill) {
    openHunt("DemoScene", 0); // the level selection's tutorial button, on a store that has seen nothing
    game::GameManager& gm = game::GameManager::Instance();
    EXPECT_EQ(gm.CurrentLevelNumber, 0); // the tutorial is a first hunt of its own
    driver->tapScreen();                  // skips the flight; the tutorial needs no briefing
    driver->frames(3);
    ASSERT_NE(active("PlayScreen"), nullptr);
    auto* tutorial = named("Tutorial")->getComponent<game::TUTORIALCONTROLLER>();
    ASSERT_NE(tutorial, nullptr);
    for (const char* hidden : {"FireButton", "PauseButton", "TimeText", "Gold"}) EXPECT_EQ(active(hidden), nullptr) << hidden;
    EXPECT_NE(active("ZoomSlider"), nullptr);
    EXPECT_NE(active("TapToAim"), nullptr);

    driver->tapScreen(); // 1: aim
    EXPECT_EQ(tutorial->Flag, 1);
    EXPECT_EQ(active("TapToAim"), nullptr);
    EXPECT_NE(active("ZoomPrompt"), nullptr);
    EXPECT_EQ(active("FireButton"), nullptr);

    ASSERT_TRUE(driver->setZoom(1.0f)); // 2: a touch of the zoom
    EXPECT_EQ(tutorial->Flag, 2);
    EXPECT_EQ(active("ZoomPrompt"), nullptr);
    EXPECT_NE(active("FirePrompt"), nullptr);
    EXPECT_NE(active("FireButton"), nullptr);
    EXPECT_EQ(active("PauseButton"), nullptr);

    driver->tapScreen(); // 3: the fire prompt goes and the regular controls come back
    EXPECT_EQ(tutorial->Flag, 3);
    EXPECT_EQ(active("FirePrompt"), nullptr);
    for (const char* shown : {"FireButton", "PauseButton", "TimeText", "Gold", "ZoomSlider"})
        EXPECT_NE(active(shown), nullptr) << shown;

    sim::HuntBot bot(*driver);
    const sim::LevelRun run = bot.play();
    EXPECT_TRUE(run.won) << run.note;
    EXPECT_GE(gm.KillTotal(), 1);
    EXPECT_NE(active("TutorialDone"), nullptr);
    EXPECT_EQ(prefs->getInt(game::SavedKeys::FirstTime), 1);
}

TEST_F(StoryRoadTest, LevelEightShowsPreviewThreeThenPlayGroupThree) {
    returningPlayer(8);
    openHunt("DemoScene", 8);
    GameObject* group = &named("Levels")->transform().find("Level8")->gameObject();
    ASSERT_NE(group, nullptr);
    EXPECT_NE(active("PreviewEnv8"), nullptr); // the series' preview 3
    EXPECT_EQ(active("PreviewEnv7"), nullptr);
    EXPECT_FALSE(group->activeSelf());
    EXPECT_EQ(game::GameManager::Instance().TotalDeerToKill, 3); // the controller's table prevails over 4
    EXPECT_EQ(active("Cutscene8"), nullptr);
    driver->seconds(9.9f - 0.2f);
    EXPECT_FALSE(group->activeSelf());
    driver->seconds(0.4f);
    EXPECT_TRUE(group->activeSelf()); // play group 3
    EXPECT_EQ(active("PreviewEnv8"), nullptr);
    EXPECT_NE(active("Cutscene8"), nullptr);
    ASSERT_TRUE(driver->enterHunt());
    EXPECT_NE(active("SeriesHud"), nullptr);
    EXPECT_EQ(text("TrackLine"), "3 / 0");
    const std::string clock = text("DaylightClock");
    ASSERT_EQ(clock.size(), 5u);
    EXPECT_EQ(clock[2], ':');
}

TEST_F(StoryRoadTest, TheSnowsPlainCountdownReadsMinutesAndSecondsAndFailsTheLevelOnce) {
    returningPlayer(21);
    openHunt("DemoScene 1", 21);
    ASSERT_TRUE(driver->enterHunt());
    auto* clock = eng->find("Scripts")->getComponent<game::TimerHandling>();
    ASSERT_NE(clock, nullptr);
    driver->frames(1);
    EXPECT_EQ(text("WhiteoutClock"), game::countdownText(clock->Minutes, clock->Seconds));
    EXPECT_GT(clock->Minutes, 2); // the level's time and the storm's margin
    clock->Totalime = 61.5f;      // the storm comes early
    driver->frames(1);
    EXPECT_EQ(text("WhiteoutClock"), "01:01");
    driver->seconds(2);
    EXPECT_EQ(text("WhiteoutClock"), "00:59");
    clock->Totalime = 0.5f;
    driver->seconds(0.6f);
    EXPECT_EQ(text("WhiteoutClock"), "00:00");
    EXPECT_NE(active("LevelFail"), nullptr);
    driver->seconds(2);
    EXPECT_EQ(fails(), 1);
}

TEST_F(StoryRoadTest, HowToHuntStepsOnItsTimerAndKeysAndEscapeQuits) {
    returningPlayer(3);
    ASSERT_TRUE(openMenu(2));
    ASSERT_TRUE(driver->tapNamed("HowToHunt"));
    GameObject* panelObject = active("HowToHuntPanel");
    ASSERT_NE(panelObject, nullptr);
    auto* show = panelObject->getComponent<game::SlideManager>();
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->_currentSlide, 0); // the title card comes up at once
    driver->seconds(1.6f);
    EXPECT_NE(active("Slide0"), nullptr);
    // The timer steps: slide 1 after its step time.
    driver->seconds(show->TimeNext - 1.6f - 0.1f);
    EXPECT_EQ(show->_currentSlide, 0);
    driver->seconds(0.3f);
    EXPECT_EQ(show->_currentSlide, 1);
    driver->seconds(1.6f);
    EXPECT_NE(active("Slide1"), nullptr);
    // Right Arrow steps on, Left Arrow steps back.
    auto& input = eng->subsystem<Input>();
    input.pushKey(keyFromCode(275), true);
    driver->frames(1);
    input.pushKey(keyFromCode(275), false);
    EXPECT_EQ(show->_currentSlide, 2);
    driver->seconds(1.6f);
    input.pushKey(keyFromCode(276), true);
    driver->frames(1);
    input.pushKey(keyFromCode(276), false);
    EXPECT_EQ(show->_currentSlide, 1);
    driver->seconds(1.6f);
    EXPECT_NE(active("Slide1"), nullptr);
    EXPECT_EQ(active("Slide2"), nullptr);
    // Back to the menu, and in again: the show goes on where it was.
    ASSERT_TRUE(driver->tapNamed("HowToHuntBack"));
    EXPECT_EQ(active("HowToHuntPanel"), nullptr);
    EXPECT_NE(active("MainMenuPanle"), nullptr);
    ASSERT_TRUE(driver->tapNamed("HowToHunt"));
    EXPECT_EQ(show->_currentSlide, 1);
    // Escape quits, through the quit service.
    EXPECT_EQ(services->quit.requestCount(), 0);
    input.pushKey(Key::Escape, true);
    driver->frames(1);
    EXPECT_GE(services->quit.requestCount(), 1);
}

} // namespace
