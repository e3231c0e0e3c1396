// Cut-scene camera paths: the curve through its points at an even speed, eased timing, where the
// camera looks, and a flight that ends once, at its end or skipped by a tap.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/CameraPath.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// A power of two is exact in a float, so 64 frames add up to one second without rounding drift.
constexpr float kFrame = 1.0f / 64.0f;

TEST(Easing, EndsStayPutAndTheCurvesBendTheRightWay) {
    for (Easing e : {Easing::Linear, Easing::EaseIn, Easing::EaseOut, Easing::EaseInOut}) {
        EXPECT_FLOAT_EQ(ease(e, 0), 0);
        EXPECT_FLOAT_EQ(ease(e, 1), 1);
        // Times outside 0..1 are clamped, so a curve can't overshoot its ends.
        EXPECT_FLOAT_EQ(ease(e, -1), 0);
        EXPECT_FLOAT_EQ(ease(e, 2), 1);
    }
    EXPECT_LT(ease(Easing::EaseIn, 0.25f), 0.25f);
    EXPECT_GT(ease(Easing::EaseOut, 0.25f), 0.25f);
    EXPECT_LT(ease(Easing::EaseInOut, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(ease(Easing::EaseInOut, 0.5f), 0.5f);
    EXPECT_GT(ease(Easing::EaseInOut, 0.75f), 0.75f);
}

TEST(CameraPath, PassesThroughItsPointsAtAnEvenSpeed) {
    // An L: 10 m along x, then 30 m along z. At an even speed, a quarter of the way is 10 m.
    const CameraPath path({.points = {{0, 0, 0}, {10, 0, 0}, {10, 0, 30}}, .duration = 4, .easing = Easing::Linear});
    ASSERT_TRUE(path.valid());
    EXPECT_NEAR(path.length(), 40, 2.0f); // the corner is rounded
    EXPECT_NEAR(glm::length(path.at(0).position - Vec3(0, 0, 0)), 0, 1e-4f);
    EXPECT_NEAR(glm::length(path.at(4).position - Vec3(10, 0, 30)), 0, 1e-4f);
    EXPECT_NEAR(glm::length(path.at(99).position - Vec3(10, 0, 30)), 0, 1e-4f); // clamped
    // Equal times cover equal lengths of the curve (measured along it, round the corner too).
    const auto travelled = [&](float from, float to) {
        float sum = 0;
        for (int k = 0; k < 50; ++k)
            sum += glm::length(path.at(from + (to - from) * (k + 1) / 50.0f).position - path.at(from + (to - from) * k / 50.0f).position);
        return sum;
    };
    // Each of the eight steps lasts 0.5 s of the 4 s, so each should cover an eighth of the
    // length, within 5 percent.
    const float eighth = path.length() / 8;
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(travelled(0.5f * i, 0.5f * (i + 1)), eighth, 0.05f * eighth) << i;
}

TEST(CameraPath, EasedTimingStartsAndEndsSlowly) {
    const CameraPath path({.points = {{0, 0, 0}, {0, 0, 100}}, .duration = 10, .easing = Easing::EaseInOut});
    // Both spans last one second. Linear timing would cover 10 m in each, so the difference comes
    // from the easing alone.
    const float early = path.at(1).position.z - path.at(0).position.z;
    const float middle = path.at(5.5f).position.z - path.at(4.5f).position.z;
    EXPECT_LT(early, middle / 3);
    // The ease in and out is symmetrical: half the time is half the way.
    EXPECT_NEAR(path.at(5).position.z, 50, 0.5f);
}

TEST(CameraPath, LooksAtItsPointOrAhead) {
    const CameraPath fixed({.points = {{0, 10, 0}, {0, 10, 50}}, .lookAt = {{5, 0, 25}}, .duration = 2});
    // A single look point holds for the whole flight, wherever the camera is.
    EXPECT_EQ(fixed.at(1).target, Vec3(5, 0, 25));
    const CameraPath ahead({.points = {{0, 0, 0}, {0, 0, 50}}, .duration = 2});
    // The end is included because no path is left ahead there, yet the target must still lie in
    // front of the camera.
    for (float t : {0.0f, 1.0f, 2.0f}) {
        const auto pose = ahead.at(t);
        EXPECT_GT(pose.target.z, pose.position.z) << t;
    }
    // Several look points are blended over the flight: halfway from x = -10 to x = 10 is 0.
    const CameraPath blended({.points = {{0, 0, 0}, {0, 0, 50}}, .lookAt = {{-10, 0, 0}, {10, 0, 0}}, .duration = 2,
                              .easing = Easing::Linear});
    EXPECT_NEAR(blended.at(1).target.x, 0, 0.5f);
}

TEST(CameraPath, APathWithTooFewPointsHoldsStillAndSaysSo) {
    // Capturing starts before the path is built, so a message logged by the constructor is caught
    // too.
    testing_support::LogCapture log;
    const CameraPath one({.points = {{1, 2, 3}}, .duration = 3});
    EXPECT_FALSE(one.valid());
    EXPECT_EQ(one.at(1).position, Vec3(1, 2, 3));
    EXPECT_TRUE(log.contains("camera path"));
    // Enough points are not sufficient: a path with no duration is invalid as well.
    const CameraPath timeless({.points = {{0, 0, 0}, {1, 0, 0}}, .duration = 0});
    EXPECT_FALSE(timeless.valid());
}

class CameraFlightTest : public ::testing::Test {
protected:
    // Loads an empty scene, which must be active before the object is created, and starts a flight
    // in it. The listener is added after the component, so it counts only endings from then on.
    CameraFlight& flight(CameraFlightDesc desc) {
        eng.registerScene("Test", [](SceneBuild&) {});
        eng.loadScene("Test", true);
        GameObject& o = eng.activeScene().createObject("Cutscene");
        auto& f = o.addComponent<CameraFlight>(std::move(desc));
        f.onFinished.add([this] { ++finished; });
        return f;
    }
    Engine eng;
    // Counts the onFinished calls; finished() alone could not tell one ending from several.
    int finished = 0;
};

TEST_F(CameraFlightTest, FliesItsPathOnTheGameClockAndEndsOnce) {
    CameraFlight& f = flight({.path = {.points = {{0, 20, -40}, {0, 5, -10}, {0, 2, 0}}, .lookAt = {{0, 0, 30}}, .duration = 2}});
    EXPECT_EQ(f.transform().position(), Vec3(0, 20, -40)); // placed at once
    // One second of the two: the flight is under way but short of its last point.
    eng.run(64, kFrame);
    EXPECT_FALSE(f.finished());
    EXPECT_LT(f.transform().position().z, -5);
    EXPECT_GT(f.transform().forward().z, 0.5f); // looking at its point
    eng.clock().setTimeScale(0);
    // 200 frames are over 3 s, more than the second left, so the flight would end here if it
    // ignored the time scale.
    eng.run(200, kFrame);
    EXPECT_FALSE(f.finished()); // the game clock holds it
    eng.clock().setTimeScale(1);
    // 70 frames are about 1.09 s, just enough to pass the remaining second.
    eng.run(70, kFrame);
    EXPECT_TRUE(f.finished());
    EXPECT_FALSE(f.wasSkipped());
    EXPECT_NEAR(glm::length(f.transform().position() - Vec3(0, 2, 0)), 0, 1e-4f);
    // Frames after the end must not raise the event again.
    eng.run(10, kFrame);
    EXPECT_EQ(finished, 1);
}

TEST_F(CameraFlightTest, ATapSkipsToTheEndAtOnce) {
    CameraFlight& f = flight({.path = {.points = {{0, 20, -40}, {0, 2, 0}}, .duration = 6}});
    eng.run(10, kFrame);
    // The touch is queued and takes effect in the next step, only about 0.16 s into a 6 s flight.
    eng.subsystem<Input>().pushTouchDown(3, {400, 300});
    eng.step(kFrame);
    EXPECT_TRUE(f.finished());
    EXPECT_TRUE(f.wasSkipped());
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(glm::length(f.transform().position() - Vec3(0, 2, 0)), 0, 1e-4f);
    eng.subsystem<Input>().pushTouchUp(3, {400, 300});
    // A second skip input after the end must change nothing, so the count stays at one.
    eng.subsystem<Input>().pushKey(Key::Space, true);
    eng.run(3, kFrame);
    EXPECT_EQ(finished, 1);
}

TEST_F(CameraFlightTest, AKeySkipsAndAFlightWithoutSkipIgnoresTaps) {
    CameraFlight& skippable = flight({.path = {.points = {{0, 0, 0}, {0, 0, 10}}, .duration = 6}});
    GameObject& other = eng.activeScene().createObject("Preview");
    // Added by hand because the helper would load the scene again. Its ending would not be counted
    // in finished, so the test asks the flight itself.
    auto& fixed = other.addComponent<CameraFlight>(CameraFlightDesc{.path = {.points = {{0, 0, 0}, {0, 0, 10}}, .duration = 6},
                                                                   .skipOnTap = false});
    eng.step(kFrame);
    // Both flights see the same key press, so only skipOnTap can make them differ; it governs keys
    // as well as taps.
    eng.subsystem<Input>().pushKey(Key::Enter, true);
    eng.step(kFrame);
    EXPECT_TRUE(skippable.wasSkipped());
    EXPECT_FALSE(fixed.finished());
}

} // namespace
