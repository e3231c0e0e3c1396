// The pickup's controller on flat ground (throttle, drag limit, reverse gear, steering, jitter,
// brakes and lights, wheel models, views), the switch between rifleman and driver, the button
// zones, and the garage's ownership displays.
#include <cmath>

#include "DrivingFixture.h"
#include "game/driving/CarOwnership.h"
#include "game/driving/PedalTriggers.h"
#include "game/driving/PlayersControles.h"
#include "game/driving/car.h"
#include "game/driving/controleHnadler.h"
#include "game/menus/PlayerSettings.h"
#include "game/state/SavedKeys.h"
#include "support/LogCapture.h"

namespace driving_test {
namespace {

// Drives a pickup built in code through keys, triggers, taps and set velocities, then compares the
// controller's public state with its wheels, body, lights, views and models. Pickup gathers the
// pointers that VehicleTest::pickup() fills, and the driving, flying, steering, switch and zone
// tests share that fixture. Ground tests let the physics produce the speed, while airborne ones
// impose it before each frame. The ownership tests stand apart and watch saved flags decide which
// objects are shown.
struct Pickup {
    GameObject* root = nullptr;
    Rigidbody* body = nullptr;
    game::car* vehicle = nullptr;
    GameObject* light = nullptr;
    // Front right, front left, rear right, rear left: the order in which pickup() fills them and
    // the wheel model test reads them.
    GameObject* model[4] = {};
    // Signed, unlike the controller's speed: rolling backwards at 10 km/h gives -10 here and a
    // speed of 10 there. The factor 3.6 turns m/s into km/h.
    float forwardKmh() const { return glm::dot(body->velocity(), root->transform().forward()) * 3.6f; }
    Color lightTint() const { return light->getComponent<MeshRenderer>()->material().getColor("_TintColor"); }
};

class VehicleTest : public DrivingFixture {
protected:
    Pickup pickup(int views = 3) {
        // Built in one batch, as a scene is: set-up runs once every field is set.
        eng.beginBatch();
        Pickup p;
        // Started at ground height for its wheels: 0.9 less 0.2 for the wheel mounts, 0.3 of
        // suspension and 0.4 of radius leaves 0.
        p.root = &object("Pickup", {0, 0.9f, 0});
        p.root->setTag("PlayerPickup");
        GameObject& chassis = object("Chassis", Vec3(0), &p.root->transform());
        chassis.addComponent<BoxCollider>(BoxColliderDesc{.size = {1.9f, 0.7f, 4.6f}});
        p.body = &p.root->addComponent<Rigidbody>(RigidbodyDesc{.mass = 1500});
        auto& c = p.root->addComponent<game::car>();
        p.vehicle = &c;
        // Four parallel arrays: one index picks the name, the mounting point, the collider field
        // and the model field of the same wheel, so they must be reordered together.
        const char* names[] = {"FR", "FL", "RR", "RL"};
        const Vec3 at[] = {{0.85f, -0.2f, 1.5f}, {-0.85f, -0.2f, 1.5f}, {0.85f, -0.2f, -1.5f}, {-0.85f, -0.2f, -1.5f}};
        Ref<WheelCollider>* colliders[] = {&c.WheelFrontRight, &c.WheelFrontLeft, &c.WheelRearRight, &c.WheelRearLeft};
        Ref<GameObject>* models[] = {&c.wheelFR, &c.wheelFL, &c.wheelRR, &c.wheelRL};
        for (int n = 0; n < 4; ++n) {
            GameObject& w = object(std::string("Wheel") + names[n], at[n], &p.root->transform());
            *colliders[n] = w.addComponent<WheelCollider>(WheelColliderDesc{.radius = 0.4f, .suspensionDistance = 0.3f});
            // The models have no parent, so they do not ride along with the pickup; the controller
            // has to place them in the world itself.
            p.model[n] = &object(std::string("Model") + names[n]);
            *models[n] = *p.model[n];
        }
        GameObject& com = object("CentreOfMass", {0, -0.4f, 0}, &p.root->transform());
        c.centerOfMass = com;
        GameObject& wheel = object("SteeringWheel", {-0.4f, 0.5f, 0.6f}, &p.root->transform());
        c.steerWheel = wheel;
        p.light = &object("BackLight", {0, 0, -2.3f}, &p.root->transform());
        auto& r = p.light->addComponent<MeshRenderer>();
        // Red, green and blue are distinct, so a test can tell that the controller read this tint;
        // the alpha is what shows the brake state later.
        r.material().setColor("_TintColor", {0.9f, 0.1f, 0.05f, 1});
        c.backLights.push_back(*p.light);
        // Each view sits one unit higher than the last (2, 3, 4), so the main camera's position
        // tells which view it took.
        for (int v = 0; v < views; ++v) c.cams.push_back(object("View" + std::to_string(v), {0, 2.0f + v, -6.0f}, &p.root->transform()));
        c.hands = object("Hands", Vec3(0), &p.root->transform());
        eng.endBatch();
        return p;
    }
    // The key stays down over later frames until it is let go by a second call.
    void hold(Key key, bool down) { input().pushKey(key, down); }
    // A key pressed for one frame and let go for one.
    void press(Key key) {
        hold(key, true);
        frames(1);
        // The frame after the release lets the next press count as a new one.
        hold(key, false);
        frames(1);
    }
};

TEST_F(VehicleTest, SetUpReadsTheLightTintCentreOfMassAndHidesTheOtherViews) {
    ground();
    Pickup p = pickup();
    // The set-up results are read after one frame and without any input.
    frames(1);
    EXPECT_FLOAT_EQ(p.vehicle->color.r, 0.9f);
    EXPECT_FLOAT_EQ(p.vehicle->color.g, 0.1f);
    EXPECT_NEAR(p.body->centerOfMass().y, -0.4f, 1e-5f);
    EXPECT_TRUE(p.vehicle->cams[0]->activeSelf());
    EXPECT_FALSE(p.vehicle->cams[1]->activeSelf());
    EXPECT_FALSE(p.vehicle->cams[2]->activeSelf());
    // The hands are hidden in the first view and appear in the second, as the view test shows.
    EXPECT_FALSE(p.vehicle->hands->activeSelf());
}

TEST_F(VehicleTest, StandingStillHoldsTheParkingBrakeAndAnyThrottleReleasesIt) {
    ground();
    mainCamera();
    Pickup p = pickup();
    // Time for the pickup to come to rest on its suspension, so that standing still, not landing,
    // is what is tested.
    seconds(1.5f);
    EXPECT_TRUE(p.vehicle->braked);
    // The light's alpha is 1 while braked and 0.5 otherwise.
    EXPECT_FLOAT_EQ(p.lightTint().a, 1.0f);
    EXPECT_FLOAT_EQ(p.vehicle->WheelRearLeft->brakeTorque(), 1000);
    EXPECT_LT(p.vehicle->speed, 1);
    hold(Key::W, true);
    frames(2);
    EXPECT_FALSE(p.vehicle->braked);
    EXPECT_FLOAT_EQ(p.lightTint().a, 0.5f);
    EXPECT_FLOAT_EQ(p.vehicle->WheelFrontLeft->brakeTorque(), 0);
    EXPECT_GT(p.vehicle->WheelRearLeft->motorTorque(), 0);
    EXPECT_FLOAT_EQ(p.vehicle->WheelFrontLeft->motorTorque(), 0); // rear-wheel drive
    // Space is the hand brake: it wins over the throttle (a braked wheel ignores its motor).
    seconds(2);
    const float moving = p.vehicle->speed;
    // The slowdown checked at the end means little unless the pickup was really rolling.
    ASSERT_GT(moving, 5);
    // W is still down here, so both inputs act at once.
    hold(Key::Space, true);
    frames(2);
    EXPECT_TRUE(p.vehicle->braked);
    EXPECT_FLOAT_EQ(p.vehicle->WheelRearRight->brakeTorque(), 1000);
    EXPECT_FLOAT_EQ(p.lightTint().a, 1.0f);
    seconds(3);
    EXPECT_LT(p.vehicle->speed, moving);
}

TEST_F(VehicleTest, FullThrottleSettlesAtTheDragLimit) {
    ground();
    mainCamera();
    Pickup p = pickup();
    frames(30);
    hold(Key::W, true);
    seconds(40);
    // Drag grows as 0.2 times the speed squared. At 50 km/h it takes 500 of the 1000 torque; at
    // 70.7 it takes all of it and the speed stops rising.
    const float limit = std::sqrt(1000 / 0.2f); // 70.7 km/h
    EXPECT_NEAR(p.vehicle->speed, limit, 1.5f);
    EXPECT_NEAR(p.vehicle->torque, 1000 - p.vehicle->Fdrag, 1e-3f);
    // A second reading tells a settled speed from one that is passing through the limit.
    const float before = p.vehicle->speed;
    seconds(5);
    EXPECT_NEAR(p.vehicle->speed, before, 0.3f); // settled, not still climbing
    EXPECT_GT(p.forwardKmh(), 0);
}

TEST_F(VehicleTest, PullingBackAboveTwentyGivesOnlyTheDragAndReverseGearEngagesBelow) {
    ground();
    mainCamera();
    Pickup p = pickup();
    frames(30);
    hold(Key::W, true);
    seconds(8);
    hold(Key::W, false);
    hold(Key::S, true);
    frames(20);
    // The rule under test holds above 20 km/h, so the run-up must have gone past it and 20 frames
    // of pulling back must not have lost it.
    ASSERT_GT(p.vehicle->speed, 20);
    EXPECT_FLOAT_EQ(p.vehicle->torque, -p.vehicle->Fdrag);
    // Braked by the drag alone it slows to 20 km/h, then reverse gear pulls: full torque less drag.
    for (int n = 0; n < 4000 && !(p.vehicle->speed <= 20 && p.forwardKmh() > 0); ++n) frames(1);
    // One more frame, so that the torque read below was worked out from a speed already under the
    // limit.
    frames(1);
    // Torque scales with the axis, so the full 1000 is due only at full deflection.
    ASSERT_FLOAT_EQ(input().axis("Vertical"), -1);
    EXPECT_NEAR(p.vehicle->torque, -1000 - p.vehicle->Fdrag, 1e-2f);
}

// Reversing: the drag must slow the pickup, not push it faster.
TEST_F(VehicleTest, TheDragWorksAgainstAReversingPickup) {
    ground();
    mainCamera();
    Pickup p = pickup();
    frames(30);
    hold(Key::S, true);
    seconds(1.2f);
    // Below 20 km/h in reverse: full reverse torque, with the drag taken off it.
    ASSERT_LT(p.forwardKmh(), -1);
    // Speed has no sign, so both this bound and the negative forward speed above are needed to say
    // slow and backwards.
    ASSERT_LE(p.vehicle->speed, 20);
    // Drag now has the opposite sign to the torque: at 10 km/h it is 20, leaving -980.
    EXPECT_NEAR(p.vehicle->torque, -1000 + p.vehicle->Fdrag, 1e-2f);
    // Held back, it settles at the reverse-gear limit: the torque switches between the two rules.
    seconds(6);
    EXPECT_NEAR(p.vehicle->speed, 20, 1);
    // Just under 20 km/h the torque is -1000 + 80 = -920; just over, it is the drag alone, +80.
    // The speed hovers around the switch, so either rule may apply in the frame that is read.
    EXPECT_NEAR(p.vehicle->torque, p.vehicle->speed > 20 ? p.vehicle->Fdrag : -1000 + p.vehicle->Fdrag, 1e-2f);
    // Rolling backwards at 45 km/h (down a hill, say) with the pedal still pulled back.
    p.body->setVelocity(-p.root->transform().forward() * (45 / 3.6f));
    frames(2);
    EXPECT_GT(p.vehicle->speed, 20);
    EXPECT_GT(p.vehicle->torque, 0);
    // At 45 km/h the drag is about 405, and positive because it pushes forward against the
    // backward roll.
    EXPECT_FLOAT_EQ(p.vehicle->torque, p.vehicle->Fdrag);
    float last = p.vehicle->speed;
    // Sampled each five frames with a small allowance for noise. The loop ends at 21 because near
    // 20 reverse gear pulls again and the speed may rise a little.
    for (int n = 0; n < 60; ++n) {
        frames(5);
        if (p.vehicle->speed <= 21) break;
        EXPECT_LT(p.vehicle->speed, last + 0.01f);
        last = p.vehicle->speed;
    }
    seconds(20);
    EXPECT_LT(p.vehicle->speed, 21.5f); // held near the reverse-gear limit, never running away
}

// Airborne at a set speed: the speed the controller measures is the body's, and no wheel touches.
class AirborneTest : public VehicleTest {
protected:
    // The velocity is set anew before each frame, so drag and throttle cannot build up and the
    // controller measures the requested speed.
    void fly(Pickup& p, float kmh, int count = 1) {
        for (int n = 0; n < count; ++n) {
            p.body->setVelocity(p.root->transform().forward() * (kmh / 3.6f));
            frames(1);
        }
    }
};

// One row of the steering table: a held speed and the angle both front wheels should reach.
struct SteerCase {
    float kmh;
    float expected; // degrees at full lock to the right
};
class SteeringTest : public AirborneTest, public ::testing::WithParamInterface<SteerCase> {};

TEST_P(SteeringTest, TheLockNarrowsWithSpeed) {
    mainCamera();
    Pickup p = pickup();
    // Falling would add to the measured speed and shift the expected angle.
    p.body->setUseGravity(false);
    hold(Key::D, true);
    // Forty frames give the steering axis time to travel to full lock.
    fly(p, GetParam().kmh, 40);
    EXPECT_NEAR(p.vehicle->WheelFrontLeft->steerAngle(), GetParam().expected, 0.05f);
    EXPECT_NEAR(p.vehicle->WheelFrontRight->steerAngle(), GetParam().expected, 0.05f);
    EXPECT_FLOAT_EQ(p.vehicle->WheelRearLeft->steerAngle(), 0);
}
// The lock falls in a line from 32 degrees at rest to 1 at 162 km/h: at 81, halfway, it is 32 - 31
// / 2 = 16.5. Beyond 162 it stays at 1, which the last row checks.
INSTANTIATE_TEST_SUITE_P(Speeds, SteeringTest,
                         ::testing::Values(SteerCase{0, 32}, SteerCase{81, 16.5f}, SteerCase{162, 1}, SteerCase{250, 1}));

TEST_F(AirborneTest, TheSteeringWheelJitterGrowsWithSpeed) {
    mainCamera();
    Pickup p = pickup();
    p.body->setUseGravity(false);
    // At rest there must be no shake at all, even after many frames.
    fly(p, 0, 120);
    EXPECT_FLOAT_EQ(p.vehicle->steerwheelOffset, 0);
    EXPECT_NEAR(p.vehicle->steerWheelAngle, 0, 1e-4f);
    float largest = 0;
    // The offset is random, so a single frame could be near zero by chance; the largest over 600
    // frames is judged. The fixture's fixed seed keeps the run repeatable.
    for (int n = 0; n < 600; ++n) {
        fly(p, 50);
        largest = std::max(largest, std::abs(p.vehicle->steerwheelOffset));
        ASSERT_LE(std::abs(p.vehicle->steerwheelOffset), 20.0f + 1e-3f);
    }
    EXPECT_GT(largest, 5); // it does shake
    // The model follows the displayed angle about its local up.
    const Quat expected = p.vehicle->rot * rotationAbout(kUp, p.vehicle->steerWheelAngle);
    // A quaternion and its negative are the same turn, hence the absolute value: 1 means equal
    // rotations.
    EXPECT_NEAR(std::abs(glm::dot(p.vehicle->steerWheel->transform().localRotation(), expected)), 1, 1e-4f);
}

TEST_F(VehicleTest, WheelModelsFollowThePhysicsWheels) {
    ground();
    mainCamera();
    Pickup p = pickup();
    hold(Key::W, true);
    seconds(2);
    // The pickup has to be moving, since at rest a model placed one step late would pass as well.
    ASSERT_GT(p.vehicle->speed, 10);
    for (int n = 0; n < 4; ++n) {
        Vec3 at;
        Quat turn;
        WheelCollider* colliders[] = {p.vehicle->WheelFrontRight.get(), p.vehicle->WheelFrontLeft.get(), p.vehicle->WheelRearRight.get(),
                                      p.vehicle->WheelRearLeft.get()};
        colliders[n]->worldPose(at, turn);
        // Placed again after the frame's physics: no step behind the body.
        EXPECT_NEAR(glm::length(p.model[n]->transform().position() - at), 0, 1e-4f);
        EXPECT_NEAR(std::abs(glm::dot(p.model[n]->transform().rotation(), turn)), 1, 1e-4f);
    }
}

TEST_F(VehicleTest, ViewsCycleWithTheKeyTheHeldButtonAndTheTap) {
    Camera& main = mainCamera();
    Pickup p = pickup(3);
    // No ground is built here; a kinematic body keeps the pickup and its views from falling.
    p.body->setKinematic(true);
    frames(1);
    press(Key::C);
    EXPECT_EQ(p.vehicle->i, 1);
    EXPECT_FALSE(p.vehicle->cams[0]->activeSelf());
    EXPECT_TRUE(p.vehicle->cams[1]->activeSelf());
    EXPECT_TRUE(p.vehicle->hands->activeSelf());
    // The main camera is moved to the chosen view, not replaced by it.
    EXPECT_NEAR(glm::length(main.transform().position() - p.vehicle->cams[1]->transform().position()), 0, 1e-5f);
    // Held: one view per frame.
    p.vehicle->CameDown();
    // The request stays set until CameUp(), so two frames make two steps.
    frames(2);
    p.vehicle->CameUp();
    EXPECT_EQ(p.vehicle->i, 0); // 1 -> 2 -> 0
    EXPECT_FALSE(p.vehicle->hands->activeSelf());
    // A tap advances once: the request clears itself on the game clock.
    p.vehicle->BtnSwitchCame();
    // More frames than one, to show that the tap is not repeated like the held button.
    frames(5);
    EXPECT_EQ(p.vehicle->i, 1);
}

// The view key is the player's (Settings > Controls): a car woken after the change cycles its
// views with the new key, and C does nothing.
TEST_F(VehicleTest, ViewsCycleWithThePlayersOwnViewKey) {
    // Stored before the pickup is built, because the controller reads its key when it wakes.
    prefs->setString(game::PlayerSettings::keyOf(game::PlayerAction::ChangeView), "V");
    mainCamera();
    Pickup p = pickup(3);
    p.body->setKinematic(true);
    frames(1);
    press(Key::C);
    EXPECT_EQ(p.vehicle->i, 0);
    press(Key::V);
    EXPECT_EQ(p.vehicle->i, 1);
}

TEST_F(VehicleTest, ASingleViewIsSwitchedOffAndOnAndTheHandsStayHidden) {
    mainCamera();
    Pickup p = pickup(1);
    p.body->setKinematic(true);
    // Shown by hand after the build, so finding them hidden later proves that the view change did
    // it.
    p.vehicle->hands->setActive(true);
    frames(1);
    p.vehicle->CameDown();
    frames(1);
    EXPECT_EQ(p.vehicle->i, 0);
    // With one view the next index wraps to the same object, so it must be switched off first and
    // on second; the other order would leave it off.
    EXPECT_TRUE(p.vehicle->cams[0]->activeSelf());
    EXPECT_FALSE(p.vehicle->hands->activeSelf());
}

TEST_F(VehicleTest, WithoutAMainCameraItSaysSoAndStillDrives) {
    ground();
    Pickup p = pickup();
    // Capture starts after the pickup is built, so the message has to come from the running
    // frames.
    testing_support::LogCapture log;
    hold(Key::W, true);
    // Holding the view key as well checks that, without a camera to move, the view index stays
    // put.
    hold(Key::C, true);
    seconds(1);
    EXPECT_TRUE(log.contains("please add a camera to the scene with tag 'MainCamera' "));
    EXPECT_EQ(p.vehicle->i, 0);
    EXPECT_GT(p.vehicle->speed, 1);
}

TEST_F(VehicleTest, MissingViewsAndLightsAreReportedNotIndexed) {
    mainCamera();
    // A controller with no wheels, lights or views at all: each list it would index is empty.
    GameObject& root = object("Bare");
    root.addComponent<Rigidbody>().setKinematic(true);
    testing_support::LogCapture log;
    auto& c = root.addComponent<game::car>();
    frames(1);
    // Asks for a view change while there is nothing to change to; it must be reported and the
    // index left at 0.
    c.CameDown();
    frames(3);
    EXPECT_TRUE(log.contains("no brake light 0"));
    EXPECT_TRUE(log.contains("no camera views"));
    EXPECT_EQ(c.i, 0);
}

TEST_F(VehicleTest, AControllersTriggersAreThePedalsAndItsTopButtonTheViewButton) {
    ground();
    mainCamera();
    Pickup p = pickup();
    auto& pedals = object("Pedals").addComponent<game::PedalTriggers>();
    pedals.vehicle = *p.vehicle;
    frames(20);
    input().pushGamepadAxis(GamepadAxis::RightTrigger, 0.8f);
    frames(2);
    EXPECT_FLOAT_EQ(input().axis("Vertical"), 0.8f);
    EXPECT_FALSE(p.vehicle->braked);
    // The trigger scales the torque: 0.8 of 1000 is 800, less the drag.
    EXPECT_NEAR(p.vehicle->torque, 800 - p.vehicle->Fdrag, 1e-2f);
    input().pushGamepadAxis(GamepadAxis::LeftTrigger, 0.3f);
    frames(1);
    // The triggers work against each other: 0.8 - 0.3 = 0.5.
    EXPECT_FLOAT_EQ(input().axis("Vertical"), 0.5f);
    // Both released: the keys and the stick have the axis again.
    input().pushGamepadAxis(GamepadAxis::RightTrigger, 0);
    input().pushGamepadAxis(GamepadAxis::LeftTrigger, 0);
    frames(1);
    // The virtual axis has to be gone, not just zero; the S key below then moves the axis again.
    EXPECT_FALSE(input().hasVirtualAxis("Vertical"));
    hold(Key::S, true);
    frames(30);
    EXPECT_LT(input().axis("Vertical"), 0);
    hold(Key::S, false);
    // The top face button held steps the views every frame; released, it stops.
    input().pushGamepadButton(GamepadButton::North, true);
    frames(1);
    // The held button raises the same kind of request as CameDown(), and its release clears it.
    EXPECT_TRUE(p.vehicle->isCameSwitchCall);
    input().pushGamepadButton(GamepadButton::North, false);
    frames(1);
    EXPECT_FALSE(p.vehicle->isCameSwitchCall);
}

// ---- the switch and the zones -------------------------------------------------------------------

class SwitchTest : public VehicleTest {
protected:
    // Starts on foot: the pickup is frozen with its controller off, and the rifle controls are the
    // set on show.
    void SetUp() override {
        mainCamera();
        p = pickup();
        p.body->setKinematic(true);
        p.vehicle->setEnabled(false);
        // Far from the marker, so being put back there is a move the test can see.
        player = &object("Player", {30, 2, 0});
        marker = &object("Marker", {5, 4, 5});
        // The quarter turn makes the rotation check tell a copied rotation from an untouched one.
        marker->transform().setEulerAngles({0, 90, 0});
        driveSet = &object("DriveControls");
        driveSet->setActive(false);
        rifleSet = &object("RifleControls");
        auto& s = object("Switch").addComponent<game::PlayersControles>();
        s.PickUp = *p.root;
        s.Player = *player;
        s.PlayerPsition = *marker;
        s.PickUpControles = {*driveSet};
        s.SniperControles = {*rifleSet};
        shift = &s;
        // Lets the switch set itself up after its references have been assigned.
        frames(1);
    }
    Pickup p;
    GameObject *player = nullptr, *marker = nullptr, *driveSet = nullptr, *rifleSet = nullptr;
    game::PlayersControles* shift = nullptr;
};

TEST_F(SwitchTest, EachShiftSwapsTheControlSetsAndThePickupsFreedom) {
    game::GameManager& gm = game::GameManager::Instance();
    ASSERT_TRUE(shift->call("ShiftControles"));
    // This flag is true while the driving controls are up and false on foot.
    EXPECT_TRUE(gm.IsSniperControls);
    EXPECT_FALSE(player->activeSelf());
    EXPECT_FALSE(p.body->isKinematic());
    EXPECT_TRUE(p.vehicle->enabled());
    EXPECT_TRUE(driveSet->activeSelf());
    EXPECT_FALSE(rifleSet->activeSelf());

    shift->ShiftControles();
    EXPECT_FALSE(gm.IsSniperControls);
    EXPECT_TRUE(player->activeSelf());
    // Stepping out puts the player on the marker, in position and rotation, wherever he stood
    // before.
    EXPECT_NEAR(glm::length(player->transform().position() - marker->transform().position()), 0, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(player->transform().rotation(), marker->transform().rotation())), 1, 1e-5f);
    EXPECT_TRUE(p.body->isKinematic());
    EXPECT_FALSE(p.vehicle->enabled());
    EXPECT_FALSE(driveSet->activeSelf());
    EXPECT_TRUE(rifleSet->activeSelf());

