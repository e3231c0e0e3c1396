// World conversions, parenting and rotations.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Compares each axis with an absolute tolerance. The checks are non-fatal, so one call can report
// all three axes.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
protected:
    Engine engine;
    // Bound once when the fixture is built, which holds as long as a test loads no other scene.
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
    // Scale, then rotation, then translation: (0,0,1) doubles to (0,0,2), yaw 90 turns it to
    // (2,0,0), and the parent's position adds 10 to x.
    expectNear(child.transform().position(), {12, 0, 0});
    expectNear(child.transform().inverseTransformPoint(child.transform().position()), {0, 0, 0});
    // The same steps undone in reverse order: subtract 10, turn back, halve.
    expectNear(parent.transform().inverseTransformPoint({12, 0, 0}), {0, 0, 1});

    // Setting a world position solves for the local one: the offset from the parent is (0,5,0),
    // yaw leaves y alone, and the scale of 2 halves it to 2.5.
    child.transform().setPosition({10, 5, 0});
    expectNear(child.transform().localPosition(), {0, 2.5f, 0});
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseUnlessAskedNotTo) {
    GameObject& a = scene.createObject("A");
    GameObject& b = scene.createObject("B");
    a.transform().setPosition({1, 2, 3});
    b.transform().setPosition({5, 0, 0});
    b.transform().setLocalEulerAngles({0, 45, 0});
    // By default the local pose is recomputed so that the world pose stays. A also leaves the list
    // of roots, where only B remains.
    a.transform().setParent(&b.transform());
    expectNear(a.transform().position(), {1, 2, 3});
    EXPECT_EQ(b.transform().childCount(), 1);
    EXPECT_EQ(scene.roots().size(), 1u);

    // With false the local values stay as they are, so A moves in the world and, having no parent,
    // its local and world positions agree.
    a.transform().setParent(nullptr, false);
    expectNear(a.transform().position(), a.transform().localPosition());
    EXPECT_EQ(scene.roots().size(), 2u);

    testing_support::LogCapture log;
    b.transform().setParent(&a.transform());
    a.transform().setParent(&b.transform()); // a cycle is refused
    EXPECT_TRUE(log.contains("own descendant"));
    // The refused call leaves A as it was, still a root with B below it.
    EXPECT_EQ(a.transform().parent(), nullptr);
    // B has no children at this point, so the index is out of range: the answer is null and a log
    // entry.
    EXPECT_EQ(b.transform().child(5), nullptr);
    EXPECT_TRUE(log.contains("no child at index 5"));
}

TEST_F(TransformTest, EulerAnglesRoundTripAndLookAtPointsForward) {
    const Vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 90, 0}, {45, 180, 270}, {300, 10, 5}};
    for (Vec3 e : cases) {
        const Quat q = quatFromEulerDegrees(e);
        // Different angle triples can describe one rotation, 350 and -10 degrees for example, so
        // the test compares quaternions instead of angles.
        const Quat back = quatFromEulerDegrees(eulerDegreesFromQuat(q));
        // q and -q are the same rotation, so the absolute value of the dot product has to be near
        // 1.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-5f) << e.x << " " << e.y << " " << e.z;
    }
    GameObject& o = scene.createObject("Eye");
    o.transform().setPosition({0, 1, 0});
    // The target is level with the eye, so the direction is (10,0,10) and up stays at +y.
    o.transform().lookAt({10, 1, 10});
    expectNear(o.transform().forward(), glm::normalize(Vec3(1, 0, 1)));
    expectNear(o.transform().up(), {0, 1, 0});
}

TEST_F(TransformTest, ChangeStampRisesWhenAnAncestorMoves) {
    GameObject& p = scene.createObject("P");
    GameObject& c = scene.createObject("C", &p.transform());
    const uint64_t before = c.transform().changeStamp();
    // Reading the stamp must not raise it, or each reader would see a change that never happened.
    EXPECT_EQ(c.transform().changeStamp(), before);
    p.transform().setLocalPosition({1, 0, 0});
    // The child's own local values did not change; a move of its parent alone has to show in its
    // stamp.
    EXPECT_GT(c.transform().changeStamp(), before);
}

