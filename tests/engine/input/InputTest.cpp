// The input model driven frame by frame with injected platform events.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "support/LogCapture.h"
#include "engine/input/Input.h"

using namespace engine;

namespace {

// Smoothed-axis expectations depend on this length: a ramp of 3 per second moves 3/60 = 0.05 per
// frame, so 20 frames cover 0 to 1.
constexpr float kFrame = 1.0f / 60.0f;

using testing_support::LogCapture;

// Events pushed through the push calls show up only after the next step(), so a test pushes
// everything for one frame, steps once, then reads. Setters such as setVirtualButton take effect
// without a step.
class InputTest : public ::testing::Test {
protected:
    void step() { engine.step(kFrame); }

    // A fixed seed makes each run start from the same random state, so a failure can be repeated.
    static EngineDesc seeded() {
        EngineDesc desc;
        desc.randomSeed = 7;
        return desc;
    }
    // Declaration order matters here. Members are built top to bottom and destroyed in reverse, so
    // the capture is in place before the engine starts and outlives its shutdown, and the input
    // reference is bound only once the engine exists.
    LogCapture log;
    Engine engine{seeded()};
    Input& input = engine.subsystem<Input>();
};

// --- touches -----------------------------------------------------------------------------------

TEST_F(InputTest, TouchGoesThroughBeganMovedStationaryEnded) {
    // 42 is the platform's own id for the touch. It is needed again for each later event of this
    // touch, while readers see the engine's small fingerId, here 0.
    input.pushTouchDown(42, {10, 10});
    step();
    ASSERT_EQ(input.touchCount(), 1);
    Touch t = input.touches()[0];
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.position, Vec2(10, 10));
    EXPECT_EQ(t.deltaPosition, Vec2(0, 0));

    // No event is pushed for this frame; a touch still down is listed all the same, as Stationary.
    step();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Stationary);

    // Two moves in one frame: one Moved touch with the delta of both.
    input.pushTouchMove(42, {20, 12});
    input.pushTouchMove(42, {30, 15});
    step();
    t = input.touches()[0];
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.position, Vec2(30, 15));
    // The delta is measured from the position at the end of the last frame: (30, 15) - (10, 10) =
    // (20, 5). The start position stays where the touch went down.
    EXPECT_EQ(t.deltaPosition, Vec2(20, 5));
    EXPECT_EQ(t.startPosition, Vec2(10, 10));

    // A move back to where it stood at the end of the last frame is no movement.
    input.pushTouchMove(42, {31, 15});
    input.pushTouchMove(42, {30, 15});
    step();
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Stationary);

    // A release carries its own position, so the last bit of movement is not lost: (35, 16) - (30,
    // 15) = (5, 1) arrives together with the Ended phase.
    input.pushTouchUp(42, {35, 16});
    step();
    ASSERT_EQ(input.touchCount(), 1);
    t = input.touches()[0];
    EXPECT_EQ(t.phase, TouchPhase::Ended);
    EXPECT_EQ(t.position, Vec2(35, 16));
    EXPECT_EQ(t.deltaPosition, Vec2(5, 1));

    // An ended touch is listed for exactly one frame, then dropped.
    step();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_TRUE(log.problems().empty());
}

// A touch has one phase per frame, so a release in the frame of its down is held back to the next
// one. Otherwise a reader polling once per frame would miss either the Began or the Ended of a
// quick tap.
TEST_F(InputTest, TapWithinOneFrameShowsBeganThenEnded) {
    input.pushTouchDown(1, {100, 100});
    input.pushTouchMove(1, {104, 100});
    input.pushTouchUp(1, {106, 100});
    step();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(input.touches()[0].position, Vec2(104, 100)); // the move before the release applied

    // Nothing new is pushed; the Ended phase comes from the release kept over from the frame
    // before, with its own position.
    step();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
    EXPECT_EQ(input.touches()[0].position, Vec2(106, 100));

    step();
    EXPECT_EQ(input.touchCount(), 0);
}

