// Aiming: touch drags and axes turn the rig within its limits, finer when zoomed; the zoom strip;
// the thermal camera; the 2D mover kept inside the view.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/Widgets.h"
#include "game/hunt/PlayScreenController.h"
#include "game/shooting/PlayerLook.h"
#include "game/shooting/PlayerLookLimit.h"
#include "game/shooting/ThermalCamView.h"
#include "game/shooting/moveGun.h"
#include "game/state/GameManager.h"
#include "game/state/GameReset.h"
#include "support/LogCapture.h"

using namespace game;

namespace {

// Seconds that pass in one engine step. Durations below are frame counts times this value, so 30
// frames make one second.
constexpr float kFrame = 1.0f / 30.0f;

// Builds the smallest scene in which a rig can aim: a started-play screen, a zoom slider, a tagged
// object with the limits, and the rig itself. The raw pointers refer to objects in the engine's
// scene, so they hold only as long as the engine does.
class LookTest : public ::testing::Test {
protected:
    // Declared before the engine because members are built in order and destroyed in reverse: the
    // engine is handed a raw pointer to the store, which must outlive it.
    std::unique_ptr<engine::PrefStore> store = engine::makeMemoryPrefStore();
    engine::Engine eng{engine::EngineDesc{.dataFolder = {}, .randomSeed = 1, .prefs = store.get()}};
    engine::Input& input = eng.subsystem<engine::Input>();
    PlayScreenController* screen = nullptr;
    engine::Slider* slider = nullptr;
    PlayerLookLimit* limit = nullptr;
    PlayerLook* look = nullptr;
    engine::GameObject* rig = nullptr;

    void SetUp() override {
        resetProcess();
        screen = &eng.activeScene().createObject("PlayScreen").addComponent<PlayScreenController>();
        slider = &eng.activeScene().createObject("ZoomSlider").addComponent<engine::Slider>(
            engine::SliderDesc{.minValue = 1, .maxValue = 4, .value = 1});
        engine::GameObject& pos = eng.activeScene().createObject("PlayerPos");
        pos.setTag("PlayerPos");
        limit = &pos.addComponent<PlayerLookLimit>();
        // Wide limits, so that a drag of 100 pixels is not cut short. Tests about clamping set
        // narrower ones.
        limit->left = limit->right = 180;
        limit->up = limit->down = 80;
        rig = &eng.activeScene().createObject("Rig");
        look = &rig->addComponent<PlayerLook>();
        // The screen and the slider are wired by hand before the first step, while the limit is
        // left for the component to find.
        look->PlayScreenCtrl = screen;
        look->ZoomSlider = slider;
        eng.step(kFrame);
    }
    void TearDown() override { resetProcess(); }

