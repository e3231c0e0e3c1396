// The asynchronous loader with scene names as settings: its read-out frame by frame (fill and
// rounded-down percent without a space), the new scene held until it is fully built, the named
// operations and the reload, and the requests it must refuse or survive.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/ui/Widgets.h"
#include "game/loading/AsynLoadingScreen.h"
#include "game/loading/LoadingFixture.h"
#include "support/LogCapture.h"

using namespace engine;
using namespace game;
using loading_test::kFrame;

namespace {

class AsynLoadingScreenTest : public loading_test::LoadingFixture {
protected:
    // "Start" at build position 0, then the menu and the three hunt scenes; every scene holds a
    // hidden loading screen, kept in `screens` by scene name (the copy built last).
    void registerScenes(int huntSteps = 4) {
        for (const char* name : {"Start", "mainMenu", "DemoScene", "DemoScene 1", "DemoScene 2"})
            addScene(name, std::string(name) == "DemoScene" ? huntSteps : 2,
                     [this](Scene& s) { makeScreen(s); });
    }

    void makeScreen(Scene& s) {
        GameObject& o = s.createObject("AsyncLoading");
        o.setActive(false);
        auto& loader = o.addComponent<AsynLoadingScreen>();
        auto& fill = s.createObject("Fill", &o.transform()).addComponent<Image>();
        auto& percent = s.createObject("Percent", &o.transform()).addComponent<Label>(LabelDesc{.text = "-"});
        loader.LoadingImage = fill;
        loader.LoadingPercentageText = percent;
        loader.LoadingSceneMainMenu = "mainMenu";
        loader.GamePlaySceneName1 = "DemoScene";
        loader.GamePlaySceneName2 = "DemoScene 1";
        loader.GamePlaySceneName3 = "DemoScene 2";
        screens[s.name()] = {o, loader, fill, percent};
    }

    // Opens `name` at once; `screen` is its loading screen.
    void openWithScreen(const std::string& name) {
        open(name);
        screen = screens.at(name);
    }

    struct Screen {
        Ref<GameObject> object;
        Ref<AsynLoadingScreen> loader;
        Ref<Image> fill;
        Ref<Label> percent;
    };
    std::map<std::string, Screen> screens;
    Screen screen;
};

TEST(AsynLoadingScreenConstructionTest, NamesAreEmptyAndTheOperationsAreRegisteredByName) {
    AsynLoadingScreen fresh;
    for (const std::string* name : {&fresh.LoadingSceneMainMenu, &fresh.GamePlaySceneName1,
                                    &fresh.GamePlaySceneName2, &fresh.GamePlaySceneName3})
        EXPECT_TRUE(name->empty());
    for (const char* op : {"LoadMainMenu", "GamePlay1", "GamePlay2", "GamePlay3", "Reload"})
        EXPECT_TRUE(fresh.hasOp(op)) << op;
    EXPECT_FALSE(fresh.currentLoad());
}

// ---- read-out and held activation ---------------------------------------------------------------

class AsynReadOutTest : public AsynLoadingScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(AsynReadOutTest, FollowsEveryBuildStepAndLetsTheSceneInOnlyOnceItIsBuilt) {
    const int steps = GetParam();
    registerScenes(steps);
    openWithScreen("Start");
    frames(1);
    ASSERT_TRUE(screen.loader->call("GamePlay1"));

    // The first read-out comes at once, with the object shown.
    EXPECT_TRUE(screen.object->activeSelf());
    EXPECT_FLOAT_EQ(screen.fill->fillAmount(), 0.0f);
    EXPECT_EQ(screen.percent->text(), "0%");
    const std::shared_ptr<const SceneLoad> load = screen.loader->currentLoad();
    ASSERT_TRUE(load);

    for (int k = 1; k < steps; ++k) {
        frames(1);
        SCOPED_TRACE(fmt::format("{} of {} build steps", k, steps));
        ASSERT_EQ(active(), "Start");
        EXPECT_FLOAT_EQ(load->progress(), 0.9f * static_cast<float>(k) / static_cast<float>(steps));
        EXPECT_NEAR(screen.fill->fillAmount(), static_cast<float>(k) / static_cast<float>(steps), 1e-6f);
        // Rounded down, no space: half a load reads "50%" whatever the float error of 0.9 k / n.
        EXPECT_EQ(screen.percent->text(), fmt::format("{}%", 100 * k / steps));
        EXPECT_FALSE(load->allowSceneActivation);
    }

