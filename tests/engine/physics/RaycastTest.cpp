// Ray casts: what a hit reports, filters, moves seen at once, colliders taken out at once, and the
// all-hits list.
#include <algorithm>
#include <random>
#include <set>

#include "PhysicsTestSupport.h"

namespace physics_test {
namespace {

// Checks PhysicsWorld ray queries by building small scenes, casting rays that mostly run from z =
// 0 along +z, and comparing the hits with distances worked out by hand. GoogleTest makes a new
// fixture for every test, so each one starts with its own Engine and an empty log. Many tests
// query straight after a change with no frame in between, because queries must see the change at
// once; where frames run afterwards, they check that stepping does not undo the result. The
// parameterised suites run one test body over a table of shapes, ways of removal or body set-ups.
// The later tests turn to raycastAll: one hit per collider, the order of the hits, and reuse of
// the caller's vector.
class RaycastTest : public PhysicsTest {};

// ---- what a hit reports ------------------------------------------------------------------------

struct ShapeCase {
    // Becomes the suffix of the test's name through the lambda at the end of the table, so it must
    // be unique in the suite and hold only characters GoogleTest accepts there, with no spaces or
    // dashes.
    const char* name;
    // May move or rename the object it is given, but has to leave the collider on an object named
    // "Target", since the test checks that name.
    std::function<void(RaycastTest&, GameObject&)> build; // adds the collider to an object at (0, 0, 10)
    Vec3 origin;
    // World distance along +z from origin to the expected surface. The test also derives the hit
    // point's z from it, as origin.z + distance.
    float distance;
    Vec3 normal; // zero: not checked (corners and edges)
};

// Adds WithParamInterface rather than deriving from TestWithParam, because PhysicsTest already
// derives from ::testing::Test and a second Test base would make the fixture ambiguous.
class RaycastShapeTest : public RaycastTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(RaycastShapeTest, NearestHitReportsColliderObjectPointNormalAndDistance) {
    const ShapeCase& c = GetParam();
    // The object stands at z = 10 before the case adds its collider, so a case that sets a scale
    // or rotation applies it about that point.
    c.build(*this, object("Target", Vec3(0, 0, 10)));
    RaycastHit hit;
    // Asserted rather than expected: after a miss there would be no hit object for the lines below
    // to dereference.
    ASSERT_TRUE(physics().raycast(c.origin, kForward, 100, kAllLayers, hit));
    EXPECT_EQ(hit.object->name(), "Target");
    ASSERT_NE(hit.collider, nullptr);
    // The two pointers of a hit must agree: the object is the one that owns the collider, not a
    // parent of it.
    EXPECT_EQ(&hit.collider->gameObject(), hit.object);
    EXPECT_NEAR(hit.distance, c.distance, 2e-3f);
    EXPECT_NEAR(hit.point.z, c.origin.z + c.distance, 2e-3f);
    EXPECT_NEAR(hit.point.x, c.origin.x, 1e-3f);
    EXPECT_NEAR(hit.point.y, c.origin.y, 1e-3f);
    EXPECT_NEAR(glm::length(hit.normal), 1.0f, 1e-4f);
    if (glm::length(c.normal) > 0) {
        EXPECT_NEAR(hit.normal.x, c.normal.x, 2e-3f);
        EXPECT_NEAR(hit.normal.y, c.normal.y, 2e-3f);
        EXPECT_NEAR(hit.normal.z, c.normal.z, 2e-3f);
    }
}

// Each distance is 10 minus the depth of the shape toward the ray. The plain box has a half size
// of 1, giving 9. For SphereOffAxis the ray runs at x = 0.6 past a unit sphere, which is sqrt(1 -
// 0.36) = 0.8 deep there, giving 9.2 and the normal (0.6, 0, -0.8).
INSTANTIATE_TEST_SUITE_P(
    Shapes, RaycastShapeTest,
    ::testing::Values(
        ShapeCase{"Box", [](RaycastTest&, GameObject& o) { o.addComponent<BoxCollider>(BoxColliderDesc{.size = Vec3(2)}); },
                  Vec3(0), 9, Vec3(0, 0, -1)},
        ShapeCase{"BoxOffCentre",
                  [](RaycastTest&, GameObject& o) { o.addComponent<BoxCollider>(BoxColliderDesc{.size = Vec3(2)}); },
                  Vec3(0.9f, -0.5f, 0), 9, Vec3(0, 0, -1)},
        ShapeCase{"BoxWithCentre",
                  [](RaycastTest&, GameObject& o) {
                      // The centre offset moves the box to z = 11, and half its size of 1 puts the
                      // front face at 10.5.
                      o.addComponent<BoxCollider>(BoxColliderDesc{.center = Vec3(0, 0, 1), .size = Vec3(1)});
                  },
                  Vec3(0), 10.5f, Vec3(0, 0, -1)},
        ShapeCase{"BoxScaledByObject",
                  [](RaycastTest&, GameObject& o) {
                      o.transform().setLocalScale(Vec3(2, 2, 4));
                      // The object's scale applies to the centre as well as the size: 0.25 * 4
                      // moves the box to z = 11, and its depth of 1 * 4 puts the front face at 11
                      // - 2 = 9. Scaling the size alone would give 8.
                      o.addComponent<BoxCollider>(BoxColliderDesc{.center = Vec3(0, 0, 0.25f), .size = Vec3(1)});
                  },
                  Vec3(0), 9, Vec3(0, 0, -1)},
        ShapeCase{"BoxTurned45",
                  [](RaycastTest&, GameObject& o) {
                      o.transform().setLocalEulerAngles(Vec3(0, 45, 0));
                      // Turned by 45 degrees, the box points an edge at the ray, at z = 10 -
                      // sqrt(2). The ray runs 0.5 to the side of that edge, where the slanted face
                      // lies 0.5 further back: about 9.09. Being off the edge also gives the
                      // normal one clear answer.
                      o.addComponent<BoxCollider>(BoxColliderDesc{.size = Vec3(2)});
                  },
                  Vec3(0.5f, 0, 0), 10 - std::sqrt(2.0f) + 0.5f, Vec3(std::sqrt(0.5f), 0, -std::sqrt(0.5f))},
        ShapeCase{"Sphere",
                  [](RaycastTest&, GameObject& o) { o.addComponent<SphereCollider>(SphereColliderDesc{.radius = 1}); },
                  Vec3(0), 9, Vec3(0, 0, -1)},
        ShapeCase{"SphereOffAxis",
                  [](RaycastTest&, GameObject& o) { o.addComponent<SphereCollider>(SphereColliderDesc{.radius = 1}); },
                  Vec3(0.6f, 0, 0), 10 - 0.8f, Vec3(0.6f, 0, -0.8f)},
        ShapeCase{"SphereScaledByLargestAxis",
                  [](RaycastTest&, GameObject& o) {
                      o.transform().setLocalScale(Vec3(1, 3, 1));
                      // A sphere cannot be stretched, so the largest scale axis sets its radius:
                      // 0.5 * 3 = 1.5, giving 8.5. Scaling by z alone would give 9.5.
                      o.addComponent<SphereCollider>(SphereColliderDesc{.radius = 0.5f});
                  },
                  Vec3(0), 8.5f, Vec3(0, 0, -1)},
        ShapeCase{"CapsuleSide",
                  [](RaycastTest&, GameObject& o) {
                      // Height includes both caps, so the straight part spans y = -1 to 1. The ray
                      // at y = 0.9 still meets the side, a full radius in front of the axis.
                      o.addComponent<CapsuleCollider>(CapsuleColliderDesc{.radius = 0.5f, .height = 3});
                  },
                  Vec3(0, 0.9f, 0), 9.5f, Vec3(0, 0, -1)},
        ShapeCase{"CapsuleCap",
                  [](RaycastTest&, GameObject& o) {
                      // The ray passes 0.3 above the cap's centre, and sqrt(0.25 - 0.09) = 0.4.
                      // Dividing the offset (0, 0.3, -0.4) by the radius 0.5 gives the expected
                      // normal.
                      o.addComponent<CapsuleCollider>(CapsuleColliderDesc{.radius = 0.5f, .height = 3});
                  },
                  // Cap centre at y = 1; at y = 1.3 the cap is 0.4 deep along z.
                  Vec3(0, 1.3f, 0), 9.6f, Vec3(0, 0.6f, -0.8f)},
        ShapeCase{"CapsuleAlongZ",
                  [](RaycastTest&, GameObject& o) {
                      // Lying along z, the capsule reaches half its height toward the ray: 10 - 4
                      // / 2 = 8. Left upright it would be met at 9.5.
                      o.addComponent<CapsuleCollider>(
                          CapsuleColliderDesc{.radius = 0.5f, .height = 4, .direction = Axis::Z});
                  },
                  Vec3(0), 8, Vec3(0, 0, -1)},
        ShapeCase{"Mesh",
                  [](RaycastTest&, GameObject& o) {
                      // The cross product of each triangle's edges, taken in index order, points
                      // along +z, while the expected normal is -z: the normal reported here faces
                      // the start of the ray.
                      o.addComponent<MeshCollider>(MeshColliderDesc{
                          .mesh = {{{-5, -5, 0}, {5, -5, 0}, {-5, 5, 0}, {5, 5, 0}}, {0, 1, 2, 1, 3, 2}}});
                  },
                  Vec3(1, 2, 0), 10, Vec3(0, 0, -1)},
        ShapeCase{"ChildOfParent",
                  [](RaycastTest& fixture, GameObject& o) {
                      o.transform().setLocalPosition(Vec3(0, 0, 4));
                      // Made without a parent, at z = 6. It reaches z = 10 only once it hangs
                      // under the object at z = 4.
                      fixture.box("Inner", Vec3(0, 0, 6), Vec3(2), nullptr);
                      // Make the child the target: move the collider under `o`.
                      GameObject& inner = *fixture.engine.find("Inner");
                      // Passing false keeps the local position, so the box lands at 4 + 6 = 10 and
                      // its face at 9. Keeping the world position would leave it at z = 6 and the
                      // hit at 5.
                      inner.transform().setParent(&o.transform(), false);
                      // The names are swapped so that the name check fails if the hit reports the
                      // parent instead of the child that holds the collider.
                      inner.setName("Target");
                      o.setName("Parent");
                  },
                  Vec3(0), 9, Vec3(0, 0, -1)}),
    [](const ::testing::TestParamInfo<ShapeCase>& p) { return std::string(p.param.name); });

TEST_F(RaycastTest, MissReturnsFalseAndClearsTheHit) {
    box("Wall", Vec3(0, 0, 10), Vec3(2));
    // Filled with values that are not defaults, so that the checks below can tell a cleared hit
    // from an untouched one.
    RaycastHit hit{nullptr, nullptr, Vec3(1), Vec3(1), 5};
    EXPECT_FALSE(physics().raycast(Vec3(0), kRight, 100, kAllLayers, hit));
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_EQ(hit.distance, 0);
    EXPECT_FALSE(physics().raycast(Vec3(0), kForward, 8.9f, kAllLayers, hit)) << "the wall is 9 m away";
    EXPECT_TRUE(physics().raycast(Vec3(0), kForward, 9.1f, kAllLayers, hit));
    // The ray normalises its direction, so the range and the reported distance stay in world
    // units. If the length of 7 counted, the wall at 9 would be reported at about 1.29.
    EXPECT_TRUE(physics().raycast(Vec3(0), kForward * 7.0f, 9.1f, kAllLayers, hit)) << "direction need not be unit";
    EXPECT_NEAR(hit.distance, 9, 1e-3f);
}

TEST_F(RaycastTest, NearestOfSeveral) {
    // The farthest box is made first, so neither the first nor the last one created is the right
    // answer for the forward ray.
    box("Far", Vec3(0, 0, 30), Vec3(2));
    box("Near", Vec3(0, 0, 10), Vec3(2));
    box("Middle", Vec3(0, 0, 20), Vec3(2));
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast(Vec3(0), kForward, 100, kAllLayers, hit));
    EXPECT_EQ(hit.object->name(), "Near");
    // Seen from z = 40 the order reverses. The ray meets the back face of "Far" at z = 31, hence a
    // normal along +z.
    ASSERT_TRUE(physics().raycast(Vec3(0, 0, 40), -kForward, 100, kAllLayers, hit));
    EXPECT_EQ(hit.object->name(), "Far");
    EXPECT_NEAR(hit.normal.z, 1, 1e-3f);
}

TEST_F(RaycastTest, LongRangeKeepsPrecision) {
    box("Wall", Vec3(3, 1, 50), Vec3(2));
    // Lies behind the ray's start and off its line, so it can never be hit; it only spreads the
    // scene out.
    box("FarAway", Vec3(-300, 0, -400), Vec3(1));
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast(Vec3(3, 1, 0), kForward, 100000, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 49, 1e-3f);
    EXPECT_NEAR(hit.point.z, 49, 1e-3f);
    // An infinite range is valid and must give the same 49 as a finite one. A NaN range is
    // refused, as InvalidRaysAreLoggedOnceAndHitNothing checks.
    ASSERT_TRUE(physics().raycast(Vec3(3, 1, 0), kForward, std::numeric_limits<float>::infinity(), kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 49, 1e-3f);
}

// ---- filters -----------------------------------------------------------------------------------

TEST_F(RaycastTest, LayerMaskFiltersByTheObjectsLayer) {
    // The name has to be registered before layerMask can look it up below.
    setLayerName(8, "PossibleTarget");
    GameObject& zone = box("Zone", Vec3(0, 0, 10), Vec3(2));
    zone.setLayer(8);
    box("Wall", Vec3(0, 0, 20), Vec3(2));
    RaycastHit hit;
    // "Wall" was never given a layer, so this also shows that new objects start on "Default".
    ASSERT_TRUE(physics().raycast(Vec3(0), kForward, 100, layerMask({"Default"}), hit));
    EXPECT_EQ(hit.object->name(), "Wall");
    ASSERT_TRUE(physics().raycast(Vec3(0), kForward, 100, layerMask({"PossibleTarget"}), hit));
    EXPECT_EQ(hit.object->name(), "Zone");
    // An empty mask matches no layer, so even a ray straight through both boxes misses.
    EXPECT_FALSE(physics().raycast(Vec3(0), kForward, 100, 0, hit));
    EXPECT_EQ(namesAlong(Vec3(0), kForward, 100, layerMask({"PossibleTarget"})), std::vector<std::string>{"Zone"});

    // A layer change is seen by the next query, without a step.
    zone.setLayer(0);
    EXPECT_FALSE(physics().raycast(Vec3(0), kForward, 100, layerMask({"PossibleTarget"}), hit));
}

TEST_F(RaycastTest, TriggersAreSkippedUnlessAsked) {
    GameObject& zone = object("Zone", Vec3(0, 0, 10));
    zone.addComponent<BoxCollider>(BoxColliderDesc{.size = Vec3(2), .isTrigger = true});
    box("Wall", Vec3(0, 0, 20), Vec3(2));
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast(Vec3(0), kForward, 100, kAllLayers, hit));
    EXPECT_EQ(hit.object->name(), "Wall");
    // The trigger is the nearer of the two, so asking for triggers changes which object is hit and
    // not just whether there is a hit.
    ASSERT_TRUE(physics().raycast(Vec3(0), kForward, 100, kAllLayers, hit, QueryTriggers::Collide));
    EXPECT_EQ(hit.object->name(), "Zone");
    EXPECT_EQ(physics().raycastAll(Vec3(0), kForward, 100, kAllLayers).size(), 1u);
    EXPECT_EQ(physics().raycastAll(Vec3(0), kForward, 100, kAllLayers, QueryTriggers::Collide).size(), 2u);
}

TEST_F(RaycastTest, RayStartingInsideAColliderDoesNotHitIt) {
    // The ray starts at the centre of this sphere. Its far side at z = 2 must not count as a hit
    // either, in the single cast or in the all-hits list.
    sphere("Shell", Vec3(0), 2);
    box("Wall", Vec3(0, 0, 10), Vec3(2));
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast(Vec3(0), kForward, 100, kAllLayers, hit));
    EXPECT_EQ(hit.object->name(), "Wall");
    EXPECT_EQ(namesAlong(Vec3(0), kForward), std::vector<std::string>{"Wall"});
}