// Holding back a release delays that touch alone. The second touch and the key are queued behind
// it and must still take effect in this frame, or one quick tap would add a frame of lag to all
// other input.
TEST_F(InputTest, HeldBackReleaseKeepsOtherTouchesAndKeysOnTime) {
    input.pushTouchDown(1, {0, 0});
    input.pushTouchUp(1, {0, 0});
    input.pushTouchDown(2, {50, 50});
    input.pushKey(Key::Space, true);
    step();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touches()[1].phase, TouchPhase::Began);
    EXPECT_TRUE(input.keyDown(Key::Space));
    step();
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
    // Stationary, not Began, proves that the second touch was handled once, in the first frame,
    // and not run again with the held-back release.
    EXPECT_EQ(input.touches()[1].phase, TouchPhase::Stationary);
}

// A cancel has no position. The touch is listed one last time, as with a release, but with a phase
// that lets readers tell a broken-off gesture from a finished one.
TEST_F(InputTest, CancelledTouchEndsAsCanceled) {
    input.pushTouchDown(9, {1, 2});
    step();
    input.pushTouchCancel(9);
    step();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Canceled);
    step();
    EXPECT_EQ(input.touchCount(), 0);
}

// Two numberings are in play: fingerId is the lowest number not in use, while the list is ordered
// by when touches began. Once an id has been freed and taken again, the two no longer agree.
TEST_F(InputTest, FingerIdsTakeTheLowestFreeNumberAndTouchesKeepTheirOrder) {
    input.pushTouchDown(1000, {0, 0});
    input.pushTouchDown(2000, {10, 0});
    input.pushTouchDown(3000, {20, 0});
    step();
    ASSERT_EQ(input.touchCount(), 3);
    EXPECT_EQ(input.touches()[0].fingerId, 0);
    EXPECT_EQ(input.touches()[1].fingerId, 1);
    EXPECT_EQ(input.touches()[2].fingerId, 2);

    input.pushTouchUp(2000, {10, 0});
    // Two steps are needed: the first shows the touch as Ended, still holding id 1, and the second
    // removes it and frees the id.
    step();
    step();
    ASSERT_EQ(input.touchCount(), 2);
    input.pushTouchDown(4000, {30, 0});
    step();
    ASSERT_EQ(input.touchCount(), 3);
    EXPECT_EQ(input.touches()[2].fingerId, 1); // the freed id, listed last: it began last
    // Lookup goes by fingerId, not by list index: touch(1) is the entry at index 2 here. An id
    // with no touch gives a null pointer, so callers have to check.
    ASSERT_NE(input.touch(1), nullptr);
    EXPECT_EQ(input.touch(1)->position, Vec2(30, 0));
    EXPECT_EQ(input.touch(7), nullptr);
}

TEST_F(InputTest, RawIdReusedInOneFrameStartsANewTouchNextFrame) {
    input.pushTouchDown(5, {0, 0});
    step();
    // The old touch needs this frame for its Ended phase, so the new down with the same raw id
    // waits for the next frame. Handled at once, it would either hide the release or look like a
    // second down of a held touch.
    input.pushTouchUp(5, {1, 1});
    input.pushTouchDown(5, {200, 200});
    step();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
    step();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(input.touches()[0].position, Vec2(200, 200));
    // The reused id is normal platform behaviour and must not raise the "went down again" message.
    EXPECT_TRUE(log.problems().empty());
}

// The settings are left untouched here, so this also pins mouse-as-touch as the default. The same
// button events feed both the touch list and the mouse state, and a reader may use either one.
TEST_F(InputTest, MouseActsAsFingerZeroWhenTheSettingIsOn) {
    input.pushMouseButton(MouseButton::Left, true, {300, 200});
    step();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_TRUE(input.touches()[0].fromMouse);
    EXPECT_EQ(input.touches()[0].fingerId, 0);
    EXPECT_TRUE(input.mouseButtonDown(MouseButton::Left));

    input.pushMouseMove({310, 190});
    step();
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Moved);
    // (310, 190) - (300, 200) = (10, -10), reported alike by the touch and by the mouse.
    EXPECT_EQ(input.touches()[0].deltaPosition, Vec2(10, -10));
    EXPECT_EQ(input.mouseDelta(), Vec2(10, -10));

    input.pushMouseButton(MouseButton::Left, false, {312, 190});
    step();
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(input.mouseButtonUp(MouseButton::Left));
    step();
    EXPECT_EQ(input.touchCount(), 0);

    // The right button and bare moves make no touch.
    input.pushMouseButton(MouseButton::Right, true, {0, 0});
    input.pushMouseMove({5, 5});
    step();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_TRUE(input.mouseButton(MouseButton::Right));
}

