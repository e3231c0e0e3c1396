// The standard loader: its read-out (nearest percent with a space, halves to even), the scene
// coming in as soon as it is built, the loading images' rhythm, an unknown scene, and `Load`,
// which sends the start scene on to the menu through it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/Widgets.h"
#include "game/loading/Load.h"
#include "game/loading/LoadProgress.h"
#include "game/loading/LoadingFixture.h"
#include "game/loading/LoadingManager.h"
#include "support/LogCapture.h"

using namespace engine;
using namespace game;
using loading_test::kFrame;

namespace {

// ---- the read-outs as numbers --------------------------------------------------------------------

TEST(LoadProgressTest, ProgressOverNinetyPercentClampedToOne) {
    struct Case {
        float progress, fraction;
    };
    for (const Case& c : {Case{0, 0}, Case{0.45f, 0.5f}, Case{0.225f, 0.25f}, Case{0.9f, 1}, Case{0.95f, 1},
                          Case{1, 1}, Case{-0.1f, 0}}) {
        EXPECT_FLOAT_EQ(loadFraction(c.progress), c.fraction) << c.progress;
        EXPECT_FLOAT_EQ(LoadingManager::displayedProgress(c.progress), c.fraction) << c.progress;
    }
}

TEST(LoadProgressTest, RoundedReadOutGoesToTheNearestPercentWithHalvesToEven) {
    struct Case {
        float fraction;
        const char* text;
    };
    for (const Case& c : {Case{0, "0 %"}, Case{0.5f, "50 %"}, Case{1, "100 %"}, Case{0.125f, "12 %"},
                          Case{0.375f, "38 %"}, Case{0.625f, "62 %"}, Case{0.994f, "99 %"},
                          Case{0.996f, "100 %"}, Case{0.0349f, "3 %"}, Case{0.036f, "4 %"}})
        EXPECT_EQ(roundedPercentText(c.fraction), c.text) << c.fraction;
}

TEST(LoadProgressTest, FlooredReadOutRoundsDownWithoutASpace) {
    struct Case {
        float fraction;
        const char* text;
    };
    for (const Case& c :
         {Case{0, "0%"}, Case{0.5f, "50%"}, Case{1, "100%"}, Case{0.999f, "99%"}, Case{0.375f, "37%"},
          Case{0.759f, "75%"}, Case{0.49999997f, "50%"}, Case{0.99999994f, "100%"}, Case{0.0099f, "0%"}})
        EXPECT_EQ(flooredPercentText(c.fraction), c.text) << c.fraction;
}

// ---- a manager in a scene ----------------------------------------------------------------------

class LoadingManagerTest : public loading_test::LoadingFixture {
protected:
    // "Start" holds an active manager with a bar, a label and three shown loading images.
    void registerScenes(int huntSteps) {
        addScene("Start", 1, [this](Scene& s) {
            GameObject& o = s.createObject("LoadingScreen");
            auto& m = o.addComponent<LoadingManager>();
            m.loadingBar = o.addComponent<Slider>();
            m.loadingText =
                s.createObject("Percent", &o.transform()).addComponent<Label>(LabelDesc{.text = "-"});
            for (int i = 0; i < 3; ++i)
                m.loadingImages.push_back(s.createObject(fmt::format("Dot{}", i), &o.transform()));
            manager = m;
        });
        addScene("mainMenu", 2);
        addScene("DemoScene", huntSteps);
    }
    Ref<LoadingManager> manager;
};

class ManagerReadOutTest : public LoadingManagerTest, public ::testing::WithParamInterface<int> {};

TEST_P(ManagerReadOutTest, FollowsEveryBuildStepAndTheSceneComesInOnceBuilt) {
    const int steps = GetParam();
    registerScenes(steps);
    open("Start");
    frames(1);
    ASSERT_EQ(LoadingManager::instance.get(), manager.get());
    LoadingManager::instance->LoadLevel("DemoScene");
    EXPECT_EQ(manager->loadingText->text(), "0 %");
    EXPECT_FLOAT_EQ(manager->loadingBar->value(), 0);

    for (int k = 1; k < steps; ++k) {
        frames(1);
        SCOPED_TRACE(fmt::format("{} of {} build steps", k, steps));
        ASSERT_EQ(active(), "Start");
        const float share = static_cast<float>(k) / static_cast<float>(steps);
        EXPECT_NEAR(manager->loadingBar->value(), share, 1e-6f);
        EXPECT_EQ(manager->loadingText->text(),
                  fmt::format("{} %", static_cast<int>(std::nearbyint(share * 100))));
    }
    // Nothing holds the scene back: it replaces this one in the frame its last step runs.
    frames(1);
    EXPECT_EQ(active(), "DemoScene");
    EXPECT_FALSE(manager);
}

// 2 steps report 0.45 after one frame.
INSTANTIATE_TEST_SUITE_P(BuildSteps, ManagerReadOutTest, ::testing::Values(2, 4, 5));

TEST_F(LoadingManagerTest, AtHalfOfNinetyPercentTheBarIsHalfFullAndTheTextHasASpace) {
    registerScenes(2);
    open("Start");
    frames(1);
    manager->LoadLevel("DemoScene");
    frames(1);
    EXPECT_FLOAT_EQ(manager->loadingBar->value(), 0.5f);
    EXPECT_EQ(manager->loadingText->text(), "50 %");
}

TEST_F(LoadingManagerTest, ThreeImagesComeEveryHalfSecondAndGoTogetherEveryTwoSeconds) {
    registerScenes(2);
    open("Start");
    frames(1); // start runs in this frame
    const double started = eng.clock().time();

    // Expected from the timings alone: "StartLoading" 0.02 s after the start and every 2 s after
    // that hides all three; image i shows 0.5 (i + 1) s into each period.
    auto expectedShown = [](double sinceStart, int image) {
        if (sinceStart < 0.02) return true; // as the scene made them
        const double intoPeriod = std::fmod(sinceStart - 0.02, 2.0);
        return intoPeriod >= 0.5 * (image + 1);
    };
    std::vector<double> firstShown(3, -1), firstHiddenAgain(3, -1);
    std::vector<bool> wasHidden(3, false);
    while (eng.clock().time() - started < 4.6) {
        frames(1);
        const double since = eng.clock().time() - started;
        for (int i = 0; i < 3; ++i) {
            const bool shown = manager->loadingImages[static_cast<size_t>(i)]->activeSelf();
            ASSERT_EQ(shown, expectedShown(since, i)) << "image " << i << " at " << since << " s";
            if (!shown && firstShown[static_cast<size_t>(i)] < 0) wasHidden[static_cast<size_t>(i)] = true;
            if (shown && wasHidden[static_cast<size_t>(i)] && firstShown[static_cast<size_t>(i)] < 0)
                firstShown[static_cast<size_t>(i)] = since;
            if (!shown && firstShown[static_cast<size_t>(i)] >= 0 &&
                firstHiddenAgain[static_cast<size_t>(i)] < 0)
                firstHiddenAgain[static_cast<size_t>(i)] = since;
        }
    }
    // The same, as the times a player sees: the first frame at or after each moment.
    const double shownAt[] = {0.52, 1.02, 1.52};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_GE(firstShown[i], shownAt[i]) << i;
        EXPECT_LT(firstShown[i], shownAt[i] + kFrame) << i;
        EXPECT_GE(firstHiddenAgain[i], 2.02) << i;
        EXPECT_LT(firstHiddenAgain[i], 2.02 + kFrame) << i;
    }
}

