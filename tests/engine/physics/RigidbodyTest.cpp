// Rigid bodies: gravity, velocity, mass and forces, the kinematic switch, centre of mass, drag,
// teleports, and values kept while a body is not live.
#include "PhysicsTestSupport.h"

namespace physics_test {
namespace {

// Checks rigid-body behaviour by running a small scene and comparing the result with motion worked
// out by hand. A test builds objects with the fixture's helpers, adds a Rigidbody, advances with
// frames() and then reads back the transform, the body's own values or a raycast. One frame is one
// physics step of kStep, 0.02 s, so 50 frames are one second, and the expected distances and
// speeds rest on that. Where a query directly follows a transform change with no frame between,
// the test also demands that the physics world catches up by itself.
class RigidbodyTest : public PhysicsTest {};

TEST_F(RigidbodyTest, FallsUnderGravityAndMovesItsObject) {
    GameObject& ball = sphere("Ball", Vec3(0, 100, 0), 0.5f);
    Rigidbody& rb = ball.addComponent<Rigidbody>();
    // Fifty steps of 0.02 s are one second, so the speed ends at g * 1.0 = 9.81 m/s. The drop is
    // 9.81 * 0.0004 * 1275 = 5.003 m, not the 4.905 m of the continuous formula, and the tolerance
    // of 1e-3 tells the two apart.
    frames(50);
    // Bullet integrates velocity first, then position: after n steps of dt the drop is g dt^2 n(n+1)/2.
    const float dt = kStep, g = 9.81f;
    EXPECT_NEAR(ball.transform().position().y, 100 - g * dt * dt * 50 * 51 / 2, 1e-3f);
    EXPECT_NEAR(rb.velocity().y, -g * 1.0f, 1e-3f);
    EXPECT_NEAR(ball.transform().position().x, 0, 1e-6f);
}

TEST_F(RigidbodyTest, WithoutGravityItKeepsItsVelocity) {
    GameObject& ball = sphere("Ball", Vec3(0), 0.5f);
    Rigidbody& rb = ball.addComponent<Rigidbody>(RigidbodyDesc{.useGravity = false});
    rb.setVelocity(Vec3(1, 2, 3));
    frames(50);
    // After exactly one second the displacement equals the velocity, so the same vector serves as
    // the expected position.
    EXPECT_NEAR(glm::length(ball.transform().position() - Vec3(1, 2, 3)), 0, 1e-3f);
    rb.setUseGravity(true);
    frames(1);
    // Vertical speed was 2 and nothing else acts on the ball, so any drop below 2 shows that
    // gravity switched on for a body already moving.
    EXPECT_LT(rb.velocity().y, 2.0f);
}

TEST_F(RigidbodyTest, ForcesAndImpulsesFollowTheirModes) {
    struct Case {
        ForceMode mode;
        float mass;
        float expectedSpeed; // after one step of a 10-unit push along x
    };
    const float dt = kStep;
    // Force is divided by mass and spread over the step: 10 / 2 * 0.02 = 0.1 m/s. Acceleration
    // ignores mass but keeps the step: 0.2. Impulse divides by mass only: 10 / 8 = 1.25.
    // VelocityChange uses neither: 10. Pairing Force and Impulse with two masses shows that mass
    // counts there, and the mass of 8 in the other two shows that it does not.
    const Case cases[] = {
        {ForceMode::Force, 2, 10 / 2.0f * dt},     {ForceMode::Force, 8, 10 / 8.0f * dt},
        {ForceMode::Acceleration, 8, 10 * dt},     {ForceMode::Impulse, 2, 10 / 2.0f},
        {ForceMode::Impulse, 8, 10 / 8.0f},        {ForceMode::VelocityChange, 8, 10},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The balls stand 10 m apart along z and are pushed along x, so those from earlier cases
        // stay in the scene without touching the new one.
        GameObject& o = sphere("Ball" + std::to_string(i), Vec3(0, 0, 10.0f * i), 0.5f);
        ++i;
        // Angular drag is zero so that damping cannot hide a spin the push might have caused.
        Rigidbody& rb = o.addComponent<Rigidbody>(RigidbodyDesc{.mass = c.mass, .useGravity = false, .angularDrag = 0});
        frames(1);
        rb.addForce(Vec3(10, 0, 0), c.mode);
        frames(1);
        EXPECT_NEAR(rb.velocity().x, c.expectedSpeed, 1e-4f) << "mode " << static_cast<int>(c.mode) << " mass " << c.mass;
        EXPECT_NEAR(glm::length(rb.angularVelocity()), 0, 1e-5f) << "a push at the centre of mass does not turn";
    }
}

TEST_F(RigidbodyTest, KinematicBodiesFollowTheirTransformAndPushOthers) {
    floor();
    GameObject& paddle = box("Paddle", Vec3(-3, 0.5f, 0), Vec3(1));
    Rigidbody& kin = paddle.addComponent<Rigidbody>(RigidbodyDesc{.isKinematic = true});
    GameObject& crate = box("Crate", Vec3(0, 0.5f, 0), Vec3(1));
    crate.addComponent<Rigidbody>(RigidbodyDesc{.mass = 1});
    frames(10);
    EXPECT_NEAR(paddle.transform().position().y, 0.5f, 1e-6f) << "no gravity on a kinematic body";
    for (int i = 0; i < 100; ++i) {
        // The target is computed from the transform, so each frame must have written the last move
        // back before the next one is asked for. A hundred moves of 0.05 m take the paddle from -3
        // to 2.
        kin.movePosition(paddle.transform().position() + Vec3(0.05f, 0, 0)); // 2.5 m/s
        frames(1);
    }
    EXPECT_NEAR(paddle.transform().position().x, 2, 1e-4f);
    // The paddle's front face ends at 2 + 0.5 = 2.5, which puts the centre of a crate touching it
    // at 3. The bound of 2.8 leaves 0.2 m for overlap between the two.
    EXPECT_GT(crate.transform().position().x, 2.8f) << "the crate was pushed ahead";
}

TEST_F(RigidbodyTest, TheKinematicSwitch) {
    GameObject& crate = box("Crate", Vec3(0, 10, 0), Vec3(1));
    Rigidbody& rb = crate.addComponent<Rigidbody>(RigidbodyDesc{.isKinematic = true});
    frames(20);
    EXPECT_NEAR(crate.transform().position().y, 10, 1e-6f);
    rb.setKinematic(false); // freed: it falls
    frames(20);
    const float y = crate.transform().position().y;
    // Twenty steps give a drop of 9.81 * 0.0004 * 210 = 0.82 m and a speed of 3.9 m/s, so both
    // bounds hold with room to spare.
    EXPECT_LT(y, 9.5f);
    EXPECT_LT(rb.velocity().y, -3.0f);
    rb.setKinematic(true); // frozen where it is, as the pickup is when the rifleman gets out
    frames(20);
    // The loose bound allows for a little travel around the switch; one step at 3.9 m/s is about
    // 0.08 m. The strict check comes after a second run of 20 frames, measured from where the
    // crate settled.
    EXPECT_NEAR(crate.transform().position().y, y, 0.2f);
    const float frozen = crate.transform().position().y;
    frames(20);
    EXPECT_NEAR(crate.transform().position().y, frozen, 1e-6f);
    EXPECT_NEAR(glm::length(rb.velocity()), 0, 1e-5f);
}

TEST_F(RigidbodyTest, CentreOfMassIsAutomaticUntilSet) {
    // Two boxes on one body: 1 m^3 at x = -1 and 7 m^3 (2 x 1.75 x 2) at x = 3.
    GameObject& body = object("Body", Vec3(10, 0, 0));
    // With a parent given, the position is in the parent's space: the boxes stand at world x = 9
    // and 13.
    box("Small", Vec3(-1, 0, 0), Vec3(1), &body.transform());
    box("Large", Vec3(3, 0, 0), Vec3(2, 1.75f, 2), &body.transform());
    Rigidbody& rb = body.addComponent<Rigidbody>(RigidbodyDesc{.useGravity = false});
    frames(1);
    // The automatic centre weighs the colliders by volume: (-1 * 1 + 3 * 7) / 8 = 2.5 in the
    // body's space. A plain average of the two positions would give 1.
    EXPECT_NEAR(rb.centerOfMass().x, (-1 * 1 + 3 * 7) / 8.0f, 1e-4f);
    EXPECT_NEAR(rb.worldCenterOfMass().x, 10 + 2.5f, 1e-4f);

    rb.setCenterOfMass(Vec3(0, -0.5f, 0));
    frames(1);
    EXPECT_NEAR(rb.centerOfMass().y, -0.5f, 1e-6f);
    EXPECT_NEAR(rb.worldCenterOfMass().y, -0.5f, 1e-4f);
    EXPECT_NEAR(body.transform().position().x, 10, 1e-4f) << "moving the centre of mass does not move the object";

    // A push at the centre of mass does not turn the body; one at the object's origin does.
    rb.addForce(Vec3(0, 0, 10), ForceMode::Impulse);
    frames(1);
    EXPECT_NEAR(glm::length(rb.angularVelocity()), 0, 1e-5f);
    // The origin lies 0.5 m above the centre of mass, so the impulse has a moment of (0, 0.5, 0) x
    // (0, 0, 10) = (5, 0, 0), a spin about x. The position is read afresh because the first push
    // has already moved the body along z.
    rb.addForceAtPosition(Vec3(0, 0, 10), body.transform().position(), ForceMode::Impulse);
    frames(1);
    EXPECT_GT(std::abs(rb.angularVelocity().x), 0.1f);
    // At the centre of mass the spin adds nothing to a point's velocity, so only the linear part
    // is left.
    EXPECT_NEAR(rb.pointVelocity(rb.worldCenterOfMass()).z, rb.velocity().z, 1e-4f);

    rb.resetCenterOfMass();
    frames(1);
    // The centre is reported in the body's own space, so the turning since the last push does not
    // change the expected value.
    EXPECT_NEAR(rb.centerOfMass().x, 2.5f, 1e-3f);
}

TEST_F(RigidbodyTest, DragSlowsTheBody) {
    GameObject& ball = sphere("Ball", Vec3(0), 0.5f);
    Rigidbody& rb = ball.addComponent<Rigidbody>(RigidbodyDesc{.useGravity = false, .drag = 1});
    rb.setVelocity(Vec3(10, 0, 0));
    frames(50);
    // The ideal decay over one second is 10 / e = 3.68. Damping by 1 - 0.02 at each step would
    // give 10 * 0.98^50 = 3.64, which the tolerance also accepts.
    EXPECT_NEAR(rb.velocity().x, 10 * std::exp(-1.0f), 0.05f);
}

TEST_F(RigidbodyTest, SettingTheTransformTeleportsAndKeepsTheVelocity) {
    GameObject& ball = sphere("Ball", Vec3(0), 0.5f);
    Rigidbody& rb = ball.addComponent<Rigidbody>(RigidbodyDesc{.useGravity = false});
    rb.setVelocity(Vec3(1, 0, 0));
    frames(10);
    ball.transform().setPosition(Vec3(0, 0, 50));
    frames(10);
    EXPECT_NEAR(ball.transform().position().z, 50, 1e-4f);
    // Ten steps at 1 m/s cover 0.2 m, counted from the new x of 0. A teleport that kept the old x
    // would end at 0.4.
    EXPECT_NEAR(ball.transform().position().x, 0.2f, 1e-3f);
    EXPECT_NEAR(rb.velocity().x, 1, 1e-5f);
}

TEST_F(RigidbodyTest, ValuesSetWhileNotLiveAreKept) {
    GameObject& ball = sphere("Ball", Vec3(0), 0.5f);
    Rigidbody& rb = ball.addComponent<Rigidbody>(RigidbodyDesc{.useGravity = false});
    rb.setVelocity(Vec3(2, 0, 0));
    frames(5);
    rb.setEnabled(false);
    EXPECT_NEAR(rb.velocity().x, 2, 1e-5f) << "kept from the live body";
    // Set while disabled, this must replace the velocity kept from the live body and take effect
    // on enabling: five steps at 3 m/s give the 0.3 m checked at the end.
    rb.setVelocity(Vec3(0, 0, 3));
    const Vec3 at = ball.transform().position();
    frames(5);
    EXPECT_EQ(ball.transform().position(), at) << "a disabled body does not move its object";
    rb.setEnabled(true);
    frames(5);
    EXPECT_NEAR(rb.velocity().z, 3, 1e-5f);
    EXPECT_NEAR(ball.transform().position().z, at.z + 0.3f, 1e-3f);
}

TEST_F(RigidbodyTest, BadMassIsLoggedAndKept) {
    GameObject& ball = sphere("Ball", Vec3(0), 0.5f);
    Rigidbody& rb = ball.addComponent<Rigidbody>(RigidbodyDesc{.mass = 3});
    testing_support::LogCapture logs;
    rb.setMass(-1);
    // NaN compares false with everything, so a check written as mass <= 0 would let it through; it
    // needs a rejection of its own.
    rb.setMass(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(rb.mass(), 3);
    EXPECT_EQ(logs.errorCount(), 2);
    EXPECT_TRUE(logs.contains("Ball"));

    GameObject& other = sphere("Other", Vec3(5, 0, 0), 0.5f);
    Rigidbody& zero = other.addComponent<Rigidbody>(RigidbodyDesc{.mass = 0});
    // A bad mass at construction has no earlier value to keep, so it falls back to 1. This matters
    // for the fall below, because Bullet treats a body of mass 0 as static.
    EXPECT_EQ(zero.mass(), 1);
    EXPECT_TRUE(logs.contains("Rigidbody on Other: mass 0"));
    frames(10);
    EXPECT_LT(other.transform().position().y, 0) << "it still falls";
}

TEST_F(RigidbodyTest, CollidersMovedRelativeToTheirBodyFollow) {
    // An animated part (a neck zone) moves under a kinematic body; rays see where it is.
    GameObject& animal = object("Animal", Vec3(0, 0, 10));
    animal.addComponent<Rigidbody>(RigidbodyDesc{.isKinematic = true});
    GameObject& neck = box("Neck", Vec3(0, 1, 0), Vec3(0.4f), &animal.transform());
    frames(1);
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast(Vec3(0, 1, 0), kForward, 100, kAllLayers, hit));
    EXPECT_EQ(hit.object, &neck);
    neck.transform().setLocalPosition(Vec3(0, 2, 0)); // the animation lifted it
    // No frame has run since the neck moved, so the query itself must bring the colliders up to
    // date. The box now spans y 1.8 to 2.2 and the ray at y = 1 passes under it.
    EXPECT_FALSE(physics().raycast(Vec3(0, 1, 0), kForward, 100, kAllLayers, hit));
    ASSERT_TRUE(physics().raycast(Vec3(0, 2, 0), kForward, 100, kAllLayers, hit));
    EXPECT_EQ(hit.object, &neck);
    // The near face is half the box's 0.4 m size in front of its centre: 10 - 0.2 = 9.8.
    EXPECT_NEAR(hit.distance, 9.8f, 1e-3f);
    animal.transform().setPosition(Vec3(0, 0, 20)); // the agent moved the whole animal
    ASSERT_TRUE(physics().raycast(Vec3(0, 2, 0), kForward, 100, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 19.8f, 1e-3f);
}

TEST_F(RigidbodyTest, RemovingTheBodyLeavesItsCollidersStatic) {
    GameObject& crate = object("Crate", Vec3(0, 5, 0));
    box("Shell", Vec3(0), Vec3(1), &crate.transform());
    Rigidbody& rb = crate.addComponent<Rigidbody>();
    frames(5);
    EXPECT_EQ(physics().bodyCount(), 1);
    EXPECT_EQ(crate.getComponentInChildren<BoxCollider>()->attachedRigidbody(), &rb);
    rb.destroy();
    frames(1);
    EXPECT_EQ(physics().bodyCount(), 0);
    // Read only after the frame that removes the body, so movement up to the removal does not
    // count against the exact comparison below.
    const float y = crate.transform().position().y;
    frames(20);
    EXPECT_EQ(crate.transform().position().y, y);
    EXPECT_EQ(crate.getComponentInChildren<BoxCollider>()->attachedRigidbody(), nullptr);
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast(Vec3(0, y, -10), kForward, 100, kAllLayers, hit));
    EXPECT_EQ(hit.object->name(), "Shell");
}

TEST_F(RigidbodyTest, ReparentingJoinsAndLeavesABody) {
    GameObject& crate = box("Crate", Vec3(0, 10, 0), Vec3(1));
    Rigidbody& rb = crate.addComponent<Rigidbody>(RigidbodyDesc{.useGravity = false});
    GameObject& lid = box("Lid", Vec3(0, 10.75f, 0), Vec3(1, 0.5f, 1));
    frames(1);
    EXPECT_EQ(lid.getComponent<Collider>()->attachedRigidbody(), nullptr);
    // The second argument keeps the lid's world position; the ray at y = 10.75 below depends on
    // that.
    lid.transform().setParent(&crate.transform(), true);
    frames(1);
    EXPECT_EQ(lid.getComponent<Collider>()->attachedRigidbody(), &rb);
    rb.setVelocity(Vec3(0, 0, 5));
    frames(10);
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast(Vec3(0, 10.75f, -10), kForward, 100, kAllLayers, hit));
    EXPECT_EQ(hit.object, &lid);
    // Ten steps at 5 m/s move crate and lid 1 m along z. The ray starts at z = -10 and meets the
    // lid's near face at 1 - 0.5.
    EXPECT_NEAR(hit.distance, 10 + 1.0f - 0.5f, 1e-3f) << "it moved with the crate";
    lid.transform().setParent(nullptr, true);
    frames(10);
    EXPECT_EQ(lid.getComponent<Collider>()->attachedRigidbody(), nullptr);
    EXPECT_NEAR(lid.transform().position().z, 1, 1e-3f) << "left behind";
    EXPECT_NEAR(crate.transform().position().z, 2, 1e-3f);
}

TEST_F(RigidbodyTest, ARestingBodySleepsAndWakesWhenTouched) {
    floor();
    GameObject& crate = box("Crate", Vec3(0, 0.5f, 0), Vec3(1));
    Rigidbody& rb = crate.addComponent<Rigidbody>();
    frames(200);
    EXPECT_TRUE(rb.isSleeping());
    rb.addForce(Vec3(0, 0, 5), ForceMode::VelocityChange);
    // Checked before any frame runs: the push itself must wake the body, since a sleeping one
    // would not be moved by the step.
    EXPECT_FALSE(rb.isSleeping());
    frames(5);
    EXPECT_GT(crate.transform().position().z, 0.1f);
}

} // namespace
} // namespace physics_test