TEST_F(RaycastTest, InvalidRaysAreLoggedOnceAndHitNothing) {
    box("Wall", Vec3(0, 0, 10), Vec3(2));
    // Has to exist before the first bad ray, or the single message would be missed.
    testing_support::LogCapture logs;
    RaycastHit hit;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(physics().raycast(Vec3(0), Vec3(0), 100, kAllLayers, hit));
    EXPECT_FALSE(physics().raycast(Vec3(0), kForward, nan, kAllLayers, hit));
    EXPECT_FALSE(physics().raycast(Vec3(0), kForward, -1, kAllLayers, hit));
    EXPECT_FALSE(physics().raycast(Vec3(nan, 0, 0), kForward, 100, kAllLayers, hit));
    EXPECT_TRUE(physics().raycastAll(Vec3(0), Vec3(nan), 100, kAllLayers).empty());
    // Five bad rays (zero direction, NaN range, negative range, NaN origin, NaN direction) leave
    // one message between them, so a caller that repeats a bad ray each frame does not flood the
    // log.
    EXPECT_EQ(logs.errorCount(), 1);
    EXPECT_TRUE(logs.contains("not a valid ray"));
    // Good rays still work.
    EXPECT_TRUE(physics().raycast(Vec3(0), kForward, 100, kAllLayers, hit));
}