    // A third shift shows that the change can be repeated and does not depend on the first-time
    // state.
    shift->ShiftControles();
    EXPECT_TRUE(gm.IsSniperControls);
    EXPECT_TRUE(driveSet->activeSelf());
    EXPECT_FALSE(rifleSet->activeSelf());
}

// A visitor's tag and whether the zone's button should appear for it.
struct ZoneCase {
    const char* tag;
    bool shows;
};
class ZoneTest : public VehicleTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(ZoneTest, ShowsTheButtonOnlyForPlayers) {
    GameObject& button = object("DriveButton");
    button.setActive(false);
    GameObject& zone = object("Zone");
    // The box reaches 2 units from the origin, so a visitor at 20 is outside and one at 0.5
    // inside.
    zone.addComponent<BoxCollider>(BoxColliderDesc{.size = {4, 4, 4}, .isTrigger = true});
    zone.addComponent<game::controleHnadler>().ControleButton = button;
    GameObject& visitor = object("Visitor", {20, 0, 0});
    visitor.setTag(GetParam().tag);
    visitor.addComponent<CapsuleCollider>();
    // Kinematic and without gravity, so the visitor moves only when the test moves it.
    visitor.addComponent<Rigidbody>(RigidbodyDesc{.isKinematic = true, .useGravity = false});
    frames(2);
    EXPECT_FALSE(button.activeSelf());
    visitor.transform().setPosition({0.5f, 0, 0});
    frames(2);
    EXPECT_EQ(button.activeSelf(), GetParam().shows);
    visitor.transform().setPosition({20, 0, 0});
    frames(2);
    EXPECT_FALSE(button.activeSelf());
}
// The tag has to contain "Player" with that capital letter: "ThePlayerTwo" matches although the
// word is in the middle, while "player" does not.
INSTANTIATE_TEST_SUITE_P(Tags, ZoneTest,
                         ::testing::Values(ZoneCase{"Player", true}, ZoneCase{"PlayerPickup", true}, ZoneCase{"ThePlayerTwo", true},
                                           ZoneCase{"Enemy", false}, ZoneCase{"player", false}));

// ---- ownership displays -------------------------------------------------------------------------

class OwnershipTest : public DrivingFixture {
protected:
    // Builds one display and hands its play object back through the reference. Displays built in
    // the same test share one row of purchase boxes.
    game::Car& display(int number, int boxes, GameObject*& play) {
        eng.beginBatch();
        play = &object("Play" + std::to_string(number));
        // Adds just the boxes still lacking: the first call with 3 makes three, the second makes
        // none.
        for (int n = static_cast<int>(shared.size()); n < boxes; ++n) shared.emplace_back(object("PurchaseBox" + std::to_string(n)));
        auto& c = object("Display" + std::to_string(number)).addComponent<game::Car>();
        c.carNo = number;
        c.play = *play;
        c.PurchaseBox = shared;
        eng.endBatch();
        return c;
    }
    std::vector<Ref<GameObject>> shared;
};

TEST_F(OwnershipTest, PlayForAnOwnedVehicleAndItsPurchaseBoxOtherwise) {
    // Saved before the displays exist, so their set-up finds vehicle 1 already owned.
    prefs->setInt(game::SavedKeys::carOwned(1), 1);
    GameObject *play0 = nullptr, *play1 = nullptr;
    game::Car& first = display(0, 3, play0);
    game::Car& second = display(1, 3, play1);
    frames(1);
    EXPECT_TRUE(first.EnbleShow);
    EXPECT_FALSE(second.EnbleShow);
    EXPECT_FALSE(play0->activeSelf());
    // The box index is the vehicle number: vehicle 0 is unowned, so box 0 shows and the others
    // stay hidden.
    EXPECT_TRUE(shared[0]->activeSelf());
    EXPECT_FALSE(shared[1]->activeSelf());
    EXPECT_FALSE(shared[2]->activeSelf());
    EXPECT_TRUE(play1->activeSelf());

    // Bought elsewhere: the display that shows refreshes at once.
    prefs->setInt(game::SavedKeys::carOwned(0), 1);
    frames(1);
    EXPECT_TRUE(play0->activeSelf());
    EXPECT_FALSE(shared[0]->activeSelf());

    // One display is turned off before the other is turned on, because both control the same
    // boxes.
    first.call("DisAble");
    second.call("EnAble");
    prefs->setInt(game::SavedKeys::carOwned(1), 0);
    frames(1);
    // Losing ownership also works live: the play object gives way to box 1, the one for this
    // vehicle.
    EXPECT_FALSE(play1->activeSelf());
    EXPECT_TRUE(shared[1]->activeSelf());
    EXPECT_FALSE(shared[0]->activeSelf());
}

TEST_F(OwnershipTest, AVehicleWithoutAPurchaseBoxIsReportedNotIndexed) {
    testing_support::LogCapture log;
    GameObject* play = nullptr;
    // Two boxes have indexes 0 and 1, so vehicle 5 points past the end.
    game::Car& c = display(5, 2, play);
    c.EnAble();
    frames(3);
    EXPECT_TRUE(log.contains("vehicle 5 has no purchase box"));
    // An unowned vehicle must not become playable just because there is no box to show for it.
    EXPECT_FALSE(play->activeSelf());
    EXPECT_FALSE(shared[0]->activeSelf());
    EXPECT_FALSE(shared[1]->activeSelf());
}

} // namespace
} // namespace driving_test