    void step(int frames = 1) { eng.run(frames, kFrame); }
    // A finger that goes down at `at` in one frame and moves by `by` in the next.
    void drag(int64_t finger, engine::Vec2 at, engine::Vec2 by) {
        // Down and move go into separate frames, so the finger has a known earlier position and
        // the move counts as a displacement of `by`. The finger stays down afterwards; a caller
        // that needs another one releases it.
        input.pushTouchDown(finger, at);
        step();
        input.pushTouchMove(finger, at + by);
        step();
    }
};

struct SensitivityCase {
    float zoom;
    int right;
    float yaw;
};

TEST_F(LookTest, DragSensitivityIsDividedByTheZoom) {
    // The yaw is the 100 pixels divided by the zoom, then held to the right limit: 100 / 4 = 25,
    // 100 / 2 = 50, 100 / 1 = 100, and in the last row 100 is cut to 30.
    const SensitivityCase cases[] = {{4, 180, 25}, {2, 180, 50}, {1, 180, 100}, {1, 30, 30}};
    int finger = 1;
    for (const SensitivityCase& c : cases) {
        SCOPED_TRACE(c.zoom);
        // The target angle carries over from one drag to the next, so it is cleared to let each
        // case measure from zero.
        look->PlayerYTargetAngle = 0;
        limit->right = c.right;
        slider->setValue(c.zoom);
        drag(finger, {640, 360}, {100, 0});
        EXPECT_NEAR(look->PlayerYTargetAngle, c.yaw, 1e-3);
        // Lifts the finger where the drag left it, so that the next case starts with a single new
        // touch.
        input.pushTouchUp(finger, {740, 360});
        step();
        ++finger;
    }
}

TEST_F(LookTest, LimitsHoldHoweverFarThePlayerDrags) {
    // Four different values, so that a swap of two sides would show. Right and down limit the
    // positive angles, left and up the negative ones.
    limit->right = 30;
    limit->left = 10;
    limit->up = 5;
    limit->down = 15;
    input.pushTouchDown(1, {640, 360});
    step();
    // Each move adds 200 pixels to the right and 100 down, 4000 and 2000 in all at zoom 1. The
    // limits are checked in every frame, not only at the end, to catch a passing overshoot.
    for (int i = 1; i <= 20; ++i) {
        input.pushTouchMove(1, {640.0f + 200.0f * float(i), 360.0f + 100.0f * float(i)});
        step();
        EXPECT_LE(look->PlayerYTargetAngle, 30);
        EXPECT_LE(look->PlayerXTargetAngle, 15);
    }
    EXPECT_EQ(look->PlayerYTargetAngle, 30);
    EXPECT_EQ(look->PlayerXTargetAngle, 15) << "a drag towards the bottom of the screen looks down to the limit";
    for (int i = 1; i <= 20; ++i) {
        // Carries on from the last position, (4640, 2360), and runs back twice as fast to (-3360,
        // -1640), far enough to cross the whole range to the opposite limits.
        input.pushTouchMove(1, {4640.0f - 400.0f * float(i), 2360.0f - 200.0f * float(i)});
        step();
    }
    EXPECT_EQ(look->PlayerYTargetAngle, -10);
    EXPECT_EQ(look->PlayerXTargetAngle, -5);
}

TEST_F(LookTest, ARigTurnsTowardsItsTargetOnTheRealClock) {
    limit->right = 90;
    limit->up = 80;
    eng.clock().setTimeScale(0); // the bullet camera has stopped the game clock
    slider->setValue(4);
    // At zoom 4 the drag gives 100 / 4 = 25 degrees of yaw and -40 / 4 = -10 of pitch. Screen y
    // grows downwards, so a negative move means up, and a negative pitch looks up.
    drag(1, {640, 360}, {100, -40}); // right and up
    EXPECT_NEAR(look->PlayerYTargetAngle, 25, 1e-3);
    EXPECT_NEAR(look->PlayerXTargetAngle, -10, 1e-3);
    // Five seconds of real time for the rig to close in on its target. With the time scale at 0, a
    // turn driven by game time would not move at all.
    step(150);
    const engine::Vec3 forward = rig->transform().forward();
    const engine::Vec3 expected =
        engine::quatFromEulerDegrees({-10, 25, 0}) * engine::kForward;
    EXPECT_NEAR(glm::distance(forward, expected), 0, 1e-3);
    EXPECT_GT(forward.y, 0) << "looks up";
    EXPECT_GT(forward.x, 0) << "looks right";
}

TEST_F(LookTest, ATouchOnTheZoomStripNeverTurnsTheRig) {
    const engine::Quat before = rig->transform().rotation();
    input.pushTouchDown(3, {50, 300}); // x < 128 on a 1280-pixel screen
    step();
    EXPECT_EQ(look->ZoomTouchId, input.touches()[0].fingerId);
    for (int i = 1; i <= 10; ++i) {
        // The first move already takes the finger to x = 150, outside the strip. It must still not
        // turn the rig: where the touch went down decides, not where it is now.
        input.pushTouchMove(3, {50.0f + 100.0f * float(i), 300});
        step();
    }
    EXPECT_EQ(look->PlayerYTargetAngle, 0);
    EXPECT_EQ(rig->transform().rotation(), before);

    input.pushTouchUp(3, {1050, 300});
    step();
    EXPECT_EQ(look->ZoomTouchId, PlayerLook::kNoTouch);
    EXPECT_EQ(PlayerLook::kNoTouch, INT_MIN);
    // The next finger, outside the strip, turns it.
    drag(4, {600, 300}, {30, 0});
    EXPECT_GT(look->PlayerYTargetAngle, 0);
}

TEST_F(LookTest, AxesTurnOnTheGameClock) {
    slider->setValue(2);
    input.setVirtualAxis("Horizontal", 1);
    input.setVirtualAxis("Vertical", 1);
    step(30);
    // 30 frames at axis value 1 and 10 degrees per second, divided by the zoom of 2, come to 5
    // degrees. Pushing the vertical axis up gives the same amount with a negative sign.
    EXPECT_NEAR(look->PlayerYTargetAngle, 30 * 1 * 10 * kFrame / 2, 1e-3);
    EXPECT_NEAR(look->PlayerXTargetAngle, -30 * 1 * 10 * kFrame / 2, 1e-3);
    const float yaw = look->PlayerYTargetAngle;
    eng.clock().setTimeScale(0);
    // The axes are still held at 1 here, so only the stopped game clock can keep the angle
    // unchanged.
    step(30);
    EXPECT_EQ(look->PlayerYTargetAngle, yaw);
}

TEST_F(LookTest, HeldStillWhileLockedOrBeforeTheGameStarts) {
    // Each pass sets just one of the two obstacles: first unlocked but not started, then started
    // but locked. Either must be enough alone.
    for (int lockedCase = 0; lockedCase < 2; ++lockedCase) {
        SCOPED_TRACE(lockedCase ? "DontMove" : "not started");
        screen->IsGameStarted = lockedCase == 1;
        look->call("LockMove", lockedCase == 1 ? 1 : 0);
        EXPECT_EQ(look->DontMove, lockedCase == 1);
        const engine::Quat before = rig->transform().rotation();
        drag(7 + lockedCase, {640, 360}, {300, 50});
        step(10);
        EXPECT_EQ(look->PlayerYTargetAngle, 0);
        EXPECT_EQ(rig->transform().rotation(), before);
        input.pushTouchUp(7 + lockedCase, {940, 410});
        step();
    }
}

TEST_F(LookTest, AZeroZoomDoesNotMakeTheSensitivityInfinite) {
    testing_support::LogCapture log;
    // The fixture's slider cannot go below 1, so a zoom of 0 needs one with a lower minimum.
    engine::Slider& loose = eng.activeScene().createObject("Loose").addComponent<engine::Slider>(
        engine::SliderDesc{.minValue = 0, .maxValue = 4, .value = 0});
    look->ZoomSlider = &loose;
    drag(1, {640, 360}, {10, 0});
    // 10 pixels give 10 degrees, the same as at zoom 1.
    EXPECT_NEAR(look->PlayerYTargetAngle, 10, 1e-3);
    EXPECT_TRUE(log.contains("cannot divide"));
    step(20);
    EXPECT_TRUE(std::isfinite(rig->transform().rotation().w));
}

TEST_F(LookTest, StartTakesTheRigsAnglesAndTheLimitOfThePlayerPos) {
    engine::GameObject& turned = eng.activeScene().createObject("Turned");
    // The rotation is set before the component is added, so that its start reads these angles.
    turned.transform().setRotation(engine::quatFromEulerDegrees({10, 40, 0}));
    auto& other = turned.addComponent<PlayerLook>();
    other.PlayScreenCtrl = screen;
    other.ZoomSlider = slider;
    step();
    EXPECT_NEAR(other.OffsetX, 10, 1e-3);
    EXPECT_NEAR(other.OffsetY, 40, 1e-3);
    EXPECT_EQ(other.PlayerLimit.get(), limit);
    // With no input the rig keeps its start orientation.
    step(30);
    // A quaternion and its negative describe the same rotation, hence the absolute value of the
    // dot product.
    EXPECT_NEAR(std::abs(glm::dot(turned.transform().rotation(), engine::quatFromEulerDegrees({10, 40, 0}))), 1, 1e-5);
}

// --- the thermal camera and the 2D mover --------------------------------------------------------------

TEST(ThermalCamViewTest, FollowsTheNormalCamerasFieldOfView) {
    engine::Engine eng;
    auto& normal = eng.activeScene().createObject("Normal").addComponent<engine::Camera>();
    engine::GameObject& thermal = eng.activeScene().createObject("Thermal");
    auto& own = thermal.addComponent<engine::Camera>();
    auto& view = thermal.addComponent<ThermalCamView>();
    view.NormalCam = &normal;
    normal.setFieldOfView(23);
    eng.step(kFrame);
    EXPECT_EQ(own.fieldOfView(), 23);
    // A second value shows that the field of view is followed from frame to frame and not copied
    // once at the start.
    normal.setFieldOfView(49);
    eng.step(kFrame);
    EXPECT_EQ(own.fieldOfView(), 49);
}

class MoveGunTest : public ::testing::Test {
protected:
    engine::Engine eng;
    engine::Input& input = eng.subsystem<engine::Input>();
    engine::Camera* camera = nullptr;
    engine::GameObject* body = nullptr;
    moveGun* mover = nullptr;

