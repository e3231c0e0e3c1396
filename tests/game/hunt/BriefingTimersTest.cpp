// The briefing timers of a hunt scene: the plain countdown, the preview of level 1 and the
// preview of levels 5 to 9 with its own countdown and progress line.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "engine/services/RecordingServices.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "game/hunt/Countdown.h"
#include "game/hunt/LevelPreVIew.h"
#include "game/hunt/LevelPreviewM2.h"
#include "game/hunt/LevelsOnOffMAnager.h"
#include "game/hunt/TimerHandling.h"
#include "game/hunt/gameHandler.h"
#include "game/state/GameManager.h"
#include "game/state/GameReset.h"
#include "game/state/SavedKeys.h"
#include "support/ShippedCatalogue.h"

using namespace engine;
using namespace game;

namespace {

// Runs the hunt timers in an engine with recording fakes, one fixed frame at a time, and checks
// what they show, hide and report. The base fixture owns the engine and supplies a controller; the
// later fixtures build a preview scene on top of it. A typical scene test sets the level number,
// builds its objects, steps the engine, then reads labels, active flags and recorded failure
// events. GameManager is shared by the whole process, so its state is reset on both sides of a
// test. A frame is 1/64 s, which a float holds exactly, so summed frame times do not drift.
constexpr float kFrame = 1.0f / 64.0f;

class BriefingTimersTest : public ::testing::Test {
protected:
    // Process-wide state is cleared first, so that leftovers of an earlier test cannot reach this
    // one. The recording fakes go in before a scene object exists and so catch the events of the
    // level start too.
    void SetUp() override {
        resetProcess();
        testing_support::installShippedCatalogue(); // the controller's targets
        // Without this flag the controller takes the hunt for the very first one and forces level
        // 1, whatever level the test asked for.
        prefs->setInt(SavedKeys::FirstTime, 1);
        rec = std::make_unique<RecordingServices>(eng.subsystem<Services>().installRecordingFakes());
    }
    void TearDown() override { resetProcess(); }

    Ref<GameObject> object(std::string name, bool active = true) {
        GameObject& o = eng.activeScene().createObject(std::move(name));
        o.setActive(active);
        return o;
    }
    // The level controller on "Scripts", waiting on its objective panel, with its failure panels.
    gameHandler& controller(int level) {
        // The level number is in place before the controller starts. The tables hold 61 entries so
        // that levels 0 to 60 index them directly, and 500 s is far longer than a test here runs,
        // so the controller's own time cannot cause the failures counted.
        GameManager::Instance().CurrentLevelNumber = level;
        GameObject& scripts = eng.activeScene().createObject("Scripts");
        gameHandler& h = scripts.addComponent<gameHandler>();
        h.Totaltime.assign(61, 500);
        h.Bullets.assign(61, 5);
        h.GameWinCoins.assign(61, 100);
        h.LevelFail = object("LevelFail", false);
        h.LevelFailedGO = object("LevelFailedGO", false);
        return h;
    }
    // Adds each comparison as 0 or 1, so a failure raised twice reads as 2 and breaks the
    // once-only checks.
    int failures() const {
        int n = 0;
        for (const AnalyticsEvent& e : rec->analytics.events()) n += e.group == "F_L_";
        return n;
    }
    // Rounds to whole frames: 59.6 s becomes 3814 frames, or 59.59 s. A check close to a limit has
    // to allow for up to half a frame of difference.
    void seconds(float s) { eng.run(static_cast<int>(std::lround(s / kFrame)), kFrame); }

