// The player's settings: changed in the menu's settings panel through taps and a key press, kept
// in the real preference store on disk, and in force after a restart, in the menu and in a hunt.
#include "HuntFixture.h"

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/menus/PlayerSettings.h"
#include "game/shooting/PlayerLook.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// The store is the real one on disk; restartGame() quits and starts the game again on it.
class PlayerSettingsTest : public e2e::HuntFixture {
protected:
    PlayerSettingsTest()
        : HuntFixture({.folder = "ws-settings", .randomSeed = 5, .returningPlayer = true, .storeOnDisk = true}) {}

    void openPanel() {
        ASSERT_TRUE(openMenu());
        ASSERT_TRUE(driver->tapNamed("Settings"));
        ASSERT_TRUE(driver->tapNamed("ControlsButton"));
    }
};

TEST_F(PlayerSettingsTest, ChoicesMadeInThePanelSurviveARestart) {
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
    restartGame();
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
    startHunt(1); // past the flight and the preview, then play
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

// A key serves one action where it is read: a key another action holds is refused with a line
// that says so, and the row waits on for another key; the menus' own keys are refused too. Keys
// read in different places (fire on foot, the hand brake at the wheel) may be the same.
TEST_F(PlayerSettingsTest, KeysServeOneActionEach) {
    openPanel();
    Input& input = eng->subsystem<Input>();
    auto press = [&](Key k) {
        input.pushKey(k, true);
        driver->frames(1);
        input.pushKey(k, false);
        driver->frames(2);
    };
    auto rebind = [&](game::PlayerAction a) { return "Rebind" + std::to_string(int(a)); };
    auto keyText = [&](game::PlayerAction a) { return label(rebind(a) + " Text"); };

    ASSERT_TRUE(driver->tapNamed(rebind(game::PlayerAction::Scope))); // Shift
    press(Key::Space);                                                 // fire's key
    EXPECT_EQ(label("KeysHint"), "SPACE is already the key of FIRE");
    EXPECT_EQ(keyText(game::PlayerAction::Scope), "PRESS A KEY") << "the row waits on";
    EXPECT_EQ(keyText(game::PlayerAction::Fire), "Space");
    press(Key::W); // the forward key, read on foot too
    EXPECT_EQ(label("KeysHint"), "W is already the key of UP / FORWARD");
    press(Key::Up);
    EXPECT_EQ(label("KeysHint"), "UP is kept for the menus");
    press(Key::Enter);
    EXPECT_EQ(label("KeysHint"), "ENTER is kept for the menus");
    EXPECT_NE(active("PlayerSettingsPanel"), nullptr) << "Enter pressed nothing while a key was awaited";
    press(Key::Q);
    EXPECT_EQ(keyText(game::PlayerAction::Scope), "Q");
    EXPECT_EQ(label("KeysHint"), "Press a key button, then the new key");

    // The car's view key may be Shift (read at the wheel, where no scope is); not Space, the hand brake's.
    ASSERT_TRUE(driver->tapNamed(rebind(game::PlayerAction::ChangeView)));
    press(Key::Space);
    EXPECT_EQ(label("KeysHint"), "SPACE is already the key of HAND BRAKE");
    press(Key::LeftShift);
    EXPECT_EQ(keyText(game::PlayerAction::ChangeView), "LeftShift");

    // Escape leaves a key as it was.
    ASSERT_TRUE(driver->tapNamed(rebind(game::PlayerAction::Fire)));
    press(Key::Escape);
    EXPECT_EQ(keyText(game::PlayerAction::Fire), "Space");
    EXPECT_NE(active("PlayerSettingsPanel"), nullptr) << "the Escape that ended the wait did not also go back";

    const game::PlayerSettings s = game::PlayerSettings::load(*prefs);
    EXPECT_EQ(s.key(game::PlayerAction::Scope), Key::Q);
    EXPECT_EQ(s.key(game::PlayerAction::Fire), Key::Space);
    EXPECT_EQ(s.key(game::PlayerAction::HandBrake), Key::Space);
    EXPECT_EQ(s.key(game::PlayerAction::ChangeView), Key::LeftShift);
}

// Every action of the hunt and of driving has a row; new keys are in force at once in the menu
// (the back key follows the pause key) and, after a restart, in the hunt (the aim follows the new
// direction keys), while the old keys do nothing.
TEST_F(PlayerSettingsTest, EveryActionIsRemappableAndTheNewKeysRuleTheMenuAndTheHunt) {
    openPanel();
    // The engine, and with it its Input, is made afresh at the restart.
    auto input = [&]() -> Input& { return eng->subsystem<Input>(); };
    auto press = [&](Key k) {
        input().pushKey(k, true);
        driver->frames(1);
        input().pushKey(k, false);
        driver->frames(3);
    };
    for (int a = 0; a < game::kPlayerActionCount; ++a) {
        EXPECT_NE(active("Rebind" + std::to_string(a)), nullptr) << game::actionName(game::PlayerAction(a));
        EXPECT_NE(label("Action" + std::to_string(a)), "<none>");
    }
    const struct {
        game::PlayerAction action;
        Key key;
    } remaps[] = {{game::PlayerAction::Left, Key::J},       {game::PlayerAction::Right, Key::L},
                  {game::PlayerAction::Forward, Key::I},    {game::PlayerAction::Backward, Key::K},
                  {game::PlayerAction::HandBrake, Key::B},  {game::PlayerAction::ChangeView, Key::V},
                  {game::PlayerAction::Fullscreen, Key::F10}, {game::PlayerAction::Pause, Key::P}};
    for (const auto& r : remaps) {
        ASSERT_TRUE(driver->tapNamed("Rebind" + std::to_string(int(r.action))));
        press(r.key);
        EXPECT_EQ(label("Rebind" + std::to_string(int(r.action)) + " Text"), keyName(r.key));
    }
    const KeyBindings bound = input().keyBindings();
    EXPECT_EQ(bound.left, Key::J);
    EXPECT_EQ(bound.jump, Key::B);
    EXPECT_EQ(bound.fullscreen, Key::F10);
    // The menus' back is the pause key now: Escape stays in the panel, P goes back.
    press(Key::Escape);
    EXPECT_NE(active("PlayerSettingsPanel"), nullptr);
    press(Key::P);
    EXPECT_EQ(active("PlayerSettingsPanel"), nullptr);
    EXPECT_NE(active("SettingPanel"), nullptr);
    restartGame();
    startHunt(2);
    auto* look = eng->findObjectOfType<game::PlayerLook>();
    ASSERT_NE(look, nullptr);
    auto hold = [&](Key k) {
        input().pushKey(k, true);
        driver->frames(20);
        input().pushKey(k, false);
        driver->frames(2);
    };
    const float yaw = look->PlayerYTargetAngle;
    hold(Key::A);
    EXPECT_FLOAT_EQ(look->PlayerYTargetAngle, yaw) << "A no longer aims left";
    hold(Key::J);
    EXPECT_LT(look->PlayerYTargetAngle, yaw) << "J aims left";
    const float pitch = look->PlayerXTargetAngle;
    hold(Key::I);
    EXPECT_LT(look->PlayerXTargetAngle, pitch) << "I aims up";
    // P pauses the hunt; Escape does not.
    press(Key::Escape);
    EXPECT_EQ(active("PausePanel"), nullptr);
    press(Key::P);
    EXPECT_NE(active("PausePanel"), nullptr);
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

    // One key given to two actions read in the same place: the first keeps it, the second goes
    // back to its default; a key the menus keep is refused.
    auto twice = makeMemoryPrefStore();
    twice->setString(game::PlayerSettings::keyOf(game::PlayerAction::Fire), "Q");
    twice->setString(game::PlayerSettings::keyOf(game::PlayerAction::Scope), "Q");
    twice->setString(game::PlayerSettings::keyOf(game::PlayerAction::ZoomIn), "Enter");
    const game::PlayerSettings t = game::PlayerSettings::load(*twice);
    EXPECT_EQ(t.key(game::PlayerAction::Fire), Key::Q);
    EXPECT_EQ(t.key(game::PlayerAction::Scope), Key::LeftShift);
    EXPECT_EQ(t.key(game::PlayerAction::ZoomIn), Key::Equals);
    EXPECT_TRUE(log.contains("Key_Scope"));
}

} // namespace