TEST_F(InputTest, MouseMakesNoTouchOnTouchScreens) {
    // Only the touch made from the mouse is switched off; the button and the pointer position are
    // still reported as usual. The release further down must not log an error about a touch that
    // never began.
    input.setSettings({.mouseActsAsTouch = false});
    input.pushMouseButton(MouseButton::Left, true, {300, 200});
    step();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_TRUE(input.mouseButton(MouseButton::Left));
    EXPECT_EQ(input.mousePosition(), Vec2(300, 200));
    input.pushMouseButton(MouseButton::Left, false, {300, 200});
    step();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_TRUE(log.problems().empty());
}

// --- keys and buttons ------------------------------------------------------------------------------

TEST_F(InputTest, KeyEdgesAcrossFrames) {
    // held is the state at the end of the frame; down and up are the edges seen during it. They
    // are independent: a press and release in one frame gives held = false with both edges true,
    // so a fast key tap is not lost.
    struct Case {
        const char* name;
        std::vector<std::pair<bool, bool>> events; // (down, repeat) pushed before the frame
        bool held, down, up;
    };
    // Each case starts from a released key; the frame under test is the first one.
    const std::vector<Case> cases = {
        {"press", {{true, false}}, true, true, false},
        {"press and release in one frame", {{true, false}, {false, false}}, false, true, true},
        {"repeat alone", {{true, true}}, false, false, false},
        {"release of a key never pressed", {{false, false}}, false, false, false},
    };
    // A new engine per case keeps a key left down by one case from affecting the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine fresh;
        Input& in = fresh.subsystem<Input>();
        for (auto [down, repeat] : c.events) in.pushKey(Key::F11, down, repeat);
        fresh.step(kFrame);
        EXPECT_EQ(in.key(Key::F11), c.held);
        EXPECT_EQ(in.keyDown(Key::F11), c.down);
        EXPECT_EQ(in.keyUp(Key::F11), c.up);
    }

    // A held key is down in its first frame only, and up in the frame it is released.
    input.pushKey(Key::W, true);
    step();
    input.pushKey(Key::W, true, true); // auto-repeat changes nothing
    step();
    EXPECT_TRUE(input.key(Key::W));
    EXPECT_FALSE(input.keyDown(Key::W));
    input.pushKey(Key::W, false);
    step();
    EXPECT_FALSE(input.key(Key::W));
    EXPECT_TRUE(input.keyUp(Key::W));
    step();
    EXPECT_FALSE(input.keyUp(Key::W));
}

// anyKeyDown reports new presses, not held keys. Nothing pressed in the loop is released, so from
// the second round on it also shows that controls still held from earlier rounds do not count
// again.
TEST_F(InputTest, AnyKeyDownCountsKeysMouseAndControllerButtonsOnce) {
    step();
    EXPECT_FALSE(input.anyKeyDown());
    for (int source = 0; source < 4; ++source) {
        SCOPED_TRACE(source);
        if (source == 0) input.pushKey(Key::G, true);
        if (source == 1) input.pushKey(Key::Unknown, true); // a key the platform could not name
        if (source == 2) input.pushMouseButton(MouseButton::Middle, true, {0, 0});
        if (source == 3) input.pushGamepadButton(GamepadButton::North, true);
        step();
        EXPECT_TRUE(input.anyKeyDown());
        step();
        EXPECT_FALSE(input.anyKeyDown()); // still held, no longer new
    }
    // G is still down from the first round, so this is only an auto-repeat and must not count as a
    // press.
    input.pushKey(Key::G, true, true);
    step();
    EXPECT_FALSE(input.anyKeyDown());
}

