// The loaders that switch in one step: the timed loader with its made-up read-out, the switch to
// build position 1 after a delay, and the way back to build position 0.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Widgets.h"
#include "game/loading/LoadingFixture.h"
#include "game/loading/LoadingScreen.h"
#include "game/loading/MiniGameIndex.h"
#include "game/loading/SceneSwitch.h"
#include "support/LogCapture.h"

using namespace engine;
using namespace game;
using loading_test::kFrame;

namespace {

// ---- LoadingScreen ---------------------------------------------------------------------------

class LoadingScreenTest : public loading_test::LoadingFixture {
protected:
    // "Splash" (position 0) holds the timed loader with `maxtime`; "mainMenu" follows.
    void registerScenes(float maxtime, std::string target = "mainMenu") {
        // The builder runs when the scene is loaded, after this call has returned, so `maxtime`
        // and `target` are captured by value. The fill of 0 and the text "-" are starting marks:
        // whatever a test reads later in their place was written by the loader.
        addScene("Splash", 1, [this, maxtime, target](Scene& s) {
            GameObject& o = s.createObject("Loading");
            auto& l = o.addComponent<LoadingScreen>();
            l.maxtime = maxtime;
            l.LoadingSceneName = target;
            l.SliderImg =
                s.createObject("Fill", &o.transform()).addComponent<Image>(ImageDesc{.fillAmount = 0});
            l.LoadingText =
                s.createObject("Percent", &o.transform()).addComponent<Label>(LabelDesc{.text = "-"});
            loader = l;
        });
        // With one build step per frame, an asynchronous load of these three steps would need
        // several frames. Coming in at the very next frame therefore proves a direct load.
        addScene("mainMenu", 3);
    }
    Ref<LoadingScreen> loader;
};

TEST_F(LoadingScreenTest, ConstructionValues) {
    LoadingScreen fresh;
    EXPECT_EQ(fresh.LoadingSceneName, "mainMenu");
    EXPECT_FLOAT_EQ(fresh.time, 0.1f);
    EXPECT_FALSE(fresh.isLoaded);
}

TEST_F(LoadingScreenTest, StartsTheGameClockAgainWhenCreated) {
    registerScenes(3);
    eng.clock().setTimeScale(0); // a paused scene loaded the splash
    // `open` loads immediately and no frame is stepped before the check, so the time scale has to
    // be back at 1 as part of creating the loader, not in its first update.
    open("Splash");
    EXPECT_FLOAT_EQ(eng.clock().timeScale(), 1.0f);
}

class LoadingScreenFrameTest : public LoadingScreenTest, public ::testing::WithParamInterface<float> {};

// The loader compares the time it carried into the frame with `maxtime`, and only then either adds
// the frame or issues the load. At 1/128 s, 0.1 + 372/128 = 3.006 is the first value past 3, so
// frame 373 issues.
TEST_P(LoadingScreenFrameTest, LoadsOnceInTheFirstFrameAfterMaxtimeHasPassed) {
    const float frame = GetParam();
    registerScenes(3);
    open("Splash");
    // The loader outlives the switch here, so a second load would show as a second build.
    eng.keepAcrossLoads(loader->gameObject());

    // First frame: 0.1 s already counted plus this frame's time.
    eng.step(frame);
    EXPECT_FLOAT_EQ(loader->SliderImg->fillAmount(), (0.1f + frame) / 3.0f);
    EXPECT_GE(std::stoi(loader->LoadingText->text()), 3);
    EXPECT_EQ(loader->LoadingText->text().substr(loader->LoadingText->text().size() - 2), " %");

    int issuedAtFrame = -1;
    // 2.9 s is 174 frames of 1/60 s, 145 of 0.02 s or 58 of 0.05 s, so float rounding decides
    // whether the boundary frame counts as past 3. The loop therefore checks the loader's own
    // `time` from before the step instead of a fixed frame number. The limit of 1000 frames ends
    // the loop if no load is ever issued.
    for (int f = 2; f < 1000 && issuedAtFrame < 0; ++f) {
        const float before = loader->time;
        eng.step(frame);
        if (loader->isLoaded) {
            issuedAtFrame = f;
            EXPECT_GT(before, 3.0f) << "issued only past maxtime";
            EXPECT_FLOAT_EQ(loader->time, before) << "the issuing frame adds no time";
        } else {
            ASSERT_LE(before, 3.0f) << "frame " << f << ": past maxtime and still not issued";
            EXPECT_FLOAT_EQ(loader->time, before + frame);
            // The last adding frame takes `time` beyond `maxtime`, so the fill and the percentage
            // have to be capped, not merely divided.
            EXPECT_LE(loader->SliderImg->fillAmount(), 1.0f);
            EXPECT_LE(std::stoi(loader->LoadingText->text()), 100);
        }
        EXPECT_EQ(active(), "Splash");
    }
    ASSERT_GT(issuedAtFrame, 0);
    eng.step(frame);
    EXPECT_EQ(active(), "mainMenu") << "a direct load: in at the next frame";
    // The kept loader goes on updating in the new scene with its time still past `maxtime`. Only
    // `isLoaded` stops it from issuing again, which would raise the build count above 1.
    eng.run(200, frame);
    EXPECT_EQ(buildsOf("mainMenu"), 1);
    EXPECT_EQ(active(), "mainMenu");
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, LoadingScreenFrameTest,
                         ::testing::Values(1.0f / 60, 0.02f, 0.05f, kFrame));

TEST_F(LoadingScreenTest, TheLastFrameBeforeTheLoadReadsAFullBarNotMore) {
    registerScenes(1);
    open("Splash");
    struct Expected {
        float fill;
        const char* text;
    };
    // 0.1 s, then 0.25 s a frame: 0.35, 0.6, 0.85, and 1.1 s, which is past the second but drawn full.
    for (const Expected& e : {Expected{0.35f, "35 %"}, Expected{0.6f, "60 %"}, Expected{0.85f, "85 %"},
                              Expected{1.0f, "100 %"}}) {
        eng.step(0.25f);
        EXPECT_NEAR(loader->SliderImg->fillAmount(), e.fill, 1e-5f);
        EXPECT_EQ(loader->LoadingText->text(), e.text);
        EXPECT_FALSE(loader->isLoaded);
    }
    // The fourth step left 1.1 s, so this fifth one issues the load and leaves the read-out alone.
    // The scene itself changes in the sixth.
    eng.step(0.25f);
    EXPECT_TRUE(loader->isLoaded);
    EXPECT_EQ(loader->LoadingText->text(), "100 %");
    eng.step(0.25f);
    EXPECT_EQ(active(), "mainMenu");
}

// The 0.1 s counted from the start is already past 0, so the first update issues the load before
// any read-out is drawn. The label keeps its "-", and nothing is divided by the zero `maxtime`.
TEST_F(LoadingScreenTest, AMaxtimeOfZeroLoadsInTheFirstFrame) {
    registerScenes(0);
    open("Splash");
    eng.step(kFrame);
    EXPECT_TRUE(loader->isLoaded);
    EXPECT_EQ(loader->LoadingText->text(), "-");
    EXPECT_EQ(framesUntil("mainMenu"), 1);
}

TEST_F(LoadingScreenTest, AnUnknownSceneIsLoggedOnceAndTheSceneGoesOn) {
    registerScenes(0.5f, "NoSuchScene");
    open("Splash");
    testing_support::LogCapture log;
    // 0.5 s is passed after 52 frames of 1/128 s, so the load is tried in frame 53 and about 247
    // frames remain in which a retry would log again. `isLoaded` is set by the attempt, even
    // though it failed.
    frames(300);
    EXPECT_TRUE(loader->isLoaded);
    EXPECT_EQ(active(), "Splash");
    EXPECT_EQ(buildsOf("Splash"), 1);
    EXPECT_EQ(log.errorCount(), 1);
    EXPECT_TRUE(log.contains("NoSuchScene"));
}

// ---- SceneSwitch -------------------------------------------------------------------------------

class SceneSwitchTest : public loading_test::LoadingFixture {
protected:
    // "Start" (position 0) holds the switch; "Next" is position 1, "Other" position 2.
    void registerScenes(int delay) {
        addScene("Start", 1, [this, delay](Scene& s) {
            auto& sw = s.createObject("Switch").addComponent<SceneSwitch>();
            sw.time = delay;
            sceneSwitch = sw;
        });
        addScene("Next", 2);
        addScene("Other", 1);
    }
    Ref<SceneSwitch> sceneSwitch;
};

class SceneSwitchDelayTest : public SceneSwitchTest, public ::testing::WithParamInterface<int> {};

TEST_P(SceneSwitchDelayTest, SwitchesToBuildPositionOneAfterItsDelay) {
    const int delay = GetParam();
    registerScenes(delay);
    open("Start");
    frames(1); // start runs and schedules "Switch"
    const double started = eng.clock().time();
    // A delay of 0 leaves nothing pending once the first frame has run; a longer one must still be
    // waiting under the name "Switch".
    EXPECT_EQ(sceneSwitch->isInvoking("Switch"), delay > 0);

    double lastFrameInStart = started;
    // The clock is read before each step, so when the loop ends `lastFrameInStart` is the time of
    // the frame in which the switch ran, not of the one that brought the scene in. For a delay of
    // 1 that is 128 frames after `started`, exactly 1.0 s. The extra second bounds the loop if no
    // switch happens.
    while (active() == "Start" && eng.clock().time() - started < delay + 1.0) {
        lastFrameInStart = eng.clock().time();
        frames(1);
    }
    ASSERT_EQ(active(), "Next");
    EXPECT_EQ(eng.activeScene().buildIndex(), 1);
    // "Switch" ran in the first frame at or after the delay; the scene came in at the next one.
    EXPECT_GE(lastFrameInStart - started, delay);
    EXPECT_LT(lastFrameInStart - started, delay + kFrame);
    EXPECT_EQ(buildsOf("Next"), 1);
    EXPECT_EQ(buildsOf("Other"), 0);
}

INSTANTIATE_TEST_SUITE_P(Delays, SceneSwitchDelayTest, ::testing::Values(0, 1, 3));

TEST_F(SceneSwitchTest, TheDelayRunsOnTheGameClock) {
    registerScenes(1);
    open("Start");
    frames(1);
    eng.clock().setTimeScale(0);
    // 400 frames are 3.125 s of real frame time, well over the 1 s delay, yet no game time passes.
    // Afterwards 128 frames complete the delay and one more brings the scene in, which fits the
    // limit of 130.
    frames(400);
    EXPECT_EQ(active(), "Start");
    eng.clock().setTimeScale(1);
    EXPECT_GT(framesUntil("Next", 130), 0);
}

TEST_F(SceneSwitchTest, SwitchIsReachableByName) {
    // A delay of 100 s keeps the scheduled call out of reach, so the switch seen here can only
    // come from the call by name.
    registerScenes(100);
    open("Start");
    frames(1);
    ASSERT_TRUE(sceneSwitch->call("Switch"));
    EXPECT_EQ(framesUntil("Next"), 1);
}

// A lone engine is used so that position 0 is the only one registered. The switch keeps its
// default delay, which has to run out within these ten frames for the error to appear.
TEST(SceneSwitchAloneTest, WithNothingAtPositionOneItIsLoggedAndTheSceneGoesOn) {
    Engine eng;
    eng.registerScene("Only",
                      [](SceneBuild& b) { b.scene().createObject("Switch").addComponent<SceneSwitch>(); });
    ASSERT_TRUE(eng.loadScene("Only", true));
    testing_support::LogCapture log;
    eng.run(10, kFrame);
    EXPECT_EQ(log.errorCount(), 1);
    EXPECT_TRUE(log.contains("build positions"));
    EXPECT_EQ(eng.activeScene().name(), "Only");
}

// ---- MiniGameIndex ---------------------------------------------------------------------------

class MiniGameIndexTest : public loading_test::LoadingFixture,
                          public ::testing::WithParamInterface<const char*> {
protected:
    // Registration order gives the build positions: "Start" 0, "Next" 1, "MiniGame" 2. Both later
    // scenes store their component in `back`, which works because each test opens just one of
    // them.
    MiniGameIndexTest() {
        addScene("Start", 1);
        for (const char* name : {"Next", "MiniGame"})
            addScene(name, 2,
                     [this](Scene& s) { back = s.createObject("Back").addComponent<MiniGameIndex>(); });
    }
    Ref<MiniGameIndex> back;
};

// From "MiniGame" at position 2, going one position back would give "Next", so the two parameters
// together show that the target is fixed at 0. `back` turns empty because its scene is gone.
TEST_P(MiniGameIndexTest, LoadSceneGoesBackToBuildPositionZero) {
    open(GetParam());
    frames(1);
    ASSERT_TRUE(back->call("LoadScene"));
    EXPECT_EQ(framesUntil("Start"), 1) << "a direct load: in at the next frame";
    EXPECT_EQ(eng.activeScene().buildIndex(), 0);
    EXPECT_FALSE(back);
}

INSTANTIATE_TEST_SUITE_P(FromScenes, MiniGameIndexTest, ::testing::Values("Next", "MiniGame"));

} // namespace
