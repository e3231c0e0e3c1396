// The menu's showcase through input only: the glide camera reaches each viewpoint of the hunting
// ground within its time, the shop's orbit camera, the level camera on the newest level's animal,
// the garage buying and showing a vehicle, and the hunter picked in "main-styled" surviving Back
// and Pick and sitting at the wheel in the hunt.
#include "HuntFixture.h"

#include "content/scenes/Garage.h"
#include "content/scenes/HuntVehicle.h"
#include "content/scenes/PickerScenes.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/driving/CamLerp.h"
#include "game/driving/CamLerp1.h"
#include "game/driving/SelectChar.h"
#include "game/driving/cameraRotate.h"
#include "game/driving/CamLerpArray.h"
#include "game/driving/CamRotate.h"
#include "game/driving/SelectCharStyled.h"

using namespace engine;

namespace {

class ShowcaseTest : public e2e::HuntFixture {
protected:
    // Not a first start (no name panel) nor a first hunt.
    ShowcaseTest() : HuntFixture({.folder = "ws-showcase", .randomSeed = 5, .returningPlayer = true}) {}

    // A press and release on a window position, for the immediate-mode buttons of the pickers.
    void tapAt(Vec2 at) {
        auto& input = eng->subsystem<Input>();
        input.pushTouchDown(77, at);
        driver->frames(1);
        input.pushTouchUp(77, at);
        driver->frames(2);
    }
    std::string pickedName() {
        for (GameObject* o : eng->activeScene().allObjects())
            for (int h = 0; h < 3; ++h)
                if (o->name() == std::array<const char*, 3>{"Ranger", "Tracker", "Trapper"}[size_t(h)] && !o->transform().parent())
                    return o->name();
        return "<none>";
    }

};

TEST_F(ShowcaseTest, TheMenuCameraReachesEachViewpointWithinItsTime) {
    ASSERT_TRUE(openMenu());
    GameObject* camera = eng->find("MenuCamera");
    ASSERT_NE(camera, nullptr);
    auto* glide = camera->getComponent<game::CamLerp>();
    ASSERT_NE(glide, nullptr);
    Transform* views = &eng->find("MenuViewpoints")->transform();
    ASSERT_EQ(views->childCount(), 4);
    auto reach = [&](int target) {
        int frames = 0;
        while (glm::length(camera->transform().position() - views->child(target)->position()) > 1e-3f && frames < 400) {
            driver->frames(1);
            ++frames;
        }
        return frames;
    };
    // The first viewpoint from where the menu opens, then each step with the next button.
    EXPECT_LE(reach(0), 5 * 60 + 1);
    for (int target = 1; target < 4; ++target) {
        ASSERT_TRUE(driver->tapNamed(content::garage::kViewNext));
        EXPECT_EQ(glide->num, target);
        EXPECT_LE(reach(target), 5 * 60 + 1) << target;
        EXPECT_NEAR(std::abs(glm::dot(camera->transform().rotation(), views->child(target)->rotation())), 1, 1e-4f);
    }
    ASSERT_TRUE(driver->tapNamed(content::garage::kViewNext)); // at the last: stays
    EXPECT_EQ(glide->num, 3);
    ASSERT_TRUE(driver->tapNamed(content::garage::kViewPrevious));
    EXPECT_EQ(glide->num, 2);
    EXPECT_LE(reach(2), 5 * 60 + 1);
}

TEST_F(ShowcaseTest, TheShopOrbitsItsRifleAndTheLevelCameraFindsTheNewestAnimal) {
    prefs->setInt(game::SavedKeys::LevelUnlock, 5);
    ASSERT_TRUE(openMenu());
    // The shop: its camera turns about the rifle and breathes out toward 60 degrees.
    ASSERT_TRUE(driver->tapNamed("Shop"));
    GameObject* shopCamera = active("ShopCamera");
    ASSERT_NE(shopCamera, nullptr);
    const Vec3 before = shopCamera->transform().position();
    const float fov = shopCamera->getComponent<Camera>()->fieldOfView();
    driver->frames(60);
    EXPECT_GT(glm::length(shopCamera->transform().position() - before), 0.05f);
    EXPECT_GT(shopCamera->getComponent<Camera>()->fieldOfView(), fov);
    EXPECT_EQ(eng->activeScene().find("RifleStage")->getComponents<Behaviour>().size(), 0u); // no turntable left
    ASSERT_TRUE(driver->tapNamed("GunSelectBack"));
    EXPECT_EQ(active("ShopCamera"), nullptr);

    // The level selection: its camera looks at level 5's animal, then at a chosen level's.
    ASSERT_TRUE(driver->tapNamed("Play"));
    GameObject* levelCamera = active("LevelCamera");
    ASSERT_NE(levelCamera, nullptr);
    EXPECT_NE(active("Dinos"), nullptr);
    auto* rig = levelCamera->getComponent<game::CamLerpArray>();
    EXPECT_EQ(rig->num, 4);
    ASSERT_TRUE(driver->tapNamed("Level2"));
    EXPECT_EQ(rig->num, 1);
}

TEST_F(ShowcaseTest, TheGarageBuysAVehicleWithCoinsAndShowsIt) {
    ASSERT_TRUE(openMenu());
    ASSERT_TRUE(driver->tapNamed(content::garage::kOpenButton));
    ASSERT_NE(active(content::garage::kPanel), nullptr);
    EXPECT_NE(active("GarageCamera"), nullptr);
    EXPECT_NE(active("GarageVehicle0"), nullptr);
    EXPECT_EQ(active("MainMenuPanle"), nullptr);
    // Not owned: its purchase box, no play button; too few coins: refused.
    ASSERT_NE(active("PurchaseBox0"), nullptr);
    EXPECT_EQ(active("Play"), nullptr);
    ASSERT_TRUE(driver->tapNamed("Buy"));
    EXPECT_NE(active("Nomoney"), nullptr);
    EXPECT_EQ(prefs->getInt(game::SavedKeys::carOwned(0), 0), 0);
    driver->frames(40);
    EXPECT_EQ(active("Nomoney"), nullptr);

    game::GameManager::Instance().SetCoins(5000);
    ASSERT_TRUE(driver->tapNamed("Buy"));
    EXPECT_EQ(prefs->getInt(game::SavedKeys::carOwned(0), 0), 1);
    EXPECT_EQ(game::GameManager::Instance().GetCoins(), 3500);
    driver->frames(2);
    EXPECT_EQ(active("PurchaseBox0"), nullptr);
    ASSERT_NE(active("Play"), nullptr);

    // The next vehicle: its own box; back again: still owned.
    ASSERT_TRUE(driver->tapNamed("Right"));
    EXPECT_NE(active("GarageVehicle1"), nullptr);
    EXPECT_EQ(active("GarageVehicle0"), nullptr);
    EXPECT_NE(active("PurchaseBox1"), nullptr);
    EXPECT_EQ(active("Play"), nullptr);
    ASSERT_TRUE(driver->tapNamed("Left"));
    ASSERT_NE(active("Play"), nullptr);

    // VIEW steps the garage camera through its three views.
    auto* views = active("GarageCamera")->getComponent<game::CamLerp1>();
    ASSERT_NE(views, nullptr);
    EXPECT_EQ(views->num, 0);
    ASSERT_TRUE(driver->tapNamed("View"));
    EXPECT_EQ(views->num, 1);

    // Play takes it to the hunts.
    ASSERT_TRUE(driver->tapNamed("Play"));
    EXPECT_EQ(prefs->getInt(game::SavedKeys::SelectedCar, -1), 0);
    EXPECT_EQ(active(content::garage::kPanel), nullptr);
    EXPECT_NE(active("LevelSelectionPanel"), nullptr);
}

TEST_F(ShowcaseTest, ThePickedHunterSurvivesBackAndPickAndDrivesThePickup) {
    ASSERT_TRUE(openMenu());
    ASSERT_TRUE(driver->tapNamed(content::garage::kHunterButton));
    driver->frames(3);
    ASSERT_EQ(eng->activeScene().name(), content::kPickerScene);
    const Vec2 next{1280 - 110 + 50, (720 - 50) / 2 + 25}, previous{60, (720 - 50) / 2 + 25};
    const Vec2 pick{(1280 - 100) / 2 + 50, 720 - 70 + 25}, back{100, 75};
    tapAt(next);
    tapAt(next);
    EXPECT_EQ(game::SelectCharStyled::currentChar, 2);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        tapAt(pick);
        driver->frames(2);
        ASSERT_EQ(eng->activeScene().name(), content::kPickedScene);
        EXPECT_EQ(pickedName(), round < 2 ? "Trapper" : "Tracker");
        EXPECT_NE(eng->findObjectOfType<game::cameraRotate>(), nullptr); // the showcase turns
        tapAt(back);
        driver->frames(2);
        ASSERT_EQ(eng->activeScene().name(), content::kPickerScene);
        if (round == 1) tapAt(previous);
    }
    // The plain carousel starts on the first hunter and leaves the pick alone.
    ASSERT_TRUE(driver->tapNamed("Browse"));
    driver->frames(3);
    ASSERT_EQ(eng->activeScene().name(), content::kBrowseScene);
    auto* browse = eng->findObjectOfType<game::SelectChar>();
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->currentChar, 0);
    tapAt(next);
    EXPECT_EQ(browse->currentChar, 1);
    EXPECT_EQ(game::SelectCharStyled::currentChar, 1);

    ASSERT_TRUE(driver->tapNamed("Menu"));
    driver->frames(3);
    ASSERT_EQ(eng->activeScene().name(), "mainMenu");

    // In the hunt, the picked hunter takes the driver's seat.
    prefs->setInt(game::SavedKeys::carOwned(0), 1);
    prefs->setInt(game::SavedKeys::LevelUnlock, 21);
    game::GameManager::Instance().CurrentLevelNumber = 21;
    ASSERT_TRUE(eng->loadScene("DemoScene 1", true));
    driver->frames(2);
    EXPECT_NE(eng->activeScene().find(std::string(content::drive::kPickup) + "/Driver/Tracker"), nullptr);
}

} // namespace