// Each source is taken through press, hold and release, one frame each, to check that a named
// button has the same edges whichever key or controller button drives it.
TEST_F(InputTest, JumpAndBackFromEverySource) {
    struct Case {
        const char* name;
        std::function<void(Input&, bool)> push;
        std::string_view button;
    };
    const std::vector<Case> cases = {
        {"space", [](Input& in, bool d) { in.pushKey(Key::Space, d); }, Input::kJump},
        {"south", [](Input& in, bool d) { in.pushGamepadButton(GamepadButton::South, d); }, Input::kJump},
        {"escape", [](Input& in, bool d) { in.pushKey(Key::Escape, d); }, Input::kBack},
        {"east", [](Input& in, bool d) { in.pushGamepadButton(GamepadButton::East, d); }, Input::kBack},
        {"back", [](Input& in, bool d) { in.pushGamepadButton(GamepadButton::Back, d); }, Input::kBack},
    };
    // With a new engine per case the button can only come from the source under test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine fresh;
        Input& in = fresh.subsystem<Input>();
        c.push(in, true);
        fresh.step(kFrame);
        EXPECT_TRUE(in.buttonDown(c.button));
        EXPECT_TRUE(in.button(c.button));
        // backPressed has to agree with the kBack button and stay false for the jump sources, so
        // one comparison serves both kinds of case.
        EXPECT_EQ(in.backPressed(), c.button == Input::kBack);
        fresh.step(kFrame);
        EXPECT_FALSE(in.buttonDown(c.button));
        EXPECT_TRUE(in.button(c.button));
        c.push(in, false);
        fresh.step(kFrame);
        EXPECT_TRUE(in.buttonUp(c.button));
        EXPECT_FALSE(in.button(c.button));
    }
}

// The player's bindings replace the default keys of the axes, jump and back; the arrows stay on
// the axes and the controller keeps its buttons.
TEST_F(InputTest, KeyBindingsReplaceTheDefaultKeys) {
    // Fields are named because a swapped pair of keys would still compile.
    input.setKeyBindings({.left = Key::J, .right = Key::L, .down = Key::K, .up = Key::I, .jump = Key::B, .back = Key::P,
                          .fullscreen = Key::F10});
    struct Case {
        Key key;
        std::string_view axis;
        float value;
    };
    for (const Case c : {Case{Key::J, Input::kHorizontal, -1}, Case{Key::L, Input::kHorizontal, 1},
                         Case{Key::K, Input::kVertical, -1}, Case{Key::I, Input::kVertical, 1},
                         Case{Key::Left, Input::kHorizontal, -1}, Case{Key::Up, Input::kVertical, 1},
                         Case{Key::A, Input::kHorizontal, 0}, Case{Key::W, Input::kVertical, 0}}) {
        SCOPED_TRACE(keyName(c.key));
        input.pushKey(c.key, true);
        step();
        EXPECT_EQ(input.axisRaw(c.axis), c.value);
        // The release gets a frame of its own before the next case. With J still held, pressing L
        // would cancel it and read 0 instead of 1.
        input.pushKey(c.key, false);
        step();
    }
    // Returns whether a key press sets off the button. The edge is read before the release is
    // pushed, and the release is stepped as well so that the next call starts from a key that is
    // up.
    auto pressed = [&](Key k, std::string_view button) {
        input.pushKey(k, true);
        step();
        const bool down = input.buttonDown(button);
        input.pushKey(k, false);
        step();
        return down;
    };
    EXPECT_TRUE(pressed(Key::B, Input::kJump));
    EXPECT_FALSE(pressed(Key::Space, Input::kJump));
    EXPECT_TRUE(pressed(Key::P, Input::kBack));
    EXPECT_FALSE(pressed(Key::Escape, Input::kBack));
    input.pushGamepadButton(GamepadButton::East, true);
    step();
    EXPECT_TRUE(input.backPressed()) << "B stays a back button";
}