    std::unique_ptr<PrefStore> prefs = makeMemoryPrefStore();
    // The engine is given a raw pointer to the store, so the store has to be declared above it:
    // built first and destroyed last.
    Engine eng{EngineDesc{.randomSeed = 7, .prefs = prefs.get()}};
    std::unique_ptr<RecordingServices> rec;
};

TEST(Countdown, ReadsMinutesAndSecondsZeroPadded) {
    EXPECT_EQ(countdownText(2, 5), "02:05");
    EXPECT_EQ(countdownText(0, 0), "00:00");
    EXPECT_EQ(countdownText(12, 59), "12:59");
}

// From 61.5 s the first frame leaves 61.48, read as 01:01, and 128 more leave 59.48, read as
// 00:59: fractions are cut, not rounded. The next 3814 frames overshoot zero by about 0.1 s, yet
// the text stops at 00:00.
TEST_F(BriefingTimersTest, APlainCountdownReadsAsItFallsAndFailsTheLevelOnceAtZero) {
    gameHandler& h = controller(3);
    auto& timer = h.gameObject().addComponent<TimerHandling>();
    timer.m_text = object("Clock")->addComponent<Label>();
    timer.Totalime = 61.5f;
    eng.step(kFrame);
    EXPECT_EQ(timer.m_text->text(), "01:01");
    seconds(2);
    EXPECT_EQ(timer.m_text->text(), "00:59");
    EXPECT_EQ(timer.Minutes, 0);
    EXPECT_EQ(timer.Seconds, 59);
    seconds(59.6f);
    EXPECT_EQ(timer.m_text->text(), "00:00");
    EXPECT_TRUE(timer.expired());
    EXPECT_TRUE(h.LevelFail->activeSelf());
    seconds(3); // the time stays out: the failure is not raised again
    EXPECT_EQ(failures(), 1);
    EXPECT_EQ(timer.m_text->text(), "00:00");
}

// Totalime is left as constructed. A single frame must both write the text and raise the failure.
TEST_F(BriefingTimersTest, ACountdownOfZeroFailsTheLevelOnItsFirstFrame) {
    gameHandler& h = controller(3);
    auto& timer = h.gameObject().addComponent<TimerHandling>();
    timer.m_text = object("Clock")->addComponent<Label>();
    eng.step(kFrame);
    EXPECT_EQ(timer.m_text->text(), "00:00");
    EXPECT_TRUE(h.LevelFail->activeSelf());
    EXPECT_EQ(failures(), 1);
}

// The win is set while the countdown is already running. The timer still runs out, but isComleted
// keeps the failure panel hidden and no event is sent.
TEST_F(BriefingTimersTest, AWonLevelIsNotFailedByALateCountdown) {
    gameHandler& h = controller(3);
    auto& timer = h.gameObject().addComponent<TimerHandling>();
    timer.Totalime = 1;
    eng.step(kFrame);
    h.isComleted = true;
    seconds(2);
    EXPECT_TRUE(timer.expired());
    EXPECT_FALSE(h.LevelFail->activeSelf());
    EXPECT_EQ(failures(), 0);
}

TEST_F(BriefingTimersTest, ThePlainCountdownNeedsTheControllerOnItsObject) {
    GameObject& alone = eng.activeScene().createObject("Clock");
    auto& timer = alone.addComponent<TimerHandling>();
    ReferenceCheck check;
    timer.checkReferences(check);
    // Has to stop the test on a wrong count, because the next line indexes the first entry.
    ASSERT_EQ(check.problems().size(), 1u);
    EXPECT_NE(check.problems()[0].find("gameHandler"), std::string::npos);
    eng.run(3, kFrame); // at zero with no controller: logged, nothing breaks
    EXPECT_TRUE(timer.expired());
}

// ---- the preview of level 1 ------------------------------------------------------------------

class LevelPreviewTest : public BriefingTimersTest {
protected:
    LevelPreVIew& preview(int level, float seconds) {
        GameManager::Instance().CurrentLevelNumber = level;
        // The batch holds the component back until its fields are filled. The tests read the
        // switched objects straight after this method returns, without stepping a frame, so the
        // preview must have done its first work by endBatch. The lists mix shown and hidden
        // objects so that a switch in either direction is visible.
        eng.beginBatch();
        GameObject& o = eng.activeScene().createObject("Preview");
        auto& p = o.addComponent<LevelPreVIew>();
        p.Totalime = seconds;
        p.levelPreviewEnv = {object("Env0", false), object("Env1")};
        p.OtherObjects = {object("Animals"), object("Briefing", false)};
        eng.endBatch();
        return p;
    }
};

// In frames, 5 s is 320. The first 3 s give 192 and 1.9 s gives 122, so 314 have counted and the
// preview still shows; 13 more reach 327 and end it. The 640 frames run at time scale 0 add
// nothing.
TEST_F(LevelPreviewTest, LevelOneShowsItsPreviewForItsTimeAndAPausedClockHoldsIt) {
    LevelPreVIew& p = preview(1, 5);
    EXPECT_TRUE(p.levelPreviewEnv[0]->activeSelf());
    EXPECT_FALSE(p.levelPreviewEnv[1]->activeSelf());
    EXPECT_FALSE(p.OtherObjects[0]->activeSelf());
    EXPECT_FALSE(p.OtherObjects[1]->activeSelf());
    seconds(3);
    eng.clock().setTimeScale(0);
    seconds(10);
    EXPECT_FALSE(p.isComleted); // paused: still showing
    eng.clock().setTimeScale(1);
    seconds(1.9f);
    EXPECT_FALSE(p.isComleted);
    seconds(0.2f);
    EXPECT_TRUE(p.isComleted);
    EXPECT_FALSE(p.levelPreviewEnv[0]->activeSelf());
    EXPECT_TRUE(p.OtherObjects[0]->activeSelf());
    EXPECT_TRUE(p.OtherObjects[1]->activeSelf());
}

TEST_F(LevelPreviewTest, AnyOtherLevelShowsItsObjectsAtOnceWithoutAPreview) {
    LevelPreVIew& p = preview(2, 5);
    EXPECT_TRUE(p.OtherObjects[0]->activeSelf());
    EXPECT_TRUE(p.OtherObjects[1]->activeSelf());
    EXPECT_TRUE(p.levelPreviewEnv[1]->activeSelf()); // left as the scene had it
    // One second past the 5 s given: isComleted would be true by now if the preview's timer had
    // been started.
    seconds(6);
    EXPECT_FALSE(p.isComleted);
    EXPECT_FALSE(p.levelPreviewEnv[0]->activeSelf());
}

// ---- the preview of levels 5 to 9 -------------------------------------------------------------

class SeriesPreviewTest : public BriefingTimersTest {
protected:
    // The scene's own level set-up first (it activates the level's group), then the preview.
    LevelPreviewM2& series(int level, float countdown = 300) {
        // The controller and the level set-up are added before the preview so that they also start
        // before it. The preview then has the last word on which objects are shown.
        gameHandler& h = controller(level);
        auto& groups = h.gameObject().addComponent<LevelsOnOffMAnager>();
        groups.Levels.assign(61, {});
        GameObject& o = eng.activeScene().createObject("SeriesPreview");
        auto& p = o.addComponent<LevelPreviewM2>();
        for (int i = 0; i < 5; ++i) {
            p.levelPreviewEnv.push_back(object("Env" + std::to_string(i)));
            p.LevelGame.push_back(object("Group" + std::to_string(i + 5), false));
            // Both lists refer to the same object: LevelGame[3] is also Levels[8]. The level
            // set-up shows it for level 8 and the preview must hide it again until the preview
            // time is over.
            groups.Levels[static_cast<size_t>(i + 5)] = p.LevelGame.back();
        }
        p.OtherObjects = {object("Briefing")};
        p.m_text = object("Clock")->addComponent<Label>();
        p.LevelInfoText = object("Track")->addComponent<Label>();
        p.Totalime = countdown;
        return p;
    }
};

// The index is the level less 5, so level 8 uses entry 3 of both lists. DeerDied starts at 3 to
// prove that the start clears it.
TEST_F(SeriesPreviewTest, LevelEightShowsPreviewThreeThenPlayGroupThree) {
    LevelPreviewM2& p = series(8);
    GameManager& gm = GameManager::Instance();
    gm.DeerDied = 3;
    eng.step(kFrame); // start: the controller, its level set-up, then the preview
    EXPECT_EQ(p.levelnumber, 3);
    EXPECT_EQ(gm.DeerDied, 0);
    EXPECT_EQ(gm.TotalDeerToKill, 3); // written 4 at start, then the controller's table: 3
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(p.levelPreviewEnv[static_cast<size_t>(i)]->activeSelf(), i == 3) << i;
        EXPECT_FALSE(p.LevelGame[static_cast<size_t>(i)]->activeSelf()) << i;
    }
    EXPECT_FALSE(p.OtherObjects[0]->activeSelf());
    EXPECT_EQ(p.LevelInfoText->text(), "3 / 0");
    // This comes to 631 frames, about 9.86 s after the first step and just short of the end; the
    // four frames that follow pass 9.9 s.
    seconds(9.9f - 3 * kFrame); // 9.9 s of game time: the clock starts at 0.1 and ends at 10
    EXPECT_FALSE(p.isComleted);
    seconds(4 * kFrame);
    EXPECT_TRUE(p.isComleted);
    EXPECT_FALSE(p.levelPreviewEnv[3]->activeSelf());
    EXPECT_TRUE(p.LevelGame[3]->activeSelf());
    EXPECT_FALSE(p.LevelGame[2]->activeSelf());
    EXPECT_TRUE(p.OtherObjects[0]->activeSelf());
    gm.DeerDied = 1;
    // Would make the line read 2 if head shots were added to the kills.
    gm.HeadShotsCount = 1;
    eng.step(kFrame);
    EXPECT_EQ(p.LevelInfoText->text(), "3 / 1"); // the target first, then the deer kills only
}

