// Wheels: a four-wheeled test body settles on its suspension, accelerates, steers, and brakes to a
// stop on a slope; wheel poses for the wheel models.
#include "PhysicsTestSupport.h"

namespace physics_test {
namespace {

constexpr float kRadius = 0.35f;

struct Car {
    GameObject* root = nullptr;
    Rigidbody* body = nullptr;
    WheelCollider* frontLeft = nullptr;
    WheelCollider* frontRight = nullptr;
    WheelCollider* rearLeft = nullptr;
    WheelCollider* rearRight = nullptr;
    std::vector<WheelCollider*> all() const { return {frontLeft, frontRight, rearLeft, rearRight}; }
    std::vector<WheelCollider*> front() const { return {frontLeft, frontRight}; }
    std::vector<WheelCollider*> rear() const { return {rearLeft, rearRight}; }
    float forwardSpeed() const { return glm::dot(body->velocity(), root->transform().forward()); }
};

class WheelTest : public PhysicsTest {
public:
    // A 1200 kg pickup facing `rotation * +z`, its origin `height` above `ground` along the ground's up.
    Car car(Vec3 ground = Vec3(0), Quat rotation = Quat(1, 0, 0, 0), float height = 1.0f) {
        Car c;
        c.root = &object("Pickup", ground + rotation * Vec3(0, height, 0));
        c.root->transform().setRotation(rotation);
        box("Chassis", Vec3(0), Vec3(1.8f, 0.6f, 4.0f), &c.root->transform());
        c.body = &c.root->addComponent<Rigidbody>(RigidbodyDesc{.mass = 1200});
        c.body->setCenterOfMass(Vec3(0, -0.3f, 0));
        auto wheel = [&](const char* name, Vec3 at) {
            GameObject& w = object(name, at, &c.root->transform());
            return &w.addComponent<WheelCollider>(WheelColliderDesc{.radius = kRadius, .suspensionDistance = 0.3f});
        };
        c.frontLeft = wheel("FL", Vec3(-0.85f, -0.1f, 1.4f));
        c.frontRight = wheel("FR", Vec3(0.85f, -0.1f, 1.4f));
        c.rearLeft = wheel("RL", Vec3(-0.85f, -0.1f, -1.4f));
        c.rearRight = wheel("RR", Vec3(0.85f, -0.1f, -1.4f));
        return c;
    }
};

TEST_F(WheelTest, SettlesOnItsSuspension) {
    floor();
    Car c = car();
    frames(150);
    // Load per wheel 1200 x 9.81 / 4 = 2943 N on a 35000 N/m spring: 0.084 m of 0.3 compressed, so
    // the wheel centres hang 0.216 m below their tops, one radius above the ground.
    const float expected = kRadius + 0.3f - 2943.0f / 35000.0f + 0.1f;
    EXPECT_NEAR(c.root->transform().position().y, expected, 0.02f);
    EXPECT_LT(glm::length(c.body->velocity()), 0.02f);
    for (WheelCollider* w : c.all()) {
        EXPECT_TRUE(w->isGrounded()) << w->gameObject().name();
        Vec3 position;
        Quat rotation;
        w->worldPose(position, rotation);
        EXPECT_NEAR(position.y, kRadius, 0.02f) << w->gameObject().name();
        const Vec3 top = w->transform().position();
        EXPECT_NEAR(position.x, top.x, 1e-3f);
        EXPECT_NEAR(position.z, top.z, 1e-3f);
        EXPECT_NEAR(std::abs(glm::dot(rotation * kRight, kRight)), 1, 1e-3f) << "the axle stays across the car";
    }
}

TEST_F(WheelTest, AcceleratesForwardAndTheWheelsRoll) {
    floor();
    Car c = car();
    frames(50);
    Vec3 startPose;
    Quat startSpin;
    c.frontLeft->worldPose(startPose, startSpin);
    for (WheelCollider* w : c.rear()) w->setMotorTorque(500);
    frames(150);
    // 2 x 500 / 0.35 N on 1200 kg is 2.4 m/s^2: about 7 m/s after 3 s.
    EXPECT_GT(c.forwardSpeed(), 5.0f);
    EXPECT_LT(c.forwardSpeed(), 8.0f);
    EXPECT_GT(c.root->transform().position().z, 7.0f);
    EXPECT_NEAR(c.root->transform().position().x, 0, 0.05f) << "it runs straight";
    for (WheelCollider* w : c.all()) {
        // Rolling without slip: rpm = v / r x 60 / 2 pi.
        EXPECT_NEAR(w->rpm(), c.forwardSpeed() / kRadius * 60 / (2 * glm::pi<float>()), 5.0f) << w->gameObject().name();
    }
    Vec3 position;
    Quat spin;
    c.frontLeft->worldPose(position, spin);
    EXPECT_GT(position.z, startPose.z + 7.0f);
    EXPECT_LT(std::abs(glm::dot(spin, startSpin)), 0.9999f) << "the wheel model turns as it rolls";
}

struct SteerCase {
    const char* name;
    float angle;
    float side; // +1: towards +x
};

class WheelSteerTest : public WheelTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(WheelSteerTest, SteersTowardsTheSideOfTheAngle) {
    floor();
    Car c = car();
    frames(50);
    for (WheelCollider* w : c.front()) w->setSteerAngle(GetParam().angle);
    for (WheelCollider* w : c.rear()) w->setMotorTorque(300);
    frames(150);
    const Vec3 heading = c.root->transform().forward();
    EXPECT_GT(heading.x * GetParam().side, 0.3f) << "heading " << heading.x << ", " << heading.z;
    EXPECT_GT(c.root->transform().position().x * GetParam().side, 1.0f);
    Vec3 position;
    Quat rotation;
    c.frontLeft->worldPose(position, rotation);
    // The axle is unchanged by rolling: its turn against the car's right is the steer angle.
    const Vec3 axle = rotation * kRight;
    const float relative = glm::degrees(std::atan2(-glm::dot(axle, heading), glm::dot(axle, c.root->transform().right())));
    EXPECT_NEAR(std::abs(relative), std::abs(GetParam().angle), 1.0f) << "the front wheel model is turned";
    EXPECT_GT(relative * GetParam().side, 0);
}

INSTANTIATE_TEST_SUITE_P(Sides, WheelSteerTest,
                         ::testing::Values(SteerCase{"Right", 20, 1}, SteerCase{"Left", -20, -1}),
                         [](const ::testing::TestParamInfo<SteerCase>& p) { return std::string(p.param.name); });

TEST_F(WheelTest, BrakesToAStopOnASlopeAndHolds) {
    // An 8 degree slope, downhill towards +z.
    const Quat tilt = quatFromEulerDegrees(Vec3(8, 0, 0));
    GameObject& slope = box("Slope", tilt * Vec3(0, -0.5f, 0), Vec3(60, 1, 400));
    slope.transform().setRotation(tilt);
    Car c = car(Vec3(0), tilt);
    frames(50);

    // Rolls downhill under power, and steers a little on the way.
    for (WheelCollider* w : c.rear()) w->setMotorTorque(300);
    for (WheelCollider* w : c.front()) w->setSteerAngle(5);
    frames(100);
    const float fast = c.forwardSpeed();
    EXPECT_GT(fast, 4.0f);
    EXPECT_GT(c.root->transform().forward().x, 0.02f);

    // Brakes on every wheel; the motor torque is left on: the brake wins.
    for (WheelCollider* w : c.all()) {
        w->setBrakeTorque(2000);
        w->setSteerAngle(0);
    }
    frames(150);
    EXPECT_LT(glm::length(c.body->velocity()), 0.05f);
    const Vec3 stopped = c.root->transform().position();
    frames(100);
    EXPECT_LT(glm::length(c.root->transform().position() - stopped), 0.02f) << "it holds on the slope";

    // Released, it rolls away downhill.
    for (WheelCollider* w : c.all()) {
        w->setBrakeTorque(0);
        w->setMotorTorque(0);
    }
    frames(100);
    EXPECT_GT(c.forwardSpeed(), 1.0f);
}

// Parked across or along a slope with the rear wheels braked and the front ones free, as a
// rear-wheel-drive pickup on its parking brake: it stays put (the braked axle holds the whole body,
// and the holding force does not rock it on its springs until it walks sideways).
struct ParkCase {
    const char* what;
    Vec3 tiltDegrees;
};
class WheelParkTest : public WheelTest, public ::testing::WithParamInterface<ParkCase> {};

TEST_P(WheelParkTest, ABrakedRearAxleHoldsTheCarOnASlope) {
    const Quat tilt = quatFromEulerDegrees(GetParam().tiltDegrees);
    GameObject& slope = box("Slope", tilt * Vec3(0, -0.5f, 0), Vec3(200, 1, 200));
    slope.transform().setRotation(tilt);
    Car c = car(Vec3(0), tilt * quatFromEulerDegrees({0, 35, 0}));
    for (WheelCollider* w : c.rear()) w->setBrakeTorque(1000);
    frames(100);
    const Vec3 parked = c.root->transform().position();
    frames(250); // 5 s
    EXPECT_LT(glm::length(c.root->transform().position() - parked), 0.03f);
    EXPECT_LT(glm::length(c.body->velocity()), 0.05f);
}
INSTANTIATE_TEST_SUITE_P(Slopes, WheelParkTest,
                         ::testing::Values(ParkCase{"across", {0, 0, 12}}, ParkCase{"along", {12, 0, 0}},
                                           ParkCase{"diagonal", {8, 0, 8}}),
                         [](const auto& param) { return std::string(param.param.what); });

// The same on uneven ground, where each wheel stands on a facet of its own: the game's pickup (its
// centre of mass ahead of midway, on soft springs) parked at places all over a bumpy hillside of
// slopes up to about 15 degrees, facing every way. It walked downhill a few centimetres in 5 s
// (15 cm at the worst place) while the holds acted wheel by wheel only.
TEST_F(WheelTest, ABrakedRearAxleHoldsAPickupOnBumpyGround) {
    TerrainDesc ground{.size = {520, 520}, .resolution = 131, .heights = {}}; // 4 m cells
    for (int z = 0; z < 131; ++z)
        for (int x = 0; x < 131; ++x)
            ground.heights.push_back(0.36f * z + 0.5f * std::sin(x * 0.7f) * std::cos(z * 0.45f) + 0.3f * std::sin(z * 1.3f + x * 0.2f));
    Terrain& terrain = createTerrain(scene(), ground);
    terrain.transform().setPosition({-260, 0, -260});
    for (float x = -20; x <= 20; x += 10)
        for (float z = -20; z <= 20; z += 10)
            for (float yaw : {0.0f, 50.0f, 130.0f, 200.0f}) {
                GameObject& root = object("Pickup", {x, terrain.sampleHeight({x, 0, z}) + 0.05f, z});
                root.transform().setRotation(quatFromEulerDegrees({0, yaw, 0}));
                box("Chassis", Vec3(0, 1.0f, 0), Vec3(1.9f, 1.0f, 5.2f), &root.transform());
                auto& body = root.addComponent<Rigidbody>(RigidbodyDesc{.mass = 1500, .angularDrag = 0.5f});
                body.setCenterOfMass(Vec3(0, 0.55f, 0.2f));
                for (Vec3 at : {Vec3(0.85f, 0.665f, 1.6f), Vec3(-0.85f, 0.665f, 1.6f), Vec3(0.85f, 0.665f, -1.6f), Vec3(-0.85f, 0.665f, -1.6f)}) {
                    GameObject& w = object("Wheel", at, &root.transform());
                    auto& wheel = w.addComponent<WheelCollider>(WheelColliderDesc{
                        .radius = 0.42f, .suspensionDistance = 0.35f, .suspensionSpring = 35000, .suspensionDamper = 4500, .friction = 1.6f});
                    if (at.z < 0) wheel.setBrakeTorque(1000);
                }
                frames(150); // settles on its springs
                const Vec3 parked = root.transform().position();
                frames(250); // 5 s
                EXPECT_LT(glm::length(root.transform().position() - parked), 0.015f) << "at " << x << ", " << z << " facing " << yaw;
                root.destroy();
                frames(1);
            }
}

// The hold goes only as far as the brakes reach: too weak a brake on too steep a slope lets the
// body slide on down.
TEST_F(WheelTest, ABrakeTooWeakForTheSlopeLetsItSlide) {
    const Quat tilt = quatFromEulerDegrees({25, 0, 0}); // downhill towards +z
    GameObject& slope = box("Slope", tilt * Vec3(0, -0.5f, 0), Vec3(60, 1, 400));
    slope.transform().setRotation(tilt);
    Car c = car(Vec3(0), tilt);
    for (WheelCollider* w : c.rear()) w->setBrakeTorque(200); // 1,100 N against a pull of 5,000 N
    frames(150);
    const Vec3 from = c.root->transform().position();
    frames(100);
    EXPECT_GT(c.forwardSpeed(), 1.0f);
    EXPECT_GT(glm::length(c.root->transform().position() - from), 1.0f);
}

TEST_F(WheelTest, AKinematicChassisStaysWhereItIs) {
    floor();
    Car c = car();
    frames(100);
    const Vec3 parked = c.root->transform().position();
    c.body->setKinematic(true);
    for (WheelCollider* w : c.rear()) w->setMotorTorque(1000);
    frames(100);
    EXPECT_LT(glm::length(c.root->transform().position() - parked), 1e-4f);
    c.body->setKinematic(false);
    frames(100);
    EXPECT_GT(c.forwardSpeed(), 2.0f);
}

TEST_F(WheelTest, AWheelWithoutABodyDoesNothingAndSaysSoOnce) {
    testing_support::LogCapture logs;
    GameObject& lone = object("Lone", Vec3(0, 2, 0));
    WheelCollider& w = lone.addComponent<WheelCollider>(WheelColliderDesc{.center = Vec3(0, 0.1f, 0)});
    frames(5);
    lone.transform().setPosition(Vec3(0, 3, 0));
    frames(5);
    EXPECT_EQ(logs.lines.size(), 1u);
    EXPECT_TRUE(logs.contains("WheelCollider on Lone: no Rigidbody"));
    EXPECT_FALSE(w.isGrounded());
    EXPECT_EQ(w.rpm(), 0);
    Vec3 position;
    Quat rotation;
    w.setSteerAngle(90);
    w.worldPose(position, rotation);
    EXPECT_NEAR(position.y, 3 + 0.1f - 0.3f, 1e-5f) << "hanging at full length";
    EXPECT_NEAR(glm::dot(rotation * kForward, kRight), 1, 1e-4f) << "turned by its steer angle";
    RaycastHit hit;
    EXPECT_FALSE(physics().raycast(Vec3(0, 3, -5), kForward, 10, kAllLayers, hit)) << "a wheel is not hit by rays";
}

} // namespace
} // namespace physics_test

