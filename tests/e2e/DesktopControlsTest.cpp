// The hunt played on a desktop: level 1 won with the mouse and keyboard only, and with a game
// controller only, through the same events the platform pushes into Input; pointer lock, pause on
// Escape, Start and focus loss, the scope held and toggled, and the look scaled by the scope; and
// in the menus, Escape and a controller's B going back one level at a time.
#include "HuntFixture.h"

#include <cmath>

#include "content/scenes/Garage.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraPath.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/UiSystem.h"
#include "game/hunt/PlayScreenController.h"
#include "game/menus/PlayerSettings.h"
#include "game/shooting/DesktopControls.h"
#include "game/shooting/PlayerLook.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

// The driver's window is 1280 x 720 and it steps frames of kFrame; the test pushes the mouse,
// keyboard and controller events itself.
class DesktopControlsTest : public e2e::HuntFixture {
protected:
    DesktopControlsTest() : HuntFixture({.folder = "ws-desktop", .randomSeed = 3}) {}

    Input& input() { return eng->subsystem<Input>(); }
    void frames(int n) { driver->frames(n); }
    void seconds(float s) { driver->seconds(s); }
    void loadLevel(int level) {
        startHunt(level, false);
        // The flight to the stand ends at a button press (the right one here: no tap, no key that
        // a test uses later); a preview runs its time. Then the briefing is up.
        for (int i = 0; i < 1200 && !active("PlayButton"); ++i) {
            bool flying = false;
            for (engine::CameraFlight* f : eng->findObjectsOfType<engine::CameraFlight>())
                flying = flying || (f->gameObject().name().rfind("Cutscene", 0) == 0 && !f->finished());
            if (flying) {
                input().pushMouseButton(MouseButton::Right, true, {640, 300});
                frames(1);
                input().pushMouseButton(MouseButton::Right, false, {640, 300});
            }
            frames(1);
        }
    }
    game::DesktopControls* controls() { return eng->findObjectOfType<game::DesktopControls>(); }
    game::PlayScreenController* playScreen() { return eng->findObjectOfType<game::PlayScreenController>(); }

    // The mouse: moves to a widget and clicks it (the unlocked mouse is the first finger).
    bool click(std::string_view name) {
        GameObject* o = active(name);
        if (!o) return false;
        const auto r = layoutOf(*o);
        if (!r) return false;
        input().pushMouseMove(r->rect.centre());
        input().pushMouseButton(MouseButton::Left, true, r->rect.centre());
        frames(1);
        input().pushMouseButton(MouseButton::Left, false, r->rect.centre());
        frames(3);
        return true;
    }
    void key(Key k) {
        input().pushKey(k, true);
        frames(1);
        input().pushKey(k, false);
        frames(1);
    }
    void padButton(GamepadButton b) {
        input().pushGamepadButton(b, true);
        frames(1);
        input().pushGamepadButton(b, false);
        frames(1);
    }

    // How far the barrel must still turn to point at `target`: yaw right and pitch down, degrees.
    Vec2 aimError(Vec3 target) {
        GameObject* barrel = eng->findWithTag("WeaponBarrel");
        const Vec3 local = barrel->transform().inverseTransformDirection(target - barrel->transform().position());
        return {glm::degrees(std::atan2(local.x, local.z)),
                -glm::degrees(std::atan2(local.y, std::hypot(local.x, local.z)))};
    }
    Vec3 headOf(GameObject* a) { return a->transform().find(kHeadZone)->position(); }
};

