// Collision enter: contact points and normals, once per touch, small fast bodies that must not
// pass through, and the contact filters (ignored pairs, layers).
#include "PhysicsTestSupport.h"

namespace physics_test {
namespace {

// Adds nothing to PhysicsTest. It gives these tests their own suite name and serves as the base of
// FastBodyTest.
class CollisionTest : public PhysicsTest {};
using Log = std::vector<std::string>;

TEST_F(CollisionTest, EnterIsDeliveredOnceToBothSidesWithContactsAndNormals) {
    GameObject& ground = floor();
    spy(ground, "floor");
    GameObject& crate = box("Crate", Vec3(0, 2, 0), Vec3(1));
    crate.addComponent<Rigidbody>(RigidbodyDesc{.mass = 10});
    ContactSpy& crateSpy = spy(crate, "crate");
    frames(100); // falls 1.5 m, lands, rests
    EXPECT_EQ(take(), (Log{"floor hit Crate", "crate hit Floor"}));
    // The crate is 1 m high and the floor's top is at 0, so at rest its centre is at 0.5.
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);

    // One entry after many frames of resting shows that a lasting contact is not reported again.
    ASSERT_EQ(crateSpy.collisions.size(), 1u);
    const Collision& c = crateSpy.collisions[0];
    EXPECT_EQ(c.gameObject, &ground);
    EXPECT_EQ(c.collider, ground.getComponent<BoxCollider>());
    EXPECT_EQ(c.thisCollider, crate.getComponent<BoxCollider>());
    EXPECT_EQ(c.rigidbody, nullptr) << "the floor is static";
    ASSERT_FALSE(c.contacts.empty());
    for (const ContactPoint& p : c.contacts) {
        EXPECT_NEAR(p.normal.y, 1, 1e-3f) << "from the floor towards the crate";
        EXPECT_NEAR(p.point.y, 0, 0.05f);
        // The crate reaches 0.5 m to each side of its centre, so contact points lie within that,
        // plus a small tolerance.
        EXPECT_LE(std::abs(p.point.x), 0.51f);
        EXPECT_LE(std::abs(p.point.z), 0.51f);
        EXPECT_EQ(p.thisCollider, c.thisCollider);
        EXPECT_EQ(p.otherCollider, c.collider);
    }
    // The floor met a crate falling at about sqrt(2 g h) = 5.4 m/s.
    EXPECT_GT(c.relativeVelocity.y, 4.0f) << "the floor's velocity minus the crate's is upwards";
    // The floor's record mirrors the crate's: the same touch seen from the other side, with the
    // relative velocity and the normals reversed.
    const Collision& f = ground.getComponent<ContactSpy>()->collisions.at(0);
    EXPECT_EQ(f.rigidbody, crate.getComponent<Rigidbody>());
    EXPECT_NEAR(f.relativeVelocity.y, -c.relativeVelocity.y, 1e-4f);
    EXPECT_GT(-f.relativeVelocity.y, 4.0f);
    for (const ContactPoint& p : f.contacts) EXPECT_NEAR(p.normal.y, -1, 1e-3f);
}

TEST_F(CollisionTest, ANewTouchAfterSeparatingIsANewEnter) {
    floor();
    GameObject& crate = box("Crate", Vec3(0, 1, 0), Vec3(1));
    Rigidbody& rb = crate.addComponent<Rigidbody>();
    spy(crate, "crate");
    frames(60);
    EXPECT_EQ(take(), (Log{"crate hit Floor"}));
    crate.transform().setPosition(Vec3(0, 1, 0)); // lifted by game code
    // Moving the object does not stop it. Clearing the velocity lets it fall from rest, as it did
    // the first time.
    rb.setVelocity(Vec3(0));
    frames(60);
    // Only the new touch is in the log, so the contact of the first landing ended when the crate
    // was moved away.
    EXPECT_EQ(take(), (Log{"crate hit Floor"}));
}

TEST_F(CollisionTest, StaticCollidersDoNotReportEachOther) {
    // A spans -0.5 to 0.5 in x, B 0 to 1 and the kinematic box -1 to 0, so A overlaps both of the
    // others. With no dynamic body among them, none of this is reported.
    box("A", Vec3(0), Vec3(1));
    GameObject& b = box("B", Vec3(0.5f, 0, 0), Vec3(1));
    spy(b, "b");
    GameObject& k = box("Kinematic", Vec3(-0.5f, 0, 0), Vec3(1));
    k.addComponent<Rigidbody>(RigidbodyDesc{.isKinematic = true});
    spy(k, "k");
    frames(10);
    EXPECT_TRUE(take().empty());
}

TEST_F(CollisionTest, TwoDynamicBodiesBothHear) {
    // The centres start 4 m apart and the radii add up to 1 m, leaving a gap of 3 m. At a closing
    // speed of 6 m/s they meet after about 0.5 s, near x = 0.
    GameObject& a = sphere("A", Vec3(-2, 0, 0), 0.5f);
    a.addComponent<Rigidbody>(RigidbodyDesc{.useGravity = false}).setVelocity(Vec3(3, 0, 0));
    spy(a, "a");
    GameObject& b = sphere("B", Vec3(2, 0, 0), 0.5f);
    b.addComponent<Rigidbody>(RigidbodyDesc{.useGravity = false}).setVelocity(Vec3(-3, 0, 0));
    spy(b, "b");
    frames(50);
    EXPECT_EQ(take(), (Log{"a hit B", "b hit A"}));
    const Collision& c = a.getComponent<ContactSpy>()->collisions.at(0);
    EXPECT_NEAR(c.contacts.at(0).normal.x, -1, 1e-2f) << "from B towards A";
    // The touch lies on B's near side, one radius from its centre. The tolerance is wide because B
    // has moved on since then.
    EXPECT_NEAR(c.contacts.at(0).point.x, b.transform().position().x - 0.5f, 0.3f);
    // The other body's velocity minus its own: -3 - 3 = -6.
    EXPECT_NEAR(c.relativeVelocity.x, -6, 0.5f);
}

// A small fast body (0.15 m across) fired at a thin animal collider and at the terrain.
struct FastCase {
    const char* name;
    float speed;
    bool terrain;
};

// Joins the physics fixture with a test parameter, so the one test body below runs once for each
// FastCase.
class FastBodyTest : public CollisionTest, public ::testing::WithParamInterface<FastCase> {};

TEST_P(FastBodyTest, DoesNotPassThrough) {
    const FastCase& c = GetParam();
    GameObject* target = nullptr;
    Vec3 start, direction;
    if (c.terrain) {
        // A hilly terrain; fired steeply down onto it from 3 m above.
        TerrainDesc desc{.size = Vec2(40, 40), .resolution = 21, .heights = {}};
        // Heights are stored row by row, with x running fastest. Each is a sine plus a cosine, so
        // they stay between -2 and 2.
        for (int z = 0; z < 21; ++z)
            for (int x = 0; x < 21; ++x) desc.heights.push_back(std::sin(x * 0.7f) + std::cos(z * 0.5f));
        Terrain& terrain = createTerrain(scene(), desc);
        // Moved back by half its 40 m size on both axes, so that the shot near the world origin
        // falls well inside it.
        terrain.transform().setPosition(Vec3(-20, 0, -20));
        target = &terrain.gameObject();
        // Aimed at the surface point at x 0.3, z 1.2: the start is 3 m above it and 1.5 m short of
        // it in z, and the direction covers exactly that offset.
        start = Vec3(0.3f, terrain.sampleHeight(Vec3(0.3f, 0, 1.2f)) + 3, 1.2f - 1.5f);
        // Made unit length so that multiplying by the case's speed gives that speed in m/s.
        direction = glm::normalize(Vec3(0, -3, 1.5f));
    } else {
        // An animal's body zone: 0.3 m thick.
        target = &box("Deer", Vec3(0, 1, 5), Vec3(1.2f, 0.8f, 0.3f));
        // Starting 0.3 m on, whole steps of 0.2, 0.5 or 1 m jump from before the box to past it.
        start = Vec3(0, 1, 0.3f);
        direction = kForward;
    }
    spy(*target, "target");
    GameObject& bullet = sphere("Bullet", start, 0.075f);
    Rigidbody& rb = bullet.addComponent<Rigidbody>(RigidbodyDesc{.mass = 0.01f, .useGravity = false});
    rb.setVelocity(direction * c.speed);
    ContactSpy& bulletSpy = spy(bullet, "bullet");

    float deepest = 0; // how far past the surface along the shot the bullet ever got
    // Checked after every single frame and kept as a maximum, so a bullet that went in and was
    // pushed back out is still caught.
    for (int i = 0; i < 60; ++i) {
        frames(1);
        const Vec3 p = bullet.transform().position();
        if (c.terrain) {
            const Terrain& terrain = *target->getComponent<Terrain>();
            // Positive once the bullet's centre is below the ground at its current place.
            deepest = std::max(deepest, terrain.sampleHeight(p) - p.y);
        } else {
            // The box is centred at z = 5 and 0.3 m thick, so its front face is at 5 - 0.15 =
            // 4.85.
            deepest = std::max(deepest, p.z - 4.85f);
        }
    }
    // Well under the box's thickness of 0.3 m, so a bullet within this limit cannot have come out
    // at the back.
    EXPECT_LT(deepest, 0.1f) << "the bullet went in " << deepest << " m";
    ASSERT_FALSE(bulletSpy.collisions.empty());
    EXPECT_EQ(bulletSpy.collisions[0].gameObject, target);
    EXPECT_EQ(take().at(0), "target hit Bullet");
}

// Three speeds against each of the two targets. The generator turns the case's name into the
// test's suffix, so the names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Speeds, FastBodyTest,
                         ::testing::Values(FastCase{"Animal10", 10, false}, FastCase{"Animal25", 25, false},
                                           FastCase{"Animal50", 50, false}, FastCase{"Terrain10", 10, true},
                                           FastCase{"Terrain25", 25, true}, FastCase{"Terrain50", 50, true}),
                         [](const ::testing::TestParamInfo<FastCase>& p) { return std::string(p.param.name); });