// ---- colliders follow their objects, at once -----------------------------------------------------

TEST_F(RaycastTest, MovesAreSeenByTheNextQueryWithoutAStep) {
    GameObject& parent = object("Parent", Vec3(0));
    // A child, so that the steps below can move it through its own transform and through its
    // parent's. Each expected distance builds on the steps before it, so their order matters.
    GameObject& target = box("Target", Vec3(0, 0, 10), Vec3(2), &parent.transform());
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast(Vec3(0), kForward, 100, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 9, 1e-3f);

    target.transform().setPosition(Vec3(0, 0, 20)); // game code
    ASSERT_TRUE(physics().raycast(Vec3(0), kForward, 100, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 19, 1e-3f);

    // The child keeps its local z of 20 and so moves to 25, with its front face at 24.
    parent.transform().setPosition(Vec3(0, 0, 5)); // a parent
    ASSERT_TRUE(physics().raycast(Vec3(0), kForward, 100, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 24, 1e-3f);

    // The child's local offset shrinks too: 5 + 20 * 0.5 = 15. With a depth of 1, its face is at
    // 14.5.
    parent.transform().setLocalScale(Vec3(1, 1, 0.5f)); // a scale: the child is at z 15, 1 m deep
    ASSERT_TRUE(physics().raycast(Vec3(0), kForward, 100, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 14.5f, 1e-3f);

    // The local -4 is halved by the parent's scale, so the box is centred at 13 and its face is at
    // 12.5.
    target.getComponent<BoxCollider>()->setCenter(Vec3(0, 0, -4)); // a shape change: -2 m in world
    ASSERT_TRUE(physics().raycast(Vec3(0), kForward, 100, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 12.5f, 1e-3f);

    parent.transform().setPosition(Vec3(50, 0, 5)); // and away
    EXPECT_FALSE(physics().raycast(Vec3(0), kForward, 100, kAllLayers, hit));
}

TEST_F(RaycastTest, MovesBetweenFixedStepsAreSeen) {
    // Game code moves the target every frame in update; the ray is cast in the same update.
    class Mover : public Component {
    public:
        RaycastHit hit;
        // Starts false, so the test fails if update never ran, instead of comparing an empty hit.
        bool found = false;
        // Matches the target's starting z. The first update moves it to 11, so the first expected
        // distance is 10.
        float z = 10;
        void update() override {
            z += 1;
            transform().setPosition(Vec3(0, 0, z));
            found = engine().subsystem<PhysicsWorld>().raycast(Vec3(0), kForward, 100, kAllLayers, hit);
        }
    };
    GameObject& target = box("Target", Vec3(0, 0, 10), Vec3(2));
    Mover& mover = target.addComponent<Mover>();
    for (int i = 0; i < 5; ++i) {
        // Five quarter steps add up to 1.25 fixed steps, so colliders that followed their objects
        // only in a fixed step would be found at an old place in most of these frames.
        engine.step(kStep * 0.25f); // most frames run no fixed step
        ASSERT_TRUE(mover.found);
        EXPECT_NEAR(mover.hit.distance, mover.z - 1, 1e-3f);
    }
}

// Each way of taking a collider out of play: a second ray through that spot hits what is behind.
struct RemovalCase {
    const char* name;
    // Receives the zone that holds the collider. The cases that act on the parent climb to it from
    // there.
    std::function<void(GameObject&)> remove;
    // False for the destroying cases, whose restore is null. Calling an empty std::function
    // throws, so the test returns before it gets there.
    bool canReturn;
    std::function<void(GameObject&)> restore;
};

class RaycastRemovalTest : public RaycastTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RaycastRemovalTest, TakesTheColliderOutOfQueriesAtOnce) {
    const RemovalCase& c = GetParam();
    GameObject& animal = object("Animal", Vec3(0, 0, 10));
    // Hangs under "Animal" so that the parent cases have something to act on. At local zero it
    // sits at z = 10, in front of "Behind".
    GameObject& zone = box("Zone", Vec3(0), Vec3(1), &animal.transform());
    box("Behind", Vec3(0, 0, 20), Vec3(2));
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast(Vec3(0), kForward, 100, kAllLayers, hit));
    ASSERT_EQ(hit.object, &zone);

    c.remove(zone);
    // No frame has run since the removal, so this fails if the collider stays in queries until the
    // next step or until deferred destruction is carried out.
    ASSERT_TRUE(physics().raycast(Vec3(0), kForward, 100, kAllLayers, hit));
    EXPECT_EQ(hit.object->name(), "Behind");
    EXPECT_EQ(namesAlong(Vec3(0), kForward), std::vector<std::string>{"Behind"});
    // Stepping must not put the collider back, for instance while bodies are brought up to date.
    frames(2);
    ASSERT_TRUE(physics().raycast(Vec3(0), kForward, 100, kAllLayers, hit));
    EXPECT_EQ(hit.object->name(), "Behind");

    // After a destroying case the zone must not be touched again, so this return has to come
    // before the restore.
    if (!c.canReturn) return;
    c.restore(zone);
    ASSERT_TRUE(physics().raycast(Vec3(0), kForward, 100, kAllLayers, hit));
    EXPECT_EQ(hit.object, &zone);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RaycastRemovalTest,
    ::testing::Values(
        RemovalCase{"DisableCollider", [](GameObject& o) { o.getComponent<BoxCollider>()->setEnabled(false); }, true,
                    [](GameObject& o) { o.getComponent<BoxCollider>()->setEnabled(true); }},
        RemovalCase{"DeactivateObject", [](GameObject& o) { o.setActive(false); }, true,
                    [](GameObject& o) { o.setActive(true); }},
        RemovalCase{"DeactivateParent", [](GameObject& o) { o.transform().parent()->gameObject().setActive(false); },
                    true, [](GameObject& o) { o.transform().parent()->gameObject().setActive(true); }},
        RemovalCase{"DestroyCollider", [](GameObject& o) { o.getComponent<BoxCollider>()->destroy(); }, false, nullptr},
        RemovalCase{"DestroyObject", [](GameObject& o) { o.destroy(); }, false, nullptr},
        RemovalCase{"DestroyParent", [](GameObject& o) { o.transform().parent()->gameObject().destroy(); }, false,
                    nullptr}),
    [](const ::testing::TestParamInfo<RemovalCase>& p) { return std::string(p.param.name); });

// With and without a kinematic body on the animal's root (its colliders are then that body's shape).
class RaycastDeadAnimalTest : public RaycastTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RaycastDeadAnimalTest, SecondShotThroughADeadAnimalHitsWhatLiesBehind) {
    setLayerName(8, "PossibleTarget");
    const uint32_t targets = layerMask({"PossibleTarget"});
    // An animal: a root with six hit zones on children, all on the target layer.
    GameObject& animal = object("Deer", Vec3(0, 0, 20));
    // Of the zones, a ray at x = 0, y = 1 meets this box (y from 0.6 to 1.4), the heart and the
    // lungs. The head starts at y = 1.4, the brain at 1.55, and the leg stays at x = 0.3 or more,
    // so those three are missed.
    box("Target", Vec3(0, 1, 0), Vec3(1.2f, 0.8f, 2.0f), &animal.transform()).setTag("Target");
    box("Head", Vec3(0, 1.6f, 1.2f), Vec3(0.4f), &animal.transform()).setTag("Head");
    sphere("Heart", Vec3(0, 1, 0.5f), 0.15f, &animal.transform()).setTag("Heart");
    sphere("Lungs", Vec3(0, 1.1f, 0.2f), 0.25f, &animal.transform()).setTag("Lungs");
    sphere("Brain", Vec3(0, 1.65f, 1.25f), 0.1f, &animal.transform()).setTag("Brain");
    GameObject& leg = object("Leg", Vec3(0.4f, 0.4f, 0.8f), &animal.transform());
    leg.addComponent<CapsuleCollider>(CapsuleColliderDesc{.radius = 0.1f, .height = 0.8f});
    // Must follow the creation of the zones: it sets the layer on the children that exist at this
    // point, and a zone added later would not pass the target mask.
    animal.setLayerRecursively(8);
    // Added after the colliders, so they have to be taken over by a body that arrives later than
    // they do.
    if (GetParam()) animal.addComponent<Rigidbody>(RigidbodyDesc{.isKinematic = true});
    GameObject& behind = box("Behind", Vec3(0, 1, 40), Vec3(4));
    behind.setLayer(8);
    frames(1);

    const Vec3 muzzle(0, 1, 0);
    auto first = physics().raycastAll(muzzle, kForward, 100000, targets);
    std::vector<std::string> tags;
    for (const RaycastHit& h : first) tags.push_back(h.object->tag());
    // Sorted because this test checks which colliders are met and not their order. "Untagged"
    // stands for "Behind", which is never given a tag.
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, (std::vector<std::string>{"Heart", "Lungs", "Target", "Untagged"}));

    for (const RaycastHit& h : first) {
        if (h.object == &behind) continue;
        // With a body on the root, each zone hit must name that body although it sits on a child;
        // without one it must name none.
        EXPECT_EQ(h.collider->attachedRigidbody(), GetParam() ? animal.getComponent<Rigidbody>() : nullptr);
    }

    // Death: every collider of the animal goes off, as the death component does.
    for (Collider* c : animal.getComponentsInChildren<Collider>()) c->setEnabled(false);
    auto second = physics().raycastAll(muzzle, kForward, 100000, targets);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].object, &behind);
    // The box is 4 deep and centred at z = 40, so its face is at 38.
    EXPECT_NEAR(second[0].distance, 38, 1e-3f);
    RaycastHit hit;
    // The single cast goes through a different mask here, so a zone still present on any layer
    // would show up.
    ASSERT_TRUE(physics().raycast(muzzle, kForward, 100000, kAllLayers, hit));
    EXPECT_EQ(hit.object, &behind);
    // The disabled zones must stay out after the kinematic body has been stepped as well.
    frames(3);
    EXPECT_EQ(physics().raycastAll(muzzle, kForward, 100000, targets).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Roots, RaycastDeadAnimalTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "KinematicBody" : "NoBody"; });