    void SetUp() override {
        engine::GameObject& cam = eng.activeScene().createObject("Main Camera");
        // The mover is given no camera by the fixture; the tag marks this one as the main camera.
        cam.setTag("MainCamera");
        camera = &cam.addComponent<engine::Camera>();
        body = &eng.activeScene().createObject("Scope");
        body->transform().setPosition({0, 0, 10});
        mover = &body->addComponent<moveGun>();
        eng.step(kFrame);
    }
};

TEST_F(MoveGunTest, StopsAtTheEdgesOfTheView) {
    struct Case {
        float horizontal, vertical;
        float x, y; // viewport fractions reached
    };
    // One axis at a time is pushed in one direction. The margins differ: 0.04 of the width at the
    // sides, 0.07 of the height at top and bottom.
    for (const Case c : {Case{1, 0, 0.96f, 0.5f}, Case{-1, 0, 0.04f, 0.5f}, Case{0, 1, 0.5f, 0.93f}, Case{0, -1, 0.5f, 0.07f}}) {
        // Back to the middle of the view, since the previous case left the body at an edge. The 60
        // frames that follow are two seconds, enough to reach the next one.
        body->transform().setPosition({0, 0, 10});
        input.setVirtualAxis("Horizontal", c.horizontal);
        input.setVirtualAxis("Vertical", c.vertical);
        eng.run(60, kFrame);
        const engine::Vec3 v = camera->worldToViewportPoint(body->transform().position());
        EXPECT_NEAR(v.x, c.x, 1e-3);
        EXPECT_NEAR(v.y, c.y, 1e-3);
        EXPECT_NEAR(v.z, 10, 1e-3) << "at the same depth";
    }
}

TEST_F(MoveGunTest, AMovingFirstTouchTakesOverAndSpeedIsPerGameSecond) {
    mover->speed = 3;
    input.pushTouchDown(1, {640, 360});
    eng.step(kFrame);
    input.pushTouchMove(1, {600, 300}); // left and up on the screen
    eng.step(kFrame);
    const engine::Vec3 p = body->transform().position();
    // The touch moved by (-40, -60) pixels and y is flipped for the world, giving (-40, 60). Only
    // the direction counts: it is normalised, then scaled by 3 units per second for one frame,
    // which is 0.1 units.
    const engine::Vec3 expected = engine::Vec3(0, 0, 10) + glm::normalize(engine::Vec3(-40, 60, 0)) * 3.0f * kFrame;
    EXPECT_NEAR(glm::distance(p, expected), 0, 1e-4);

    // Nothing moves it when both values are 0.
    eng.step(kFrame); // the touch is stationary now
    EXPECT_EQ(body->transform().position(), p);
}

} // namespace
