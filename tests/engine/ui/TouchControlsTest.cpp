// On-screen joystick, button and touch zone, read the way the game reads them: through the
// Input model, from an update in the same frame.
#include <cmath>

#include "UiFixture.h"

namespace uitest {
namespace {

class AxisReader final : public Component {
public:
    std::vector<Vec2> axes;
    std::vector<bool> jumpDown;

protected:
    void update() override {
        Input& in = engine().subsystem<Input>();
        axes.emplace_back(in.axis(Input::kHorizontal), in.axis(Input::kVertical));
        jumpDown.push_back(in.buttonDown(Input::kJump));
    }
};

class TouchControlsTest : public UiFixture {
protected:
    TouchControlsTest() {
        // A 200 x 200 joystick centred at (200, 500): radius 100.
        stick = &makeWidget("Stick", anchoredAt({0, 0}, {100, 400}, {200, 200})).addComponent<VirtualJoystick>();
        jump = &makeWidget("Jump", anchoredAt({0, 0}, {1000, 500}, {120, 120})).addComponent<VirtualButton>();
        reader = &engine.activeScene().createObject("Reader").addComponent<AxisReader>();
    }
    static constexpr Vec2 kStickCentre{200, 500};
    VirtualJoystick* stick;
    VirtualButton* jump;
    AxisReader* reader;
};

TEST_F(TouchControlsTest, JoystickWritesTheAxesSeenByThisFramesUpdate) {
    struct Case {
        const char* name;
        Vec2 offset; // from the centre, pixels
        Vec2 axes;
    };
    const std::vector<Case> cases = {
        {"near the right edge", {90, 0}, {0.9f, 0}},
        {"half up", {0, -50}, {0, 0.5f}}, // screen y down is axis y up
        {"down left", {-30, 40}, {-0.3f, -0.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reader->axes.clear();
        down(1, kStickCentre + c.offset);
        ASSERT_EQ(reader->axes.size(), 1u);
        EXPECT_NEAR(reader->axes[0].x, c.axes.x, 1e-5);
        EXPECT_NEAR(reader->axes[0].y, c.axes.y, 1e-5);
        EXPECT_NEAR(stick->value().x, c.axes.x, 1e-5);
        EXPECT_NEAR(input.axisRaw(Input::kVertical), c.axes.y, 1e-5);
        up(1, kStickCentre + c.offset);
        EXPECT_EQ(stick->value(), Vec2(0));
        EXPECT_FALSE(input.hasVirtualAxis(Input::kHorizontal));
    }
    // Dragged beyond the rim the knob stays on the unit circle.
    down(1, kStickCentre);
    EXPECT_EQ(stick->value(), Vec2(0));
    move(1, kStickCentre + Vec2{300, 400});
    EXPECT_NEAR(reader->axes.back().x, 0.6f, 1e-5);
    EXPECT_NEAR(reader->axes.back().y, -0.8f, 1e-5);
    up(1, kStickCentre + Vec2{300, 400});
}

TEST_F(TouchControlsTest, JoystickFollowsTheFingerAndGivesTheKeysBackOnRelease) {
    input.pushKey(Key::A, true);
    step();
    down(1, kStickCentre + Vec2{50, 0});
    EXPECT_FLOAT_EQ(input.axisRaw(Input::kHorizontal), 0.5f); // the joystick overrides the key
    move(1, kStickCentre + Vec2{0, 100});
    EXPECT_FLOAT_EQ(input.axisRaw(Input::kHorizontal), 0);
    EXPECT_FLOAT_EQ(input.axisRaw(Input::kVertical), -1);
    up(1, kStickCentre + Vec2{0, 100});
    EXPECT_FLOAT_EQ(input.axisRaw(Input::kHorizontal), -1); // the held key again
    EXPECT_FLOAT_EQ(input.axisRaw(Input::kVertical), 0);
}

TEST_F(TouchControlsTest, JoystickDeactivatedWhileHeldReleasesTheAxes) {
    down(1, kStickCentre + Vec2{90, 0});
    EXPECT_FLOAT_EQ(input.axisRaw(Input::kHorizontal), 0.9f);
    stick->gameObject().setActive(false);
    EXPECT_FALSE(input.hasVirtualAxis(Input::kHorizontal));
    stick->gameObject().setActive(true);
    move(1, kStickCentre + Vec2{-100, 0}); // the old touch no longer drives it
    EXPECT_FALSE(input.hasVirtualAxis(Input::kHorizontal));
    up(1, kStickCentre);
}

TEST_F(TouchControlsTest, JoystickDeadZone) {
    GameObject& o = makeWidget("Deadzone", anchoredAt({0, 0}, {600, 0}, {200, 200}));
    VirtualJoystick& dz = o.addComponent<VirtualJoystick>(VirtualJoystickDesc{.horizontalAxis = "Steer",
                                                                            .verticalAxis = "Throttle",
                                                                            .deadZone = 0.2f});
    down(1, {700 + 15, 100});
    EXPECT_EQ(dz.value(), Vec2(0));
    EXPECT_FLOAT_EQ(input.axisRaw("Steer"), 0);
    move(1, {700 + 60, 100}); // 0.6 of the radius: (0.6 - 0.2) / 0.8
    EXPECT_NEAR(input.axisRaw("Steer"), 0.5f, 1e-5);
    EXPECT_FALSE(input.hasVirtualAxis(Input::kHorizontal)); // the default joystick is untouched
    up(1, {760, 100});
}

TEST_F(TouchControlsTest, VirtualButtonHoldsJumpFromPressToRelease) {
    const Vec2 onJump{1060, 560};
    down(1, onJump);
    EXPECT_EQ(reader->jumpDown.back(), true); // this frame's update saw the press
    EXPECT_TRUE(input.button(Input::kJump));
    move(1, {10, 10}); // sliding off keeps it held
    EXPECT_TRUE(input.button(Input::kJump));
    EXPECT_EQ(reader->jumpDown.back(), false);
    up(1, {10, 10});
    EXPECT_FALSE(input.button(Input::kJump));
    EXPECT_TRUE(input.buttonUp(Input::kJump));

    // Disabling it while held lets go of the button.
    down(1, onJump);
    jump->setEnabled(false);
    EXPECT_FALSE(input.button(Input::kJump));
    up(1, onJump);
}

TEST_F(TouchControlsTest, JoystickAndButtonWorkTogetherWithTwoFingers) {
    input.pushTouchDown(1, kStickCentre + Vec2{0, -100});
    input.pushTouchDown(2, {1060, 560});
    step();
    EXPECT_FLOAT_EQ(input.axisRaw(Input::kVertical), 1);
    EXPECT_TRUE(input.buttonDown(Input::kJump));
    input.pushTouchUp(2, {1060, 560});
    step();
    EXPECT_FLOAT_EQ(input.axisRaw(Input::kVertical), 1);
    EXPECT_FALSE(input.button(Input::kJump));
}

class TouchZoneTest : public UiFixture {
protected:
    TouchZoneTest() {
        zone = &makeWidget("TouchControl", anchoredAt({0, 0}, {640, 0}, {640, 720})).addComponent<TouchZone>();
    }
    TouchZone* zone;
};

TEST_F(TouchZoneTest, DragsBecomeTheLookDelta) {
    down(1, {800, 300});
    EXPECT_EQ(zone->lookDelta(), Vec2(0));
    move(1, {830, 290});
    EXPECT_EQ(zone->lookDelta(), Vec2(30, -10));
    step(); // no movement this frame
    EXPECT_EQ(zone->lookDelta(), Vec2(0));
    move(1, {100, 290}); // leaving the zone does not let go
    EXPECT_EQ(zone->lookDelta(), Vec2(-730, 0));
    up(1, {100, 290});
    step();
    EXPECT_EQ(zone->lookDelta(), Vec2(0));

    // A drag that starts outside the zone never feeds it.
    down(2, {100, 300});
    move(2, {900, 300});
    EXPECT_EQ(zone->lookDelta(), Vec2(0));
    up(2, {900, 300});
}

TEST_F(TouchZoneTest, SmoothingFollowsAFractionOfTheMovementEachFrame) {
    struct Case {
        float smoothing;
        float firstFrame, secondFrame; // look x after a 100-pixel move, then a still frame
    };
    for (const Case& c : std::vector<Case>{{0, 100, 0}, {0.5f, 55, 24.75f}, {1, 10, 9}, {7, 10, 9}}) {
        SCOPED_TRACE(c.smoothing);
        zone->setSmoothing(c.smoothing);
        down(1, {700, 300});
        move(1, {800, 300});
        EXPECT_NEAR(zone->lookDelta().x, c.firstFrame, 1e-3);
        step();
        EXPECT_NEAR(zone->lookDelta().x, c.secondFrame, 1e-3);
        up(1, {800, 300});
        zone->setEnabled(false); // resets the delta between cases
        zone->setEnabled(true);
    }
    EXPECT_FLOAT_EQ(zone->smoothing(), 1);
    zone->setSmoothing(std::nanf(""));
    EXPECT_FLOAT_EQ(zone->smoothing(), 1);
    EXPECT_EQ(log.count("non-finite smoothing"), 1);
}

} // namespace
} // namespace uitest