TEST_F(DesktopControlsTest, LevelOneIsWonWithTheMouseAndKeyboardOnly) {
    loadLevel(1);
    EXPECT_FALSE(input().cursorLocked()) << "the objective panel keeps the pointer";
    ASSERT_TRUE(click("PlayButton"));
    frames(5);
    EXPECT_TRUE(input().cursorLocked()) << "the hunt locks the pointer";

    GameObject* deer = animal(1, 0);
    ASSERT_NE(deer, nullptr);
    // Hold the right button for the scope, wheel in twice.
    input().pushMouseButton(MouseButton::Right, true, {640, 360});
    input().pushMouseWheel(1);
    frames(1);
    input().pushMouseWheel(1);
    frames(30);
    ASSERT_TRUE(controls()->isScoped());
    EXPECT_FLOAT_EQ(controls()->scopeZoom, 3.5f);

    // Mouse-look onto the head: counts = degrees / (0.12 x the scoped scale).
    bool onTarget = false;
    for (int attempt = 0; attempt < 12 && !onTarget; ++attempt) {
        const Vec2 error = aimError(headOf(deer));
        if (std::abs(error.x) < 0.08f && std::abs(error.y) < 0.08f) {
            onTarget = true;
            break;
        }
        const float perCount = 0.12f * controls()->lookScale();
        input().pushMouseMotion(error / perCount);
        seconds(1.5f);
    }
    ASSERT_TRUE(onTarget);
    input().pushMouseButton(MouseButton::Left, true, {640, 360});
    frames(1);
    input().pushMouseButton(MouseButton::Left, false, {640, 360});
    frames(1);
    EXPECT_EQ(game::GameManager::Instance().KillTotal(), 1);
    input().pushMouseButton(MouseButton::Right, false, {640, 360});

    // The bullet camera, the kill camera, then the interlude: the pointer comes back for it.
    for (int i = 0; i < 60 * 12 && !interludeShown(); ++i) frames(1);
    ASSERT_TRUE(interludeShown());
    EXPECT_FALSE(input().cursorLocked());
    ASSERT_TRUE(click("Continue"));
    frames(10);
    EXPECT_NE(active("LevelComplete"), nullptr);
    EXPECT_EQ(prefs->getInt(game::SavedKeys::LevelUnlock), 2);
}

TEST_F(DesktopControlsTest, LevelOneIsWonWithAControllerOnly) {
    loadLevel(1);
    // The focus ring walks to the play button; A presses it.
    padButton(GamepadButton::DPadDown);
    auto* ring = eng->findObjectOfType<FocusNavigator>();
    ASSERT_NE(ring, nullptr);
    ASSERT_TRUE(ring->ringShown());
    ASSERT_NE(ring->focused(), nullptr);
    EXPECT_EQ(ring->focused()->gameObject().name(), "PlayButton");
    EXPECT_TRUE(active("FocusRing0"));
    padButton(GamepadButton::South);
    frames(5);
    ASSERT_EQ(active("Objective"), nullptr);

    GameObject* deer = animal(1, 0);
    ASSERT_NE(deer, nullptr);
    // Left trigger for the scope, the right bumper zooms in.
    input().pushGamepadAxis(GamepadAxis::LeftTrigger, 1);
    frames(2);
    padButton(GamepadButton::RightShoulder);
    padButton(GamepadButton::RightShoulder);
    frames(30);
    ASSERT_TRUE(controls()->isScoped());

    // The right stick turns at 180 x ((tilt - 0.15) / 0.85)^2 degrees per second (scaled by the
    // scope): tilt it for a few frames, let go, let the view settle, again.
    bool onTarget = false;
    for (int attempt = 0; attempt < 20 && !onTarget; ++attempt) {
        const Vec2 error = aimError(headOf(deer));
        if (std::abs(error.x) < 0.08f && std::abs(error.y) < 0.08f) {
            onTarget = true;
            break;
        }
        const float turn = glm::length(error);
        const int n = 6;
        const float response = std::min(1.0f, turn / (180 * controls()->lookScale() * n * kFrame));
        const float tilt = 0.15f + 0.85f * std::sqrt(response);
        const Vec2 direction{error.x / turn, -error.y / turn}; // stick up looks up
        input().pushGamepadAxis(GamepadAxis::RightX, direction.x * tilt);
        input().pushGamepadAxis(GamepadAxis::RightY, direction.y * tilt);
        frames(n);
        input().pushGamepadAxis(GamepadAxis::RightX, 0);
        input().pushGamepadAxis(GamepadAxis::RightY, 0);
        seconds(1.5f);
    }
    ASSERT_TRUE(onTarget);
    input().pushGamepadAxis(GamepadAxis::RightTrigger, 1);
    frames(1);
    input().pushGamepadAxis(GamepadAxis::RightTrigger, 0);
    frames(1);
    EXPECT_EQ(game::GameManager::Instance().KillTotal(), 1);
    input().pushGamepadAxis(GamepadAxis::LeftTrigger, 0);

    for (int i = 0; i < 60 * 12 && !interludeShown(); ++i) frames(1);
    ASSERT_TRUE(interludeShown());
    padButton(GamepadButton::South); // the ring comes up on the interlude's button and presses it
    frames(10);
    EXPECT_NE(active("LevelComplete"), nullptr);
    EXPECT_EQ(prefs->getInt(game::SavedKeys::LevelUnlock), 2);
}