TEST_F(CollisionTest, WithoutContinuousDetectionTheSameShotPassesThrough) {
    // The fixture that shows why small fast bodies are swept: at 50 m/s a step moves 1 m.
    box("Deer", Vec3(0, 1, 5), Vec3(1.2f, 0.8f, 0.3f));
    // In steps of 1 m the bullet is at z 4.3 and then at 5.3. With its radius of 0.075 it reaches
    // 4.375 on the first and begins at 5.225 on the second, while the box spans 4.85 to 5.15, so
    // no step ever finds them overlapping.
    GameObject& bullet = sphere("Bullet", Vec3(0, 1, 0.3f), 0.075f);
    Rigidbody& rb = bullet.addComponent<Rigidbody>(
        RigidbodyDesc{.mass = 0.01f, .useGravity = false, .collisionDetection = CollisionDetection::Discrete});
    rb.setVelocity(kForward * 50.0f);
    frames(10);
    // Beyond the box's back face at 5.15, a place the bullet could not reach if it had been
    // stopped.
    EXPECT_GT(bullet.transform().position().z, 6);
}

TEST_F(CollisionTest, IgnoredPairsPassThroughEachOther) {
    GameObject& ground = floor();
    GameObject& ghost = sphere("Ghost", Vec3(0, 1, 0), 0.25f);
    ghost.addComponent<Rigidbody>();
    spy(ghost, "ghost");
    Collider& a = *ghost.getComponent<Collider>();
    Collider& b = *ground.getComponent<Collider>();
    physics().ignoreCollision(a, b);
    // Asked with the two swapped: the pair has no order.
    EXPECT_TRUE(physics().isIgnoringCollision(b, a));
    frames(50);
    // A ball held by the floor would rest at 0.25, so this depth means it fell through.
    EXPECT_LT(ghost.transform().position().y, -1.0f);
    EXPECT_TRUE(take().empty());

    // Restored: it lands on the floor again when put back above it.
    physics().ignoreCollision(a, b, false);
    EXPECT_FALSE(physics().isIgnoringCollision(a, b));
    ghost.transform().setPosition(Vec3(0, 1, 0));
    // The ball has been falling all this time. Without this it would hit the floor at that speed
    // instead of dropping from rest.
    ghost.getComponent<Rigidbody>()->setVelocity(Vec3(0));
    frames(60);
    EXPECT_NEAR(ghost.transform().position().y, 0.25f, 0.03f);
    EXPECT_EQ(take(), (Log{"ghost hit Floor"}));
}

