// World conversions, parenting and rotations.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
protected:
    Engine engine;
    Scene& scene = engine.activeScene();
};

TEST_F(TransformTest, ChildPoseFollowsParentTranslationRotationAndScale) {
    GameObject& parent = scene.createObject("P");
    GameObject& child = scene.createObject("C", &parent.transform());
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setLocalEulerAngles({0, 90, 0});
    parent.transform().setLocalScale(Vec3(2));
    child.transform().setLocalPosition({0, 0, 1});
    // Yaw 90 turns forward (+z) to +x.
    expectNear(parent.transform().forward(), {1, 0, 0});
    expectNear(parent.transform().right(), {0, 0, -1});
    expectNear(child.transform().position(), {12, 0, 0});
    expectNear(child.transform().inverseTransformPoint(child.transform().position()), {0, 0, 0});
    expectNear(parent.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});

    child.transform().setPosition({10, 5, 0});
    expectNear(child.transform().localPosition(), {0, 2.5f, 0});
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseUnlessAskedNotTo) {
    GameObject& a = scene.createObject("A");
    GameObject& b = scene.createObject("B");
    a.transform().setPosition({1, 2, 3});
    b.transform().setPosition({5, 0, 0});
    b.transform().setLocalEulerAngles({0, 45, 0});
    a.transform().setParent(&b.transform());
    expectNear(a.transform().position(), {1, 2, 3});
    EXPECT_EQ(b.transform().childCount(), 1);
    EXPECT_EQ(scene.roots().size(), 1u);

    a.transform().setParent(nullptr, false);
    expectNear(a.transform().position(), a.transform().localPosition());
    EXPECT_EQ(scene.roots().size(), 2u);

    testing_support::LogCapture log;
    b.transform().setParent(&a.transform());
    a.transform().setParent(&b.transform()); // a cycle is refused
    EXPECT_TRUE(log.contains("own descendant"));
    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_EQ(b.transform().child(5), nullptr);
    EXPECT_TRUE(log.contains("no child at index 5"));
}

TEST_F(TransformTest, EulerAnglesRoundTripAndLookAtPointsForward) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 90, 0}, {45, 180, 270}, {300, 10, 5}};
    for (Vec3 e : cases) {
        const Quat q = quatFromEulerDegrees(e);
        const Quat back = quatFromEulerDegrees(eulerDegreesFromQuat(q));
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << " " << e.y << " " << e.z;
    }
    GameObject& o = scene.createObject("Eye");
    o.transform().setPosition({0, 1, 0});
    o.transform().lookAt({10, 1, 10});
    expectNear(o.transform().forward(), glm::normalize(Vec3(1, 0, 1)));
    expectNear(o.transform().up(), {0, 1, 0});
}

TEST_F(TransformTest, ChangeStampRisesWhenAnAncestorMoves) {
    GameObject& p = scene.createObject("P");
    GameObject& c = scene.createObject("C", &p.transform());
    const uint64_t before = c.transform().changeStamp();
    EXPECT_EQ(c.transform().changeStamp(), before);
    p.transform().setLocalPosition({1, 0, 0});
    EXPECT_GT(c.transform().changeStamp(), before);
}

TEST_F(TransformTest, HandlesNeverResolveToALaterObjectInTheSameSlot) {
    GameObject& first = scene.createObject("First");
    Ref<GameObject> ref(first);
    first.destroy();
    engine.step(0.016f);
    EXPECT_FALSE(ref);
    GameObject& second = scene.createObject("Second"); // likely reuses the slot
    EXPECT_FALSE(ref);
    EXPECT_TRUE(Ref<GameObject>(second));
}

} // namespace