// ---- the all-hits list ---------------------------------------------------------------------------

TEST_F(RaycastTest, AllHitsReportEachColliderOnceAtItsNearestPoint) {
    box("A", Vec3(0, 0, 10), Vec3(2));
    sphere("B", Vec3(0, 0, 20), 1);
    GameObject& c = object("C", Vec3(0, 0, 30));
    c.addComponent<CapsuleCollider>(CapsuleColliderDesc{.radius = 0.5f, .height = 2, .direction = Axis::Z});
    // A mesh the ray crosses four times: two walls of one collider.
    GameObject& walls = object("Walls", Vec3(0, 0, 40));
    // The walls stand at world z = 40 and 45, and the ray passes through the diagonal shared by
    // each wall's two triangles. However many triangles it touches, the collider may appear only
    // once, at 40.
    walls.addComponent<MeshCollider>(MeshColliderDesc{.mesh = {{{-2, -2, 0}, {2, -2, 0}, {-2, 2, 0}, {2, 2, 0},
                                                                {-2, -2, 5}, {2, -2, 5}, {-2, 2, 5}, {2, 2, 5}},
                                                               {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6}}});
    // Covers x from 4 to 6, so a ray along x = 0 must leave it out.
    box("Aside", Vec3(5, 0, 15), Vec3(2));

    std::vector<RaycastHit> hits = physics().raycastAll(Vec3(0), kForward, 100, kAllLayers);
    ASSERT_EQ(hits.size(), 4u);
    // Sorted here so that the comparison does not depend on the order of the list; the order has
    // tests of its own below.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    const std::vector<std::pair<std::string, float>> expected = {{"A", 9}, {"B", 19}, {"C", 29}, {"Walls", 40}};
    for (size_t i = 0; i < hits.size(); ++i) {
        EXPECT_EQ(hits[i].object->name(), expected[i].first);
        EXPECT_NEAR(hits[i].distance, expected[i].second, 2e-3f);
        EXPECT_NEAR(hits[i].point.z, expected[i].second, 2e-3f);
        EXPECT_NEAR(hits[i].normal.z, -1, 2e-3f);
        EXPECT_EQ(hits[i].collider->gameObject().name(), expected[i].first);
    }

    // The reusing form gives the same and keeps its storage.
    std::vector<RaycastHit> reused;
    // Room for more than the four hits, so filling the vector needs no new allocation and a
    // changed data pointer can only mean that the buffer was replaced.
    reused.reserve(16);
    const RaycastHit* storage = reused.data();
    EXPECT_EQ(physics().raycastAll(Vec3(0), kForward, 100, kAllLayers, reused), 4u);
    EXPECT_EQ(reused.data(), storage);
    // A miss has to empty the vector; otherwise the four hits of the cast before would look like
    // new ones.
    EXPECT_EQ(physics().raycastAll(Vec3(0), kRight, 100, kAllLayers, reused), 0u);
    EXPECT_TRUE(reused.empty());
}