TEST_F(CollisionTest, IgnoringOneColliderOfABodyKeepsItsOthers) {
    GameObject& wall = box("Wall", Vec3(0, 0.5f, 3), Vec3(4, 1, 0.2f));
    // A body with two colliders side by side, sliding towards the wall: one ignores it.
    GameObject& cart = object("Cart", Vec3(0, 0.3f, 0));
    // The two boxes are children without a Rigidbody of their own, so the cart's body moves both
    // of them.
    box("Left", Vec3(-1, 0, 0), Vec3(0.5f), &cart.transform());
    GameObject& right = box("Right", Vec3(1, 0, 0), Vec3(0.5f), &cart.transform());
    Rigidbody& rb = cart.addComponent<Rigidbody>(RigidbodyDesc{.useGravity = false});
    physics().ignoreCollision(*right.getComponent<Collider>(), *wall.getComponent<Collider>());
    // The spy sits on the cart and not on a box, so it hears the contacts of either collider.
    // thisCollider then tells which one touched.
    spy(cart, "cart");
    rb.setVelocity(Vec3(0, 0, 2));
    frames(100);
    const Log events = take();
    EXPECT_EQ(events, (Log{"cart hit Wall"}));
    EXPECT_EQ(cart.getComponent<ContactSpy>()->collisions.at(0).thisCollider->gameObject().name(), "Left");
    // The left box stopped at the wall (its centre half a box before the wall's face).
    EXPECT_LT(cart.transform().find("Left")->position().z, 2.7f);
    // The wall's near face is at 3 - 0.1 = 2.9, and a box stopped there has its centre at 2.9 -
    // 0.25 = 2.65. The limit of 2.7 separates a stopped box from one that went on.
    EXPECT_GT(right.transform().position().z, 2.7f) << "the right box swung on into the wall";
}