// A back press that a panel's back button took reads as not pressed for the rest of the frame,
// and only for that frame.
TEST_F(InputTest, AClaimedBackPressIsGoneForTheRestOfTheFrame) {
    input.pushKey(Key::Escape, true);
    step();
    ASSERT_TRUE(input.backPressed());
    // Claiming takes effect at once, without a step, so code that runs later in the same frame no
    // longer sees the press.
    input.claimBack();
    EXPECT_FALSE(input.backPressed());
    // The claim covers the named button too, so reading by name is no way around it.
    EXPECT_FALSE(input.buttonDown(Input::kBack));
    EXPECT_TRUE(input.keyDown(Key::Escape)) << "the key itself still went down";
    // The key has to go up and down again, as a key merely held on would give no new edge in the
    // later frame.
    input.pushKey(Key::Escape, false);
    step();
    input.pushKey(Key::Escape, true);
    step();
    EXPECT_TRUE(input.backPressed()) << "the next press is the frame's own";
}

// Unlike pushed events, virtual buttons change state the moment they are set. An on-screen control
// that sets one during a frame is seen by whoever reads it later in that frame.
TEST_F(InputTest, VirtualButtonEdgesApplyToTheCurrentFrame) {
    step();
    input.setVirtualButton(Input::kJump, true);
    EXPECT_TRUE(input.buttonDown(Input::kJump));
    EXPECT_TRUE(input.button(Input::kJump));
    // The step ends the down edge but not the hold, which lasts until the button is set to false.
    step();
    EXPECT_FALSE(input.buttonDown(Input::kJump));
    EXPECT_TRUE(input.button(Input::kJump));
    input.setVirtualButton(Input::kJump, false);
    EXPECT_TRUE(input.buttonUp(Input::kJump));
    EXPECT_FALSE(input.button(Input::kJump));

    // Any name can be a virtual button.
    input.setVirtualButton("Fire", true);
    EXPECT_TRUE(input.button("Fire"));
    EXPECT_TRUE(log.problems().empty());
}

// --- axes --------------------------------------------------------------------------------------