// A ground as large as a hunt's: its tree is built on a worker from the moment the mesh is given.
// A ray meets it where a small mesh would be met, and its broken triangles are still reported.
TEST_F(RaycastTest, ALargeMeshBuiltOnAWorkerIsHitAndItsBadTrianglesReported) {
    testing_support::LogCapture logged;
    constexpr int kCells = 64; // 8192 triangles
    TriangleMesh ground;
    for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x)
            ground.vertices.push_back({float(x), 0.25f * std::sin(float(x) * 0.3f), float(z)});
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            // Corners of one cell: a and b are neighbours along x, c and d lie one row further in
            // z. A row holds kCells + 1 = 65 vertices, so the cell at x = 2, z = 1 has a = 67, b =
            // 68, c = 132, d = 133. The order a, c, b makes the edges' cross product point up,
            // toward the rays below.
            const uint32_t a = static_cast<uint32_t>(z * (kCells + 1) + x), b = a + 1, c = a + kCells + 1, d = c + 1;
            ground.indices.insert(ground.indices.end(), {a, c, b, b, c, d});
        }
    // Spoils the corner vertex at x = 0, z = 0, far from the rays cast at z = 30.5, so the rest of
    // the ground must still be hit.
    ground.vertices[0] = Vec3(NAN);
    // The grid has 65 * 65 = 4225 vertices, so index 99999 is out of range. This fault gets a
    // message of its own, apart from the one for the vertex that is not finite.
    ground.indices.insert(ground.indices.end(), {0, 1, 99999});
    GameObject& o = object("Ground", Vec3(0));
    o.addComponent<MeshCollider>(MeshColliderDesc{.mesh = ground});
    RaycastHit hit;
    for (float x : {3.0f, 20.5f, 47.0f}) {
        // The ground stays within 0.25 of y = 0, so a ray of length 20 from y = 10 reaches it.
        ASSERT_TRUE(physics().raycast(Vec3(x, 10, 30.5f), -kUp, 20, kAllLayers, hit)) << x;
        EXPECT_EQ(hit.object, &o);
        // The tolerance covers the flat triangles standing in for the sine: x = 20.5 lies halfway
        // between two columns of vertices, where the mesh cuts slightly across the curve.
        EXPECT_NEAR(hit.point.y, 0.25f * std::sin(x * 0.3f), 0.05f) << x;
    }
    EXPECT_TRUE(logged.contains("1 vertices are not finite numbers"));
    EXPECT_TRUE(logged.contains("1 triangles name vertices past the"));
}

