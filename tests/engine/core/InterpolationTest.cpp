// Spherical interpolation of positions and rotation about a point.
#include <gtest/gtest.h>

#include "engine/core/Math.h"

namespace {

using namespace engine;

// Checks interpolation and rotation helpers against points worked out by hand. slerpPosition
// should turn the direction along an arc while the length changes linearly, with t held between 0
// and 1. Vectors are mostly compared by the length of their difference, since the trigonometry
// rounds.
struct SlerpCase {
    const char* what;
    Vec3 from, to;
    float t;
    Vec3 expected;
};
class SlerpPositionTest : public ::testing::TestWithParam<SlerpCase> {};

TEST_P(SlerpPositionTest, TurnsAlongTheArcWithALinearLength) {
    const SlerpCase& c = GetParam();
    const Vec3 got = slerpPosition(c.from, c.to, c.t);
    EXPECT_NEAR(glm::length(got - c.expected), 0, 1e-4f) << got.x << " " << got.y << " " << got.z;
}

// Sine and cosine of 45 degrees, about 0.7071. The half-way case thus expects about (10.607, 0,
// 10.607), a vector of length 15. A start at the origin has no direction to turn from, so that
// case only grows: a quarter of 4 is 1.
const float kHalf = std::sqrt(0.5f);
INSTANTIATE_TEST_SUITE_P(
    Cases, SlerpPositionTest,
    ::testing::Values(SlerpCase{"start", {10, 0, 0}, {0, 0, 20}, 0, {10, 0, 0}}, SlerpCase{"end", {10, 0, 0}, {0, 0, 20}, 1, {0, 0, 20}},
                      // Half way: half the angle (45 degrees) and the mean length (15).
                      SlerpCase{"half", {10, 0, 0}, {0, 0, 20}, 0.5f, {15 * kHalf, 0, 15 * kHalf}},
                      SlerpCase{"clamped below", {10, 0, 0}, {0, 0, 20}, -2, {10, 0, 0}},
                      SlerpCase{"clamped above", {10, 0, 0}, {0, 0, 20}, 3, {0, 0, 20}},
                      SlerpCase{"same direction", {1, 1, 0}, {3, 3, 0}, 0.5f, {2, 2, 0}},
                      SlerpCase{"from the origin", {0, 0, 0}, {0, 4, 0}, 0.25f, {0, 1, 0}}));

TEST(SlerpPositionTest, OppositeDirectionsStillTurnAlongAnArc) {
    const Vec3 mid = slerpPosition({5, 0, 0}, {-5, 0, 0}, 0.5f);
    // Opposite vectors define no single plane to turn in, so only the length and the zero x are
    // fixed, not the side the arc takes. A straight blend would pass through the origin with
    // length 0.
    EXPECT_NEAR(glm::length(mid), 5, 1e-4f);
    EXPECT_NEAR(mid.x, 0, 1e-4f);
}

TEST(RotateAboutPointTest, TurnsAboutTheVerticalThroughThePivot) {
    // +90 degrees about +y turns +z towards +x.
    const Vec3 p = rotateAboutPoint({2, 1, 5}, {2, 0, 2}, kUp, 90);
    // The offset from the pivot is (0, 1, 3). It turns to (3, 1, 0), and adding the pivot (2, 0,
    // 2) gives (5, 1, 2).
    EXPECT_NEAR(glm::length(p - Vec3(5, 1, 2)), 0, 1e-4f);
    const Quat q = rotationAbout(kUp, 90);
    EXPECT_NEAR(glm::length(q * kForward - kRight), 0, 1e-5f);
    // A zero axis gives no rotation, so the point comes back exactly as it was.
    EXPECT_EQ(rotateAboutPoint({1, 2, 3}, {0, 0, 0}, Vec3(0), 45), Vec3(1, 2, 3));
}

TEST(SlerpRotationTest, TakesTheShorterArc) {
    const Quat a = rotationAbout(kUp, 10), b = -rotationAbout(kUp, 50); // b is the same turn as +50
    const Quat mid = slerpRotation(a, b, 0.5f);
    // Half way from 10 to 50 degrees is 30. A quaternion and its negative are the same rotation,
    // so the sign of the dot product is ignored.
    EXPECT_NEAR(std::abs(glm::dot(mid, rotationAbout(kUp, 30))), 1, 1e-5f);
}

} // namespace