TEST_F(InputTest, RawAxesFromKeysDpadAndStick) {
    // Keys, d-pad and stick are all pushed into one frame, and the expected pair is the combined
    // raw value per axis.
    struct Case {
        const char* name;
        std::vector<Key> keys;
        std::vector<GamepadButton> pad;
        Vec2 stick;
        float horizontal, vertical;
    };
    // Opposite keys add up to 0. The stick loses its 0.2 dead zone and the rest is stretched back
    // to the full range: 0.6 gives (0.6 - 0.2) / (1 - 0.2) = 0.5, and -0.2, right on the limit,
    // still reads 0. Where key and stick disagree on an axis, the stronger one wins instead of
    // both being summed: A with the stick at 0.6 gives -1, not -0.5.
    const std::vector<Case> cases = {
        {"nothing", {}, {}, {0, 0}, 0, 0},
        {"D", {Key::D}, {}, {0, 0}, 1, 0},
        {"A", {Key::A}, {}, {0, 0}, -1, 0},
        {"A and D cancel", {Key::A, Key::D}, {}, {0, 0}, 0, 0},
        {"arrows", {Key::Left, Key::Up}, {}, {0, 0}, -1, 1},
        {"W and S", {Key::W, Key::S}, {}, {0, 0}, 0, 0},
        {"S", {Key::S}, {}, {0, 0}, 0, -1},
        {"d-pad", {}, {GamepadButton::DPadRight, GamepadButton::DPadDown}, {0, 0}, 1, -1},
        {"stick inside the dead zone", {}, {}, {0.15f, -0.2f}, 0, 0},
        {"stick rescaled past the dead zone", {}, {}, {0.6f, -1.0f}, 0.5f, -1},
        {"key beats a weaker stick", {Key::A}, {}, {0.6f, 0}, -1, 0},
        {"stick beats no key", {Key::W}, {}, {-0.6f, 0}, -0.5f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine fresh;
        Input& in = fresh.subsystem<Input>();
        for (Key k : c.keys) in.pushKey(k, true);
        for (GamepadButton b : c.pad) in.pushGamepadButton(b, true);
        in.pushGamepadAxis(GamepadAxis::LeftX, c.stick.x);
        in.pushGamepadAxis(GamepadAxis::LeftY, c.stick.y);
        fresh.step(kFrame);
        EXPECT_FLOAT_EQ(in.axisRaw(Input::kHorizontal), c.horizontal);
        EXPECT_FLOAT_EQ(in.axisRaw(Input::kVertical), c.vertical);
    }
}

TEST_F(InputTest, SmoothedAxisRampsUpFallsBackAndSnapsOnReverse) {
    input.pushKey(Key::D, true);
    step();
    // The smoothed value moves by 0.05 per frame while the raw one jumps straight to 1.
    EXPECT_NEAR(input.axis(Input::kHorizontal), 3 * kFrame, 1e-5);
    EXPECT_FLOAT_EQ(input.axisRaw(Input::kHorizontal), 1);
    // 19 steps plus the one above make the 20 frames needed to reach 1.
    for (int i = 0; i < 19; ++i) step();
    EXPECT_FLOAT_EQ(input.axis(Input::kHorizontal), 1); // 20 frames x 0.05

    input.pushKey(Key::D, false);
    // The fall back runs at the same rate as the rise: 1 - 10 x 0.05 = 0.5.
    for (int i = 0; i < 10; ++i) step();
    EXPECT_NEAR(input.axis(Input::kHorizontal), 0.5f, 1e-5);

    // Reversing passes through 0 at once.
    input.pushKey(Key::A, true);
    // From 0.5 the value is first set to 0 and then moves one step, giving -0.05. Ramping down
    // from 0.5 would give 0.45 and leave the player drifting the wrong way for ten frames.
    step();
    EXPECT_NEAR(input.axis(Input::kHorizontal), -3 * kFrame, 1e-5);

    // Sticks are not ramped.
    input.pushKey(Key::A, false);
    // A stick is already gradual, so its full deflection reads 1 in the first frame, where a key
    // would read 0.05.
    input.pushGamepadAxis(GamepadAxis::LeftY, 1);
    step();
    EXPECT_FLOAT_EQ(input.axis(Input::kVertical), 1);
}

TEST_F(InputTest, VirtualAxisOverridesUntilCleared) {
    input.pushKey(Key::D, true);
    step();
    // The override replaces the held key in both the raw and the smoothed reading, at once and
    // without a ramp.
    input.setVirtualAxis(Input::kHorizontal, -0.25f);
    EXPECT_FLOAT_EQ(input.axisRaw(Input::kHorizontal), -0.25f);
    EXPECT_FLOAT_EQ(input.axis(Input::kHorizontal), -0.25f);
    input.setVirtualAxis(Input::kHorizontal, 1.5f);
    EXPECT_FLOAT_EQ(input.axisRaw(Input::kHorizontal), 1); // clamped
    step();
    EXPECT_FLOAT_EQ(input.axisRaw(Input::kHorizontal), 1); // stays across frames
    // D has been held all along, so the raw axis goes back to the key's 1. That equals the clamped
    // virtual value, which is why hasVirtualAxis is checked separately.
    input.clearVirtualAxis(Input::kHorizontal);
    EXPECT_FALSE(input.hasVirtualAxis(Input::kHorizontal));
    EXPECT_FLOAT_EQ(input.axisRaw(Input::kHorizontal), 1); // the key again

    // Any name can carry a virtual axis; unknown names read 0 with one log line each.
    input.setVirtualAxis("Throttle", 0.5f);
    EXPECT_FLOAT_EQ(input.axis("Throttle"), 0.5f);
    // Both read functions share one record of names already reported, so a bad name polled every
    // frame does not flood the log. Buttons work the same way below.
    EXPECT_EQ(input.axis("Mouse Z"), 0);
    EXPECT_EQ(input.axisRaw("Mouse Z"), 0);
    EXPECT_FALSE(input.button("Fire2"));
    EXPECT_FALSE(input.buttonDown("Fire2"));
    EXPECT_EQ(log.count("\"Mouse Z\""), 1);
    EXPECT_EQ(log.count("\"Fire2\""), 1);
}

// --- text --------------------------------------------------------------------------------------

TEST_F(InputTest, TextEditsKeepTheOrderTyped) {
    // Text and editing keys go into one list in the order they arrived. Kept apart, "ab",
    // Backspace, Backspace, "c" could no longer be replayed correctly.
    input.pushText("ab");
    input.pushKey(Key::Backspace, true);
    input.pushKey(Key::Backspace, true, true); // auto-repeat deletes again
    input.pushKey(Key::Backspace, false);
    input.pushText("c");
    input.pushText("\xC3\xA9"); // é joins the text typed just before it
    input.pushKey(Key::Enter, true);
    step();
    const auto& edits = input.textEdits();
    // The five edits are "ab", Backspace, Backspace, "cé" and Enter. The key release adds none,
    // and text pieces are joined only when no editing key stands between them.
    ASSERT_EQ(edits.size(), 5u);
    EXPECT_EQ(edits[0].kind, TextEdit::Kind::Text);
    EXPECT_EQ(edits[0].text, "ab");
    EXPECT_EQ(edits[1].kind, TextEdit::Kind::Backspace);
    EXPECT_EQ(edits[2].kind, TextEdit::Kind::Backspace);
    EXPECT_EQ(edits[3].text, "c\xC3\xA9");
    EXPECT_EQ(edits[4].kind, TextEdit::Kind::Enter);
    // Edits last a single frame, so a text field has to read them in the frame they arrive.
    step();
    EXPECT_TRUE(input.textEdits().empty());
}

// --- bad input and resets ----------------------------------------------------------------------------

TEST_F(InputTest, BadEventsAreLoggedAndTheRestStillApplies) {
    const float nan = std::nanf("");
    input.pushTouchDown(1, {nan, 0});
    input.pushTouchMove(77, {1, 1});          // never went down
    input.pushTouchUp(78, {1, 1});            // never went down
    input.pushKey(static_cast<Key>(5000), true);
    input.pushGamepadAxis(GamepadAxis::LeftX, INFINITY);
    // The literal is split because a hex escape takes in every hex digit that follows: "\xFFb"
    // would be read as one escape. The final \xC3 opens a two-byte UTF-8 sequence whose second
    // byte is absent. Those three bytes are dropped and "abc" is kept.
    input.pushText("a\xFF" "b\x01" "c\xC3"); // a stray byte, a control byte, a cut sequence
    input.pushMouseButton(static_cast<MouseButton>(9), true, {0, 0});
    input.setScreenSize({0, 720});
    input.pushTouchDown(2, {5, 5});
    input.pushKey(Key::Q, true);
    step();

    // The touch with the NaN position never starts, so the list holds only the one that went down
    // properly.
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].position, Vec2(5, 5));
    EXPECT_TRUE(input.keyDown(Key::Q));
    ASSERT_EQ(input.textEdits().size(), 1u);
    EXPECT_EQ(input.textEdits()[0].text, "abc");
    EXPECT_EQ(input.gamepadAxis(GamepadAxis::LeftX), 0);
    // A size with a zero side is refused as a whole, so the default stays in place and 720 is not
    // taken over on its own.
    EXPECT_EQ(input.screenSize(), Vec2(1280, 720));
    // One message for each bad call: the NaN touch, the move and the release of unknown touches,
    // the key code, the axis, the text, the mouse button and the screen size.
    EXPECT_EQ(log.problems().size(), 8u);
    EXPECT_EQ(log.count("non-finite position"), 1);
    EXPECT_EQ(log.count("not down"), 2);
    EXPECT_EQ(log.count("key code 5000"), 1);
    EXPECT_EQ(log.count("3 invalid or control byte"), 1);
}