TEST_F(DesktopControlsTest, EscapeStartAndFocusLossPauseTheHunt) {
    loadLevel(2);
    ASSERT_TRUE(click("PlayButton"));
    frames(3);
    ASSERT_TRUE(input().cursorLocked());

    key(Key::Escape);
    EXPECT_NE(active("PausePanel"), nullptr);
    EXPECT_EQ(eng->clock().timeScale(), 0.0f);
    EXPECT_FALSE(input().cursorLocked()) << "the pause gives the pointer back";
    key(Key::Escape);
    EXPECT_EQ(active("PausePanel"), nullptr);
    EXPECT_EQ(eng->clock().timeScale(), 1.0f);
    EXPECT_TRUE(input().cursorLocked());

    padButton(GamepadButton::Start);
    EXPECT_NE(active("PausePanel"), nullptr);
    padButton(GamepadButton::East);
    EXPECT_EQ(active("PausePanel"), nullptr);

    input().pushFocusLost();
    frames(2);
    EXPECT_NE(active("PausePanel"), nullptr);
    EXPECT_FALSE(input().cursorLocked());
}

TEST_F(DesktopControlsTest, ScopedLookTurnsLessByTheRatioOfTheFieldsOfView) {
    loadLevel(2);
    ASSERT_TRUE(click("PlayButton"));
    frames(3);
    auto* look = eng->findObjectOfType<game::PlayerLook>();
    ASSERT_NE(look, nullptr);
    const float before = look->PlayerYTargetAngle;
    input().pushMouseMotion({50, 0});
    frames(1);
    EXPECT_NEAR(look->PlayerYTargetAngle - before, 50 * 0.12f, 1e-3);

    key(Key::Equals); // zoom step: the scope comes up at 3.0
    input().pushKey(Key::LeftShift, true);
    frames(20);
    ASSERT_TRUE(controls()->isScoped());
    const float fov = playScreen()->targetZoom;
    EXPECT_NEAR(fov, 60 - 11 * 3.0f, 1e-3);
    const float expected = std::tan(glm::radians(fov / 2)) / std::tan(glm::radians(30.0f));
    EXPECT_NEAR(controls()->lookScale(), expected, 1e-4);
    const float scopedBefore = look->PlayerYTargetAngle;
    input().pushMouseMotion({50, 0});
    frames(1);
    EXPECT_NEAR(look->PlayerYTargetAngle - scopedBefore, 50 * 0.12f * expected, 1e-3);
    input().pushKey(Key::LeftShift, false);
    frames(3);
    EXPECT_FALSE(controls()->isScoped()) << "releasing the held scope puts it away";
}

