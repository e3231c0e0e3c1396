/*
 * Checks axis-aligned boxes and the view volume they are tested against. Boxes are built from two
 * corners or from a centre and half sizes, then grown, measured and transformed. The frustum tests
 * share one simple projection, so each expected result can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "engine/render/Bounds.h"

namespace {
using namespace engine;

TEST(Bounds, EncapsulateAndDistance) {
    Bounds b = Bounds::fromMinMax({1, 2, 3}, {-1, 0, 1}); // corners in any order
    EXPECT_EQ(b.min(), Vec3(-1, 0, 1));
    EXPECT_EQ(b.max(), Vec3(1, 2, 3));
    b.encapsulate(Vec3(4, 0, 0));
    EXPECT_EQ(b.max().x, 4);
    EXPECT_TRUE(b.contains({4, 1, 2}));
    EXPECT_FALSE(b.contains({4.01f, 1, 2}));
    EXPECT_FLOAT_EQ(b.sqrDistance({0, 1, 2}), 0);
    // The box now ends at x = 4 and y = 2: x = 7 is 3 past it, giving 9, and y = 6 adds 4 squared.
    EXPECT_FLOAT_EQ(b.sqrDistance({7, 1, 2}), 9);
    EXPECT_FLOAT_EQ(b.sqrDistance({7, 6, 2}), 9 + 16);
}

TEST(Bounds, TransformedHoldsTheRotatedBox) {
    const Bounds unit{{0, 0, 0}, {1, 1, 1}};
    // The rotation applies first, about the box's own centre, so the move still puts the centre at
    // x = 10.
    const Mat4 m = glm::translate(Mat4(1), Vec3(10, 0, 0)) * glm::rotate(Mat4(1), glm::radians(45.0f), Vec3(0, 1, 0));
    const Bounds t = unit.transformed(m);
    EXPECT_NEAR(t.center.x, 10, 1e-5);
    // A unit cube turned 45 degrees about Y reaches sqrt(2) along X and Z.
    EXPECT_NEAR(t.extents.x, std::sqrt(2.0f), 1e-5);
    EXPECT_NEAR(t.extents.y, 1, 1e-5);
    EXPECT_NEAR(t.extents.z, std::sqrt(2.0f), 1e-5);
}

// A camera at the origin looking along +Z with a 90 degree field of view, 1..100 m.
Frustum testFrustum() {
    // With a square 90 degree view the side planes lie where |x| or |y| equals z.
    const Mat4 projection = glm::perspectiveLH_NO(glm::radians(90.0f), 1.0f, 1.0f, 100.0f);
    return Frustum::fromMatrix(projection); // identity view
}

struct FrustumCase {
    const char* what;
    Bounds box;
    bool visible;
};

TEST(Frustum, BoxesAgainstTheViewVolume) {
    const Frustum f = testFrustum();
    // At z = 10 the left edge is x = -10, so the box spanning -11.5 to -9.5 crosses it.
    const FrustumCase cases[] = {
        {"straight ahead", {{0, 0, 10}, {1, 1, 1}}, true},
        {"behind the camera", {{0, 0, -10}, {1, 1, 1}}, false},
        {"beyond the far plane", {{0, 0, 120}, {1, 1, 1}}, false},
        {"straddling the far plane", {{0, 0, 100}, {1, 1, 1}}, true},
        {"closer than the near plane", {{0, 0, 0.2f}, {0.1f, 0.1f, 0.1f}}, false},
        {"far left, outside the 45 degree edge", {{-20, 0, 10}, {1, 1, 1}}, false},
        {"touching the left edge", {{-10.5f, 0, 10}, {1, 1, 1}}, true},
        {"above", {{0, 30, 10}, {1, 1, 1}}, false},
        {"a huge box around the camera", {{0, 0, 0}, {500, 500, 500}}, true},
    };
    for (const FrustumCase& c : cases) EXPECT_EQ(f.intersects(c.box), c.visible) << c.what;
}

TEST(Frustum, PointsAndSpheres) {
    const Frustum f = testFrustum();
    EXPECT_TRUE(f.contains({0, 0, 50}));
    EXPECT_FALSE(f.contains({0, 0, -1}));
    EXPECT_FALSE(f.contains({60, 0, 50}));
    // The centre is 10 / sqrt(2), about 7.07 m, outside the plane x = z: radius 10 reaches it, 5
    // doesn't.
    EXPECT_TRUE(f.intersectsSphere({60, 0, 50}, 10));
    EXPECT_FALSE(f.intersectsSphere({60, 0, 50}, 5));
    // Planes are normalised: the far plane is 100 m away along +Z.
    EXPECT_NEAR(f.planes()[Frustum::kFar].signedDistance({0, 0, 0}), 100, 1e-3);
    EXPECT_NEAR(f.planes()[Frustum::kNear].signedDistance({0, 0, 0}), -1, 1e-3);
}

} // namespace