// A platform that repeats a down without a release must not create a second touch under the same
// raw id. The new position counts as a move, (8, 0) from the start, and one message is logged.
TEST_F(InputTest, SecondDownOfAHeldTouchIsTakenAsAMove) {
    input.pushTouchDown(3, {0, 0});
    step();
    input.pushTouchDown(3, {8, 0});
    step();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(input.touches()[0].deltaPosition, Vec2(8, 0));
    EXPECT_EQ(log.count("went down again"), 1);
}

// The release events of anything held may never arrive once focus is gone, so the loss itself lets
// go of keys and controller buttons, with proper up edges, and cancels the touches.
TEST_F(InputTest, FocusLossReleasesKeysAndCancelsTouches) {
    input.pushKey(Key::W, true);
    input.pushGamepadButton(GamepadButton::South, true);
    input.pushTouchDown(1, {10, 10});
    step();
    input.pushTouchDown(2, {20, 20}); // begins in the same frame as the loss
    input.pushFocusLost();
    step();
    EXPECT_FALSE(input.key(Key::W));
    EXPECT_TRUE(input.keyUp(Key::W));
    EXPECT_TRUE(input.buttonUp(Input::kJump));
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Canceled);
    // The touch that began in this very frame shows its Began first and is cancelled one frame
    // later, by the same one-phase-per-frame rule as a quick tap.
    EXPECT_EQ(input.touches()[1].phase, TouchPhase::Began);
    step();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Canceled);
    step();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, ControllerDisconnectReleasesItsButtonsAndCentresItsSticks) {
    input.pushGamepadButton(GamepadButton::DPadLeft, true);
    input.pushGamepadAxis(GamepadAxis::LeftY, 0.9f);
    step();
    EXPECT_FLOAT_EQ(input.axisRaw(Input::kHorizontal), -1);
    // No release or zero-axis event follows a disconnect. Without this reset the d-pad would stay
    // at -1 and the stick at its last 0.9 for good.
    input.pushGamepadDisconnected();
    step();
    EXPECT_TRUE(input.gamepadButtonUp(GamepadButton::DPadLeft));
    EXPECT_EQ(input.axisRaw(Input::kHorizontal), 0);
    EXPECT_EQ(input.axisRaw(Input::kVertical), 0);
}