TEST_F(SeriesPreviewTest, TheSeriesTargetsAreWrittenForLevelsFiveToNineOnly) {
    const std::pair<int, int> cases[] = {{5, 2}, {6, 1}, {7, 2}, {8, 4}, {9, 6}, {4, 0}, {10, 0}, {0, 0}};
    for (auto [level, target] : cases) EXPECT_EQ(LevelPreviewM2::SeriesTarget(level), target) << level;
}

// The 1 s countdown runs out while the 10 s preview is still showing, so the two clocks run side
// by side. The further 2 s prove that staying at zero raises no second failure.
TEST_F(SeriesPreviewTest, ItsCountdownFailsTheLevelOnceThroughScripts) {
    LevelPreviewM2& p = series(6, 1.0f);
    eng.step(kFrame);
    seconds(1.1f);
    EXPECT_EQ(p.m_text->text(), "00:00");
    gameHandler* h = eng.find("Scripts")->getComponent<gameHandler>();
    EXPECT_TRUE(h->LevelFail->activeSelf());
    seconds(2);
    EXPECT_EQ(failures(), 1);
}

// Level 3 would give index -2 and level 12 index 7, while the lists have five entries.
class OutsideSeriesTest : public SeriesPreviewTest, public ::testing::WithParamInterface<int> {};

TEST_P(OutsideSeriesTest, ALevelOutsideTheSeriesKeepsItsObjectsAndRunsNoCountdown) {
    LevelPreviewM2& p = series(GetParam(), 0.5f);
    eng.step(kFrame);
    EXPECT_FALSE(p.runsThisLevel());
    EXPECT_TRUE(p.OtherObjects[0]->activeSelf());
    for (const auto& env : p.levelPreviewEnv) EXPECT_TRUE(env->activeSelf()); // untouched
    // Four times the 0.5 s countdown: had it been running, there would be a failure event and a
    // text on the clock label.
    seconds(2);
    EXPECT_EQ(failures(), 0);
    EXPECT_EQ(p.m_text->text(), "");
}

// Below the series (its index would be negative) and past the end of its arrays.
INSTANTIATE_TEST_SUITE_P(Levels, OutsideSeriesTest, ::testing::Values(3, 12));

} // namespace