// Two animals on one line, each a kinematic body with zones nested in one another: the near one's
// colliders come first and together, in the body's order; the far one's follow.
TEST_F(RaycastTest, AllHitsPutTheNearestBodyFirstAndKeepABodysCollidersTogether) {
    auto animal = [&](std::string name, float z) {
        GameObject& root = object(name, Vec3(0, 0, z));
        root.addComponent<Rigidbody>(RigidbodyDesc{.isKinematic = true, .useGravity = false});
        box(name + "Body", Vec3(0, 0, z), Vec3(2), &root.transform());
        box(name + "Heart", Vec3(0, 0, z), Vec3(0.5f), &root.transform());
        return &root;
    };
    // Built before "Near", so a list in order of creation would fail the checks below.
    animal("Far", 30);
    animal("Near", 10);
    box("Post", Vec3(0, 0, 20), Vec3(0.5f)); // static, between them
    frames(2);
    const std::vector<std::string> names = namesAlong(Vec3(0), kForward, 100);
    ASSERT_EQ(names.size(), 5u);
    // Compared as a set, because the order of colliders within a body is not laid down; what
    // counts is that the first two places belong to the near body.
    const std::set<std::string> nearOnes{names[0], names[1]};
    EXPECT_EQ(nearOnes, (std::set<std::string>{"NearBody", "NearHeart"}));
    EXPECT_EQ(names[2], "Post");
    const std::set<std::string> farOnes{names[3], names[4]};
    EXPECT_EQ(farOnes, (std::set<std::string>{"FarBody", "FarHeart"}));
    // Within a body the order is the body's, the same for both animals built alike.
    EXPECT_EQ(names[0].substr(4), names[3].substr(3));
}