TEST_F(DesktopControlsTest, TheScopeToggleSettingAndRemappedKeysApply) {
    prefs->setInt(game::PlayerSettings::kScopeToggle, 1);
    prefs->setString(game::PlayerSettings::keyOf(game::PlayerAction::Fire), "F");
    prefs->setString(game::PlayerSettings::keyOf(game::PlayerAction::Scope), "Q");
    prefs->setInt(game::PlayerSettings::kInvertY, 1);
    loadLevel(2);
    ASSERT_TRUE(click("PlayButton"));
    frames(3);
    key(Key::Q);
    frames(20);
    EXPECT_TRUE(controls()->isScoped()) << "a toggled scope stays up after the key is let go";
    key(Key::Q);
    frames(3);
    EXPECT_FALSE(controls()->isScoped());

    auto* look = eng->findObjectOfType<game::PlayerLook>();
    const float pitch = look->PlayerXTargetAngle;
    input().pushMouseMotion({0, 20});
    frames(1);
    EXPECT_LT(look->PlayerXTargetAngle, pitch) << "inverted: the mouse pulled back looks up";

    const int counter = game::GameManager::Instance().BulletsCounter;
    key(Key::Space);
    EXPECT_EQ(game::GameManager::Instance().BulletsCounter, counter) << "Space no longer fires";
    key(Key::F);
    EXPECT_EQ(game::GameManager::Instance().BulletsCounter, counter + 1);
}

// Escape and B go back out of each panel of the menu, the one opened last first; on the main panel
// itself the back key keeps the menu's own rule (its rate-us prompt), and nothing quits the game.
TEST_F(DesktopControlsTest, EscapeAndBGoBackOneLevelAtATimeInTheMenus) {
    prefs->setInt(game::SavedKeys::Privacy, 1);
    ASSERT_TRUE(openMenu(5));
    ASSERT_NE(active("MainMenuPanle"), nullptr);
    bool pad = false;
    // Escape and B in turn.
    auto back = [&] {
        pad ? padButton(GamepadButton::East) : key(Key::Escape);
        pad = !pad;
        frames(3);
    };
    auto onlyMain = [&](const char* after) {
        EXPECT_NE(active("MainMenuPanle"), nullptr) << after;
        for (const char* panel : {"SettingPanel", "PlayerSettingsPanel", "QualityDialog", "LevelSelectionPanel",
                                  "GunSelectionPanel", content::garage::kPanel, "RateUsPanel", "ExitPanel"})
            EXPECT_EQ(active(panel), nullptr) << panel << " still open after " << after;
    };

    // Two levels deep: the controls panel over the settings.
    ASSERT_TRUE(click("Settings"));
    ASSERT_TRUE(click("ControlsButton"));
    ASSERT_NE(active("PlayerSettingsPanel"), nullptr);
    back();
    EXPECT_EQ(active("PlayerSettingsPanel"), nullptr);
    EXPECT_NE(active("SettingPanel"), nullptr) << "one level at a time";
    back();
    onlyMain("the settings");

    // The quality dialog inside the settings.
    ASSERT_TRUE(click("Settings"));
    ASSERT_TRUE(click("QualityButton"));
    ASSERT_NE(active("QualityDialog"), nullptr);
    back();
    EXPECT_EQ(active("QualityDialog"), nullptr);
    EXPECT_NE(active("SettingPanel"), nullptr);
    back();
    onlyMain("the quality dialog");

    // The level selection, the shop and the garage go straight back to the main panel.
    for (const char* opener : {"Play", "Shop", content::garage::kOpenButton}) {
        ASSERT_TRUE(click(opener)) << opener;
        EXPECT_EQ(active("MainMenuPanle"), nullptr) << opener;
        back();
        onlyMain(opener);
    }

    // The exit dialog: back means "no".
    ASSERT_TRUE(click("Exit"));
    ASSERT_NE(active("ExitPanel"), nullptr);
    back();
    onlyMain("the exit dialog");

    // On the main panel the back key asks for a rating, and goes back from that prompt too.
    back();
    EXPECT_NE(active("RateUsPanel"), nullptr) << "the main panel's own back rule";
    back();
    onlyMain("the rate-us prompt");
    EXPECT_FALSE(eng->subsystem<Services>().quit().isQuitRequested());
}

} // namespace