TEST_F(InputTest, ProcessingTwiceInOneFrameKeepsTheFrame) {
    input.pushKey(Key::E, true);
    step();
    // A second call within a frame has to leave the state alone. If it ran a new frame on the now
    // empty queue, the down edge of E would vanish before later readers saw it.
    input.processFrame(kFrame); // another subsystem asking again in the same frame
    EXPECT_TRUE(input.keyDown(Key::E));
}

TEST(InputKeys, NamesRoundTrip) {
    for (int i = 1; i < kKeyCount; ++i) {
        const auto key = static_cast<Key>(i);
        SCOPED_TRACE(i);
        ASSERT_FALSE(keyName(key).empty());
        // The round trip also shows that names are unique: if two keys shared one, the lookup
        // could return only one of them and the other would fail here.
        EXPECT_EQ(keyFromName(keyName(key)), key);
    }
    // Lower-case spellings are accepted. An unknown name gives Key::Unknown, and the Count marker,
    // not being a key, has an empty name.
    EXPECT_EQ(keyFromName("escape"), Key::Escape);
    EXPECT_EQ(keyFromName("f11"), Key::F11);
    EXPECT_EQ(keyFromName("NoSuchKey"), Key::Unknown);
    EXPECT_EQ(keyName(Key::Count), "");
}

TEST_F(InputTest, PlatformFlags) {
    EXPECT_EQ(input.screenSize(), Vec2(1280, 720));
    // Size, cursor lock and settings are plain state that can be read back at once, with no step
    // in between.
    input.setScreenSize({1920, 1080});
    EXPECT_EQ(input.screenSize(), Vec2(1920, 1080));
    EXPECT_FALSE(input.cursorLocked());
    input.setCursorLocked(true);
    EXPECT_TRUE(input.cursorLocked());
    // A dead zone of 2 would leave no stick travel to rescale, so 0.2 is in force afterwards and
    // one message is logged.
    input.setSettings({.stickDeadZone = 2});
    EXPECT_FLOAT_EQ(input.settings().stickDeadZone, 0.2f);
    EXPECT_EQ(log.count("dead zone"), 1);
}

} // namespace