// Colliders scattered along and around a ray, from a seeded random source.
void buildScatter(PhysicsTest& t, Scene& scene, uint64_t seed) {
    // The same seed gives the same scene within one build of the program. The standard leaves open
    // how the distributions turn random bits into numbers and in which order the arguments below
    // are drawn, so the layout may differ between compilers. Tests should compare two scenes built
    // here and not expect fixed names.
    std::mt19937_64 random(seed);
    // With z from 5 to 195 and sizes of at most 2, no collider encloses the start of a ray at the
    // origin or reaches past z = 200. The sideways spread lets some of them miss the ray.
    std::uniform_real_distribution<float> along(5, 195), across(-1.5f, 1.5f), size(0.3f, 2.0f);
    for (int i = 0; i < 60; ++i) {
        GameObject& o = scene.createObject("C" + std::to_string(i));
        o.transform().setLocalPosition(Vec3(across(random), across(random), along(random)));
        // Twenty of each shape. Each object takes four draws, three for its place and one for its
        // size, so adding or removing a draw changes the objects after it.
        switch (i % 3) {
        case 0: o.addComponent<BoxCollider>(BoxColliderDesc{.size = Vec3(size(random))}); break;
        case 1: o.addComponent<SphereCollider>(SphereColliderDesc{.radius = size(random)}); break;
        default: o.addComponent<CapsuleCollider>(CapsuleColliderDesc{.radius = size(random) * 0.5f, .height = 2}); break;
        }
    }
    (void)t;
}