    // Built: exactly 0.9, full read-out, activation allowed; the old scene still runs this frame.
    frames(1);
    EXPECT_EQ(load->progress(), 0.9f);
    ASSERT_EQ(active(), "Start");
    EXPECT_FLOAT_EQ(screen.fill->fillAmount(), 1.0f);
    EXPECT_EQ(screen.percent->text(), "100%");
    EXPECT_TRUE(load->allowSceneActivation);

    const Ref<GameObject> oldScreen = screen.object;
    frames(1);
    EXPECT_EQ(active(), "DemoScene");
    EXPECT_TRUE(load->isDone());
    EXPECT_FALSE(oldScreen) << "the loader goes with the scene it leaves";
    EXPECT_EQ(buildsOf("DemoScene"), 1);
}

// 2 and 4 steps pass 0.45 exactly; 6 and 10 land just below a whole percent in float.
INSTANTIATE_TEST_SUITE_P(BuildSteps, AsynReadOutTest, ::testing::Values(2, 4, 6, 10));

TEST_F(AsynLoadingScreenTest, AtAReportedProgressOfHalfOfNinetyPercentReadsHalf) {
    registerScenes(2);
    openWithScreen("Start");
    screen.loader->GamePlay1();
    frames(1);
    ASSERT_EQ(active(), "Start");
    ASSERT_EQ(screen.loader->currentLoad()->progress(), 0.45f);
    EXPECT_FLOAT_EQ(screen.fill->fillAmount(), 0.5f);
    EXPECT_EQ(screen.percent->text(), "50%");
    EXPECT_FALSE(screen.loader->currentLoad()->allowSceneActivation);
}

// ---- the named operations ------------------------------------------------------------------------

struct OpCase {
    const char* op;
    const char* scene;
};

class AsynOperationTest : public AsynLoadingScreenTest, public ::testing::WithParamInterface<OpCase> {};

TEST_P(AsynOperationTest, LoadsTheSceneItsFieldNames) {
    registerScenes(2);
    openWithScreen("Start");
    frames(1);
    ASSERT_TRUE(screen.loader->call(GetParam().op));
    EXPECT_EQ(framesUntil(GetParam().scene), 3) << "two build steps, the second at 0.9, then the switch";
    EXPECT_EQ(buildsOf(GetParam().scene), 1);
}

INSTANTIATE_TEST_SUITE_P(Fields, AsynOperationTest,
                         ::testing::Values(OpCase{"LoadMainMenu", "mainMenu"},
                                           OpCase{"GamePlay1", "DemoScene"},
                                           OpCase{"GamePlay2", "DemoScene 1"},
                                           OpCase{"GamePlay3", "DemoScene 2"}));

TEST_F(AsynLoadingScreenTest, ReloadLoadsTheActiveSceneAgainByItsBuildPosition) {
    registerScenes(2);
    openWithScreen("DemoScene 1"); // build position 3
    frames(1);
    const Ref<GameObject> before = screen.object;
    // Names play no part in a reload.
    screen.loader->GamePlaySceneName2 = "mainMenu";
    screen.loader->LoadingSceneMainMenu = "Start";
    ASSERT_TRUE(screen.loader->call("Reload"));
    EXPECT_TRUE(before->activeSelf());
    EXPECT_EQ(screen.loader->currentLoad()->sceneName(), "DemoScene 1");

    frames(2);
    ASSERT_TRUE(before) << "held while it builds and for the frame at 0.9";
    EXPECT_EQ(screen.percent->text(), "100%");
    frames(1);
    EXPECT_FALSE(before) << "the old copy of the scene is gone";
    ASSERT_EQ(active(), "DemoScene 1");
    EXPECT_EQ(eng.activeScene().buildIndex(), 3);
    EXPECT_EQ(buildsOf("DemoScene 1"), 2);
    EXPECT_EQ(buildsOf("mainMenu"), 0);
    EXPECT_EQ(buildsOf("Start"), 0);
    EXPECT_FALSE(screens.at("DemoScene 1").object->activeSelf())
        << "the new copy's loading screen starts hidden";
}

// ---- requests it refuses or survives -----------------------------------------------------------

TEST_F(AsynLoadingScreenTest, AnUnknownOrEmptySceneNameIsLoggedAndTheSceneGoesOn) {
    registerScenes();
    openWithScreen("Start");
    frames(1);
    screen.loader->GamePlaySceneName2 = "NoSuchScene";
    screen.loader->GamePlaySceneName3 = ""; // as constructed

    testing_support::LogCapture log;
    screen.loader->GamePlay2();
    screen.loader->GamePlay3();
    frames(30);

    EXPECT_TRUE(log.contains("NoSuchScene"));
    EXPECT_EQ(log.errorCount(), 2);
    EXPECT_EQ(active(), "Start");
    EXPECT_EQ(buildsOf("Start"), 1);
    EXPECT_FALSE(screen.object->activeSelf()) << "no loading screen over a scene that goes on";
    EXPECT_EQ(screen.percent->text(), "-");
    EXPECT_FALSE(screen.loader->currentLoad());

    // A good name afterwards still loads.
    screen.loader->LoadMainMenu();
    EXPECT_GT(framesUntil("mainMenu"), 0);
}

TEST_F(AsynLoadingScreenTest, ASecondRequestWhileLoadingIsIgnored) {
    registerScenes();
    openWithScreen("Start");
    frames(1);
    screen.loader->GamePlay1();
    frames(1);

    testing_support::LogCapture log;
    screen.loader->GamePlay2();
    screen.loader->Reload();
    EXPECT_TRUE(log.contains("still loading"));
    EXPECT_EQ(screen.loader->currentLoad()->sceneName(), "DemoScene");

    EXPECT_GT(framesUntil("DemoScene"), 0);
    frames(60);
    EXPECT_EQ(active(), "DemoScene");
    EXPECT_EQ(buildsOf("DemoScene 1"), 0);
    EXPECT_EQ(buildsOf("Start"), 1);
}

TEST_F(AsynLoadingScreenTest, HidingTheLoaderWhileLoadingLetsTheSceneInOnceBuilt) {
    registerScenes(4);
    openWithScreen("Start");
    frames(1);
    screen.loader->GamePlay1();
    frames(1);
    const std::shared_ptr<const SceneLoad> load = screen.loader->currentLoad();
    ASSERT_TRUE(load);

    testing_support::LogCapture log;
    screen.object->setActive(false);
    EXPECT_TRUE(log.contains("hidden while loading"));
    EXPECT_TRUE(load->allowSceneActivation);
    EXPECT_EQ(screen.percent->text(), "25%") << "the read-out stops where it was";

    // Steps 2 and 3, then the last step activates at once: nobody holds it any more.
    EXPECT_EQ(framesUntil("DemoScene"), 3);
}

TEST_F(AsynLoadingScreenTest, DisablingOnlyTheComponentKeepsTheReadOutAndTheHold) {
    registerScenes(4);
    openWithScreen("Start");
    frames(1);
    screen.loader->GamePlay1();
    screen.loader->setEnabled(false);
    EXPECT_FALSE(screen.loader->currentLoad()->allowSceneActivation);
    // Routines go on on a disabled behaviour: three build steps, the fourth at 0.9, then the switch.
    EXPECT_EQ(framesUntil("DemoScene"), 5);
}

TEST_F(AsynLoadingScreenTest, InsideAHiddenParentTheSceneLoadsWithoutAReadOut) {
    registerScenes(4);
    openWithScreen("Start");
    GameObject& hiddenParent = eng.activeScene().createObject("HiddenPanel");
    hiddenParent.setActive(false);
    screen.object->transform().setParent(&hiddenParent.transform());
    frames(1);

    testing_support::LogCapture log;
    screen.loader->GamePlay1();
    EXPECT_TRUE(log.contains("hidden parent"));
    EXPECT_TRUE(screen.object->activeSelf());
    EXPECT_EQ(screen.percent->text(), "-");
    EXPECT_EQ(framesUntil("DemoScene"), 4);
}

} // namespace
