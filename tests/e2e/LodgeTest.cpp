// The lodge, reached from the menu and played through input: the gallery's reticle and FIRE,
// bullet time, the thermal scope, hiding the controls, and the way back to the menu.
#include "HuntFixture.h"

#include <unistd.h>

#include "engine/render/Camera.h"
#include "engine/ui/UiSystem.h"
#include "game/animals/IdleDeerDamage.h"
#include "game/state/LevelCatalogue.h"

using namespace engine;

namespace {

class LodgeTest : public e2e::HuntFixture {
protected:
    LodgeTest() : HuntFixture({.folder = "ws-lodge", .randomSeed = 5}) {}
};

TEST_F(LodgeTest, FromTheMenuThroughTheGalleryAndBack) {
    ASSERT_TRUE(openMenu(5));
    // The lodge loads behind its own loading screen: shown at the press, gone with the menu.
    GameObject* lodgeLoading = eng->activeScene().find("MenuCanvas/LodgeLoading");
    ASSERT_EQ(lodgeLoading, nullptr) << "hidden until the press";
    GameObject* button = active("Lodge");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(eng->subsystem<UiSystem>().clickWidget(*button));
    bool shown = false;
    for (int i = 0; i < 600 && eng->activeScene().name() != "Lodge"; ++i) {
        driver->frames(1);
        shown |= active("LodgeLoading") != nullptr;
    }
    EXPECT_TRUE(shown);
    ASSERT_TRUE(waitForScene("Lodge", 10));
    driver->frames(10);
    EXPECT_NE(active("Welcome"), nullptr);

    // A drag moves the reticle; FIRE through it at the grazing deer brings it down.
    GameObject* reticle = eng->find("Reticle");
    GameObject* grazer = eng->find("Range/Grazer");
    ASSERT_TRUE(reticle && grazer);
    const Vec3 before = reticle->transform().position();
    driver->drag({-200, 0}, 10);
    EXPECT_GT(glm::length(reticle->transform().position() - before), 0.2f);
    // Aim the reticle at the deer's body by dragging until it sits over it on the screen.
    const Vec3 body = grazer->transform().position() + Vec3(0, 0.9f, 0);
    for (int i = 0; i < 40; ++i) {
        const auto r = driver->onScreen(reticle->transform().position());
        const auto d = driver->onScreen(body);
        ASSERT_TRUE(r && d);
        const Vec2 error = *d - *r;
        if (glm::length(error) < 6) break;
        driver->drag(error * 0.8f, 6);
    }
    ASSERT_TRUE(driver->tapNamed("Fire"));
    driver->seconds(1);
    EXPECT_EQ(game::GameManager::Instance().DeerDied, 1) << "the gallery's deer counts its kill";
    EXPECT_EQ(active("Missed"), nullptr);
    driver->seconds(5);
    EXPECT_EQ(active("Welcome"), nullptr) << "the welcome line goes by itself";

    // The thermal scope follows the view's zoom and shows its label.
    ASSERT_TRUE(driver->tapNamed("Thermal"));
    driver->frames(3);
    GameObject* thermal = active("ThermalScope");
    ASSERT_NE(thermal, nullptr);
    EXPECT_NE(active("ThermalOn"), nullptr);
    EXPECT_FLOAT_EQ(thermal->getComponent<Camera>()->fieldOfView(), eng->find("LodgeCamera")->getComponent<Camera>()->fieldOfView());
    ASSERT_TRUE(driver->tapNamed("Thermal"));
    driver->frames(3);
    EXPECT_EQ(active("ThermalOn"), nullptr);

    // Hiding the controls swaps the gallery's buttons for the zoom slider, and back.
    ASSERT_TRUE(driver->tapNamed("HideControls"));
    EXPECT_EQ(active("Fire"), nullptr);
    EXPECT_NE(active("LodgeZoom"), nullptr);
    ASSERT_TRUE(driver->tapNamed("HideControls"));
    EXPECT_NE(active("Fire"), nullptr);

    // Bullet time: the action camera takes over and slows the clock, then hands back.
    ASSERT_TRUE(driver->tapNamed("BulletTime"));
    bool slowed = false, actionView = false;
    for (int i = 0; i < 60 * 20 && !(slowed && actionView && eng->clock().timeScale() == 1); ++i) {
        driver->frames(1);
        slowed |= eng->clock().timeScale() < 1;
        if (Camera* view = driver->viewCamera()) actionView |= view->gameObject().name() == "ActionCam";
    }
    EXPECT_TRUE(slowed);
    EXPECT_TRUE(actionView);

    // Back to the menu, through the start scene.
    driver->seconds(3);
    ASSERT_TRUE(driver->tapNamed("Back"));
    EXPECT_TRUE(waitForScene("mainMenu", 15));
}

TEST_F(LodgeTest, TheTrophyRoomOpensThroughItsTimedLoaderAndClosesByItself) {
    prefs->setInt(game::SavedKeys::LevelUnlock, 12);
    ASSERT_TRUE(eng->loadScene("Lodge", true));
    driver->frames(5);
    EXPECT_NE(active("Trophy12"), nullptr) << "the trophy of the furthest hunt";
    EXPECT_EQ(active("Trophy11"), nullptr);
    ASSERT_TRUE(driver->tapNamed("Showcase"));
    ASSERT_TRUE(waitForScene("Showcase", 5));
    EXPECT_TRUE(waitForScene("mainMenu", 25));
}

TEST_F(LodgeTest, TheHuntBoardStartsItsHuntInTheSceneOfThatLevel) {
    ASSERT_TRUE(eng->loadScene("Lodge", true));
    driver->frames(5);
    ASSERT_TRUE(driver->tapNamed("OpenBoard"));
    driver->frames(3);
    ASSERT_NE(active("HuntBoard"), nullptr);
    ASSERT_TRUE(driver->tapNamed("Hunt1"));
    const std::string& scene = game::LevelCatalogue::current().sceneOf(1);
    ASSERT_FALSE(scene.empty());
    EXPECT_TRUE(waitForScene(scene, 30));
    EXPECT_EQ(game::GameManager::Instance().CurrentLevelNumber, 1);
}

} // namespace