TEST_F(LoadingManagerTest, AnUnknownSceneIsLoggedAndTheSceneGoesOn) {
    registerScenes(2);
    open("Start");
    frames(1);
    testing_support::LogCapture log;
    manager->LoadLevel("Nowhere");
    frames(30);
    EXPECT_TRUE(log.contains("Nowhere"));
    EXPECT_EQ(active(), "Start");
    EXPECT_EQ(buildsOf("Start"), 1);
    EXPECT_EQ(manager->loadingText->text(), "-");
    // The manager is still usable.
    manager->LoadLevel("mainMenu");
    EXPECT_EQ(framesUntil("mainMenu"), 2);
}

// ---- Load ------------------------------------------------------------------------------------

TEST_F(LoadingManagerTest, LoadSendsItsSceneToTheMenuThroughTheManager) {
    registerScenes(2);
    addScene("Boot", 1, [this](Scene& s) {
        GameObject& o = s.createObject("LoadingScreen");
        auto& m = o.addComponent<LoadingManager>();
        m.loadingText = s.createObject("Percent", &o.transform()).addComponent<Label>(LabelDesc{.text = "-"});
        manager = m;
        s.createObject("Load").addComponent<Load>();
    });
    open("Boot");
    frames(1); // Load starts: the manager's routine gives its first read-out at once
    EXPECT_EQ(manager->loadingText->text(), "0 %");
    EXPECT_EQ(framesUntil("mainMenu"), 2);
    EXPECT_EQ(buildsOf("mainMenu"), 1);
}

TEST_F(LoadingManagerTest, LoadWithoutAManagerLoadsTheMenuDirectlyAndSaysSo) {
    registerScenes(2);
    addScene("Boot", 1, [](Scene& s) { s.createObject("Load").addComponent<Load>(); });
    open("Boot");
    testing_support::LogCapture log;
    frames(1);
    EXPECT_TRUE(log.contains("no active loading manager"));
    EXPECT_EQ(framesUntil("mainMenu"), 1);
}

} // namespace
