// The player's settings: changed in the menu's settings panel through taps and a key press, kept
// in the real preference store on disk, and in force after a restart, in the menu and in a hunt.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestFolder.h"

#include "content/Scenes.h"
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/services/RecordingServices.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "game/menus/PlayerSettings.h"
#include "game/state/GameManager.h"
#include "game/state/GameReset.h"
#include "game/state/SavedKeys.h"
#include "support/LogCapture.h"
#include "tools/sim/HuntDriver.h"

using namespace engine;

namespace {

class PlayerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        game::resetProcess();
        folder = testing_support::testFolder("ws-settings");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        stop();
        testing_support::removeTestFolder(folder);
        game::resetProcess();
    }
    // A start of the game on the store in `folder`.
    void start() {
        prefs = openSqlitePrefStore(folder);
        ASSERT_NE(prefs, nullptr);
        prefs->setInt(game::SavedKeys::FirstTime, 1);
        prefs->setInt(game::SavedKeys::Privacy, 1);
        eng = std::make_unique<Engine>(EngineDesc{.dataFolder = folder, .randomSeed = 5, .prefs = prefs.get()});
        eng->subsystem<AudioSystem>().emplaceBackend<RecordingAudioBackend>();
        services = std::make_unique<RecordingServices>(eng->subsystem<Services>().installRecordingFakes());
        ASSERT_TRUE(content::registerGame(*eng));
        driver = std::make_unique<sim::HuntDriver>(*eng);
    }
    void stop() {
        driver.reset();
        services.reset();
        eng.reset();
        prefs.reset();
        game::resetProcess();
    }
    std::string label(std::string_view name) {
        for (GameObject* o : eng->activeScene().allObjects())
            if (o->name() == name)
                if (auto* l = o->getComponent<Label>()) return l->text();
        return "<none>";
    }
    void openPanel() {
        ASSERT_TRUE(eng->loadScene("mainMenu", true));
        driver->frames(3);
        ASSERT_TRUE(driver->tapNamed("Settings"));
        ASSERT_TRUE(driver->tapNamed("ControlsButton"));
    }

    std::filesystem::path folder;
    std::unique_ptr<PrefStore> prefs;
    std::unique_ptr<Engine> eng;
    std::unique_ptr<RecordingServices> services;
    std::unique_ptr<sim::HuntDriver> driver;
};

TEST_F(PlayerSettingsTest, ChoicesMadeInThePanelSurviveARestart) {
    start();
    openPanel();
    EXPECT_EQ(label("Value3"), "60°");
    EXPECT_EQ(label("Value4"), "WHITE");
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(driver->tapNamed("Step3Up")); // field of view 70
    ASSERT_TRUE(driver->tapNamed("Step4Up"));                            // yellow crosshair
    ASSERT_TRUE(driver->tapNamed("Step2Up"));                            // invert Y
    ASSERT_TRUE(driver->tapNamed("Step0Down"));                          // look 90 %
    ASSERT_TRUE(driver->tapNamed("Step8Down"));                          // master 90 %
    ASSERT_TRUE(driver->tapNamed("Step7Up"));                            // 30 fps cap
    ASSERT_TRUE(driver->tapNamed("Rebind0"));
    EXPECT_EQ(label("Rebind0 Text"), "PRESS A KEY");
    eng->subsystem<Input>().pushKey(Key::F, true);
    driver->frames(2);
    eng->subsystem<Input>().pushKey(Key::F, false);
    driver->frames(1);
    EXPECT_EQ(label("Rebind0 Text"), "F");
    EXPECT_EQ(label("Value3"), "70°");
    EXPECT_EQ(eng->subsystem<Input>().frameCap(), 30) << "the frame cap applies at once";
    EXPECT_NEAR(eng->subsystem<AudioSystem>().listenerVolume(), 0.9f, 1e-5);
    stop();

    start();
    const game::PlayerSettings saved = game::PlayerSettings::load(*prefs);
    EXPECT_EQ(saved.fieldOfView, 70);
    EXPECT_EQ(saved.crosshair, game::CrosshairColour::Yellow);
    EXPECT_TRUE(saved.invertY);
    EXPECT_EQ(saved.lookSensitivity, 90);
    EXPECT_EQ(saved.key(game::PlayerAction::Fire), Key::F);
    openPanel();
    EXPECT_EQ(label("Value3"), "70°");
    EXPECT_EQ(label("Value4"), "YELLOW");
    EXPECT_EQ(label("Value2"), "ON");
    EXPECT_EQ(label("Rebind0 Text"), "F");
    EXPECT_EQ(eng->subsystem<Input>().frameCap(), 30);
    EXPECT_NEAR(eng->subsystem<AudioSystem>().listenerVolume(), 0.9f, 1e-5);

    // In the hunt: the hip view's field of view and the crosshair's colour.
    game::GameManager::Instance().CurrentLevelNumber = 1;
    ASSERT_TRUE(eng->loadScene("DemoScene", true));
    driver->frames(5);
    ASSERT_TRUE(driver->enterHunt()); // past the flight and the preview, then play
    driver->frames(5);
    Camera* main = nullptr;
    for (GameObject* o : eng->activeScene().allObjects())
        if (o->compareTag("MainCamera")) main = o->getComponent<Camera>();
    ASSERT_NE(main, nullptr);
    EXPECT_FLOAT_EQ(main->fieldOfView(), 70);
    GameObject* normal = eng->activeScene().find("HuntCanvas/PlayScreen/Aim/CrossHairNormal");
    ASSERT_NE(normal, nullptr);
    const Color c = normal->getComponent<Image>()->color();
    const Color yellow = game::crosshairColourValue(game::CrosshairColour::Yellow);
    EXPECT_EQ(c.r, yellow.r);
    EXPECT_EQ(c.b, yellow.b);
}

TEST_F(PlayerSettingsTest, KeysServeOneActionEach) {
    start();
    openPanel();
    ASSERT_TRUE(driver->tapNamed("Rebind1")); // scope: Shift
    eng->subsystem<Input>().pushKey(Key::Space, true); // fire's key
    driver->frames(2);
    const game::PlayerSettings s = game::PlayerSettings::load(*prefs);
    EXPECT_EQ(s.key(game::PlayerAction::Scope), Key::Space);
    EXPECT_EQ(s.key(game::PlayerAction::Fire), Key::LeftShift) << "fire took the scope's old key";
}

TEST_F(PlayerSettingsTest, BadStoredValuesReadAsDefaultsWithALogLine) {
    auto store = makeMemoryPrefStore();
    store->setInt(game::PlayerSettings::kFieldOfView, 200);
    store->setInt(game::PlayerSettings::kCrosshair, 9);
    store->setInt(game::PlayerSettings::kFrameCap, 33);
    store->setString(game::PlayerSettings::keyOf(game::PlayerAction::Pause), "NoSuchKey");
    testing_support::LogCapture log;
    const game::PlayerSettings s = game::PlayerSettings::load(*store);
    EXPECT_EQ(s.fieldOfView, 60);
    EXPECT_EQ(s.crosshair, game::CrosshairColour::White);
    EXPECT_EQ(s.frameCap, 0);
    EXPECT_EQ(s.key(game::PlayerAction::Pause), Key::Escape);
    EXPECT_TRUE(log.contains("FieldOfView"));
    EXPECT_TRUE(log.contains("NoSuchKey"));
}

} // namespace