TEST_F(RaycastTest, AllHitsOrderIsStableForTheSameScene) {
    buildScatter(*this, scene(), 7);
    const std::vector<std::string> first = namesAlong(Vec3(0), kForward, 200);
    // Guards the test itself: with few or no hits, the order checks below would pass without
    // proving much.
    ASSERT_GT(first.size(), 10u);
    EXPECT_EQ(namesAlong(Vec3(0), kForward, 200), first) << "a second cast with nothing changed";

    // Nearest first, whatever order the broadphase tree holds them in.
    std::vector<RaycastHit> hits = physics().raycastAll(Vec3(0), kForward, 200, kAllLayers);
    std::vector<float> distances;
    for (const RaycastHit& h : hits) distances.push_back(h.distance);
    EXPECT_EQ(hits.size(), first.size());
    // Plain distance order is right here because none of these colliders has a body. Colliders of
    // one body are kept together, so with bodies the distances need not rise from hit to hit.
    EXPECT_TRUE(std::is_sorted(distances.begin(), distances.end()));

    // The same scene built the same way in another engine gives the same order.
    Engine other;
    PhysicsTest* self = this;
    buildScatter(*self, other.activeScene(), 7);
    std::vector<std::string> again;
    for (const RaycastHit& h : other.subsystem<PhysicsWorld>().raycastAll(Vec3(0), kForward, 200, kAllLayers))
        again.push_back(h.object->name());
    EXPECT_EQ(again, first);

    // And both stay in step while the engines run the same frames.
    frames(20);
    // The same number of frames of the same length as this test's engine has just run; the
    // comparison below relies on that.
    other.run(20, kStep);
    std::vector<std::string> stepped;
    for (const RaycastHit& h : other.subsystem<PhysicsWorld>().raycastAll(Vec3(0), kForward, 200, kAllLayers))
        stepped.push_back(h.object->name());
    EXPECT_EQ(namesAlong(Vec3(0), kForward, 200), stepped);
}

TEST_F(RaycastTest, RaysHitTheCollidersOfBodiesWhereTheBodyIsNow) {
    GameObject& body = object("Crate", Vec3(0, 10, 10));
    box("Lid", Vec3(0, 0.5f, 0), Vec3(2, 0.2f, 2), &body.transform());
    box("Base", Vec3(0, -0.5f, 0), Vec3(2, 0.2f, 2), &body.transform());
    // Takes both child boxes as its shape. It is not kinematic, so the crate falls once frames
    // run.
    body.addComponent<Rigidbody>();
    floor();
    RaycastHit hit;
    // Cast before any frame, at the height of the lid (10 + 0.5), so a body must be open to
    // queries as soon as it is added.
    ASSERT_TRUE(physics().raycast(Vec3(0, 10.5f, 0), kForward, 100, kAllLayers, hit));
    EXPECT_EQ(hit.object->name(), "Lid");
    EXPECT_EQ(hit.collider->attachedRigidbody(), body.getComponent<Rigidbody>());
    frames(150); // falls and settles on the floor
    // The resting height is read back rather than assumed. The underside of "Base" is 0.6 below
    // the body's origin, so a crate lying flat on the floor has y near 0.6, under the limit of 1.
    const float y = body.transform().position().y;
    EXPECT_LT(y, 1.0f);
    // Aims at the middle of "Base", 0.5 below the body's origin, about 0.1 above the floor. Its
    // front face is at 10 - 1 = 9, with some tolerance for drift while the crate settles.
    ASSERT_TRUE(physics().raycast(Vec3(0, y - 0.5f, 0), kForward, 100, kAllLayers, hit));
    EXPECT_EQ(hit.object->name(), "Base");
    EXPECT_NEAR(hit.distance, 9, 0.05f);
}

} // namespace
} // namespace physics_test