TEST_F(CollisionTest, DestroyingAnIgnoredColliderForgetsThePair) {
    GameObject& a = box("A", Vec3(0), Vec3(1));
    GameObject& b = box("B", Vec3(3, 0, 0), Vec3(1));
    physics().ignoreCollision(*a.getComponent<Collider>(), *b.getComponent<Collider>());
    a.destroy();
    // Lets the destruction take effect before a new collider is made.
    frames(1);
    // A new collider never inherits the pair.
    GameObject& c = box("C", Vec3(0), Vec3(1));
    EXPECT_FALSE(physics().isIgnoringCollision(*c.getComponent<Collider>(), *b.getComponent<Collider>()));
    // Removes the other half of the forgotten pair, which must work although its partner is long
    // gone.
    b.destroy();
    frames(1);
}

TEST_F(CollisionTest, LayersThatDoNotTouchPassThrough) {
    GameObject& ground = floor();
    ground.setLayer(10);
    GameObject& ball = sphere("Ball", Vec3(0, 1, 0), 0.25f);
    ball.setLayer(9);
    ball.addComponent<Rigidbody>();
    // Set once both objects are on their layers and before the first frame, so no contact can form
    // beforehand.
    physics().setLayerCollision(9, 10, false);
    frames(50);
    EXPECT_LT(ball.transform().position().y, -1.0f);
}

TEST_F(CollisionTest, ACollisionCallbackMayDestroyTheOtherObject) {
    floor();
    GameObject& a = box("A", Vec3(0, 1, 0), Vec3(1));
    a.addComponent<Rigidbody>();
    ContactSpy& s = spy(a, "a");
    // Destroys the floor from inside the callback, while contacts are still being reported.
    s.onCollision = [](const Collision& c) { c.gameObject->destroy(); };
    // Starts at the same height as A and lands on the same floor, so its own touch falls due
    // around the moment A's callback destroys that floor. Whether B still hears of it is left
    // open: only A's event is counted.
    GameObject& b = box("B", Vec3(3, 1, 0), Vec3(1));
    b.addComponent<Rigidbody>();
    spy(b, "b");
    frames(60);
    const Log events = take();
    EXPECT_EQ(std::count(events.begin(), events.end(), "a hit Floor"), 1);
    EXPECT_EQ(engine.find("Floor"), nullptr);
    frames(30); // both fall on with nothing below; no crash, no stale contact
    // On the floor the centre could not sink below about 0.5, so a negative height shows that the
    // support is really gone.
    EXPECT_LT(a.transform().position().y, 0);
}

} // namespace
} // namespace physics_test