// The cached world pose against the product of local matrices, through changes at every depth,
// reads in between and reparenting.
TEST_F(TransformTest, CachedWorldPosesMatchTheLocalChainAfterEveryKindOfChange) {
    // Each object is the child of the one before it, so a change to chain[0] reaches five levels
    // down.
    std::vector<Transform*> chain;
    for (int i = 0; i < 6; ++i)
        chain.push_back(&scene.createObject("N" + std::to_string(i), i ? chain.back() : nullptr).transform());
    GameObject& side = scene.createObject("Side");
    // Uses only local matrices and parent links, never the cached world pose, which makes it an
    // independent reference.
    auto expected = [&](const Transform& t) {
        Mat4 m(1);
        std::vector<const Transform*> up;
        for (const Transform* p = &t; p; p = p->parent()) up.push_back(p);
        // The list runs from the object up to the root, so it is walked backwards to multiply the
        // root's matrix first.
        for (auto it = up.rbegin(); it != up.rend(); ++it) m = m * (*it)->localMatrix();
        return m;
    };
    auto check = [&](const char* what) {
        for (Transform* t : chain) {
            const Mat4 want = expected(*t);
            // The fourth column of the matrix holds the translation.
            expectNear(t->position(), Vec3(want[3]));
            expectNear(t->transformPoint({1, 2, 3}), Vec3(want * Vec4(1, 2, 3, 1)));
            Quat q{1, 0, 0, 0};
            Vec3 s{1};
            std::vector<const Transform*> up;
            for (const Transform* p = t; p; p = p->parent()) up.push_back(p);
            for (auto it = up.rbegin(); it != up.rend(); ++it) {
                q = q * (*it)->localRotation();
                // lossyScale is compared with the plain product of local scales per axis, with
                // rotations left out.
                s = s * (*it)->localScale();
            }
            EXPECT_NEAR(std::abs(glm::dot(t->rotation(), q)), 1.0f, 1e-5f) << what;
            expectNear(t->lossyScale(), s);
        }
    };
    for (int i = 0; i < 6; ++i) {
        chain[i]->setLocalPosition({float(i), 1, 0});
        chain[i]->setLocalEulerAngles({0, 15.0f * float(i), 0});
    }
    check("built");
    // Comes after a full read, so the cached poses of chain[2] and everything below it must be
    // dropped again.
    chain[2]->setLocalScale({1, 2, 1});
    check("a middle scale"); // read at once
    chain[0]->setLocalPosition({5, 0, 0});
    // Lies below chain[0], which was changed just before. The second change must not be lost
    // because its branch is already out of date.
    chain[4]->setLocalEulerAngles({10, 0, 0}); // two changes before the next read
    check("root and deep change");
    chain[3]->setParent(&side.transform());
    // The move goes to the new parent after the reparenting, so chain[3] to chain[5] must follow
    // side now.
    side.transform().setLocalPosition({0, 0, 9});
    check("reparented under a moved object");
    // Only chain[0] to chain[2] may move. The reference follows the current parent links, so a
    // leftover tie to the old root would show as a difference.
    chain[0]->setLocalPosition({0, 0, 0}); // no longer above chain[3]
    check("old root moved");
}

// A watch reports once per change until it is taken, including changes of ancestors, and again
// after its system has read the pose; it never names a watch that was removed.
TEST_F(TransformTest, WatchesReportChangesOfTheTransformAndItsAncestorsOncePerRead) {
    GameObject& root = scene.createObject("Root");
    GameObject& mid = scene.createObject("Mid", &root.transform());
    GameObject& leaf = scene.createObject("Leaf", &mid.transform());
    std::vector<TransformWatch*> moved;
    // The transform writes the address of watch into moved when it reports. Both are locals and
    // the engine outlives them, so the watch has to be removed before the test ends.
    TransformWatch watch{.list = &moved};
    leaf.transform().addWatch(watch);
    ASSERT_EQ(moved.size(), 1u) << "a new watch reports at once";
    // Plays the system that owns the watch: marks each reported watch as no longer listed, empties
    // the list and reads the transform. Those steps make the next change report again.
    auto take = [&] {
        const size_t n = moved.size();
        // Entries can be null, since a watch removed while listed leaves a null behind. The index
        // is reset before clear because the pointers are gone afterwards.
        for (TransformWatch* w : moved)
            if (w) w->index = -1;
        moved.clear();
        (void)leaf.transform().changeStamp(); // the system reads what it takes
        return n;
    };
    EXPECT_EQ(take(), 1u);
    EXPECT_EQ(take(), 0u) << "nothing moved";

    root.transform().setLocalPosition({1, 0, 0});
    mid.transform().setLocalPosition({0, 1, 0});
    leaf.transform().setLocalPosition({0, 0, 1});
    EXPECT_EQ(take(), 1u) << "three changes before a read: one report";
    mid.transform().setLocalScale(Vec3(2));
    EXPECT_EQ(take(), 1u) << "an ancestor's change";
    // The root gives (1,0,0) and mid adds (0,1,0); the leaf's (0,0,1) is doubled by mid's new
    // scale, which makes (1,1,2).
    expectNear(leaf.transform().position(), {1, 1, 2});

    GameObject& other = scene.createObject("Other");
    // The world pose is kept, yet the change of parent still counts as a change to report.
    leaf.transform().setParent(&other.transform());
    EXPECT_EQ(take(), 1u) << "a new parent";
    mid.transform().setLocalPosition({5, 5, 5});
    EXPECT_EQ(take(), 0u) << "the old parent is no ancestor any more";

    // Not taken on purpose, so the watch is still on the list when it is removed.
    other.transform().setLocalPosition({0, 3, 0});
    ASSERT_EQ(moved.size(), 1u);
    leaf.transform().removeWatch(watch);
    EXPECT_EQ(moved[0], nullptr) << "removed while on the list: a null in its place";
    other.transform().setLocalPosition({0, 4, 0});
    // The size stays 1: the null is still there and the removed watch adds no new entry.
    EXPECT_EQ(moved.size(), 1u);
}

TEST_F(TransformTest, HandlesNeverResolveToALaterObjectInTheSameSlot) {
    GameObject& first = scene.createObject("First");
    Ref<GameObject> ref(first);
    first.destroy();
    // A frame runs between destroy and the check, so the removal is complete before a new object
    // can take the slot.
    engine.step(0.016f);
    EXPECT_FALSE(ref);
    GameObject& second = scene.createObject("Second"); // likely reuses the slot
    // The old handle must stay empty whether or not the slot was reused, while a handle made from
    // the new object resolves.
    EXPECT_FALSE(ref);
    EXPECT_TRUE(Ref<GameObject>(second));
}

} // namespace
