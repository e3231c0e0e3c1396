// Level of detail: animals far from every camera pose and steer at a lower rate, and none of it
// changes what a shot hits, when a walker arrives, or the game time of a clip.
#include <cmath>
#include <limits>

#include "NavTestSupport.h"
#include "engine/anim/Anim.h"
#include "engine/core/DetailLevels.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

namespace nav_test {
namespace {

constexpr int kZoneLayer = 8;
constexpr Vec3 kHeadZoneCentre{0, 0, 0.12f};
constexpr Vec3 kHeadZoneSize{0.3f};

// DetailLevels on its own: the interval by zoomed distance, and no viewpoint at all.
TEST(DetailLevelsTest, IntervalsDoubleWithTheZoomedDistance) {
    testing_support::LogCapture log;
    Engine engine;
    DetailLevels& detail = engine.subsystem<DetailLevels>();
    EXPECT_EQ(detail.updateInterval({500, 0, 0}), 1) << "no viewpoint: everything is near";
    float zoom = 1;
    detail.setViewpointSource([&](std::vector<Viewpoint>& out) { out.push_back({Vec3{0}, zoom}); });
    struct Case {
        float distance, zoom;
        int interval;
    };
    const Case cases[] = {{0, 1, 1},    {40, 1, 1},  {41, 1, 2},   {80, 1, 2},  {81, 1, 4},
                          {160, 1, 4},  {161, 1, 8}, {5000, 1, 8}, {160, 4, 1}, {300, 4, 2}, {700, 4, 8}};
    for (const Case& c : cases) {
        zoom = c.zoom;
        engine.step(kFrame); // the viewpoints are read once a frame
        EXPECT_EQ(detail.updateInterval({0, 0, c.distance}), c.interval) << c.distance << " m at zoom " << c.zoom;
    }
    EXPECT_NEAR(viewZoom(60), 1.0f, 1e-5f);
    EXPECT_GT(viewZoom(15), 4.0f);
    detail.setSettings({.enabled = false});
    EXPECT_EQ(detail.updateInterval({0, 0, 1000}), 1);
    detail.setSettings({.nearDistance = -3, .maxInterval = 500});
    EXPECT_EQ(detail.settings().nearDistance, 40.0f);
    EXPECT_EQ(detail.settings().maxInterval, 64);
    EXPECT_TRUE(log.contains("nearDistance"));
}

// An animal of the hunt's shape: a walking root with its own box, and hit zones on the animated
// body and head; a looping walk nods the neck far enough that a stale head zone would be missed.
struct Animal {
    NavMeshAgent* agent;
    Animator* animator;
    Transform* body;
    Transform* head;
};

std::shared_ptr<AnimatorController> walkController() {
    auto walk = AnimationClip::create({.name = "Walk", .length = 1, .wrapMode = WrapMode::Loop});
    walk->eulerKey("Model/Body/Neck", 0, {-35, 0, 0}, Interpolation::Smooth)
        .eulerKey("Model/Body/Neck", 0.5f, {35, 0, 0}, Interpolation::Smooth)
        .eulerKey("Model/Body/Neck", 1, {-35, 0, 0});
    walk->positionKey("Model/Body", 0, {0, 1.0f, 0}).positionKey("Model/Body", 0.5f, {0, 1.1f, 0}).positionKey("Model/Body", 1, {0, 1.0f, 0});
    auto controller = AnimatorController::create("walker");
    controller->addState({.name = "Walk", .clip = walk});
    return controller;
}

class FarDetailTest : public NavFixture {
protected:
    void SetUp() override {
        addGround(40, 1.0f);
        ASSERT_TRUE(build().hasMesh());
    }

    void addCamera(Vec3 at, float fieldOfView = 60) {
        GameObject& o = scene().createObject("MainCamera");
        o.setTag("MainCamera");
        o.transform().setPosition(at);
        o.transform().lookAt({20, 1, 20});
        o.addComponent<Camera>(CameraDesc{.fieldOfView = fieldOfView, .farClip = 1000});
    }

    Animal addAnimal(const char* name, Vec3 at) {
        GameObject& root = scene().createObject(name);
        root.transform().setPosition(at);
        root.setLayer(2); // "Ignore Raycast": the root's box is what triggers feel
        GameObject& model = scene().createObject("Model", &root.transform());
        GameObject& body = scene().createObject("Body", &model.transform());
        body.transform().setLocalPosition({0, 1, 0});
        GameObject& neck = scene().createObject("Neck", &body.transform());
        neck.transform().setLocalPosition({0, 0.3f, 0.6f});
        GameObject& head = scene().createObject("Head", &neck.transform());
        head.transform().setLocalPosition({0, 0.45f, 0.2f});
        GameObject& target = scene().createObject("Target", &body.transform());
        target.setTag("Target");
        target.setLayer(kZoneLayer);
        target.addComponent<BoxCollider>(BoxColliderDesc{.size = {0.5f, 0.5f, 1.4f}});
        GameObject& headZone = scene().createObject("Head", &head.transform());
        headZone.setTag("Head");
        headZone.setLayer(kZoneLayer);
        headZone.addComponent<BoxCollider>(BoxColliderDesc{.center = kHeadZoneCentre, .size = kHeadZoneSize});
        root.addComponent<BoxCollider>(BoxColliderDesc{.center = {0, 0.8f, 0}, .size = {0.8f, 1.6f, 2}});
        root.addComponent<Rigidbody>(RigidbodyDesc{.isKinematic = true, .useGravity = false});
        NavMeshAgent& agent = root.addComponent<NavMeshAgent>(NavMeshAgentDesc{.speed = 1.5f, .acceleration = 6, .stoppingDistance = 0.3f});
        Animator& animator = root.addComponent<Animator>(AnimatorDesc{.controller = walkController()});
        return {&agent, &animator, &body.transform(), &head.transform()};
    }

    // Frames until the agent is within its stopping distance; -1 when it never is.
    int framesToArrive(NavMeshAgent& agent, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (!agent.pathPending() && agent.remainingDistance() <= agent.stoppingDistance()) return i;
            engine->step(kFrame);
            farFrames += nav().farAgentCount();
        }
        return -1;
    }

    AnimationSystem& animation() { return engine->subsystem<AnimationSystem>(); }
    int farFrames = 0;
};

TEST_F(FarDetailTest, AShotAtAFarAnimalHitsTheZoneItAimsAt) {
    // 110 m away: four frames between poses, and its agent at the far rate.
    const Vec3 eye{20, 2, -90};
    addCamera(eye);
    Animal deer = addAnimal("Deer", {5, 0, 20});
    frames(2);
    ASSERT_TRUE(deer.agent->setDestination({35, 0, 20}));
    int held = 0, farFrames = 0, shots = 0;
    Vec3 headLow{std::numeric_limits<float>::max()}, headHigh{-std::numeric_limits<float>::max()};
    for (int frame = 0; frame < 240; ++frame) {
        engine->step(kFrame);
        held += animation().lastCounts().held;
        farFrames += nav().farAgentCount();
        // Aim where the head is drawn this frame, and at the middle of the body.
        const Vec3 headAt = deer.head->transformPoint(kHeadZoneCentre);
        const Vec3 onAnimal = deer.agent->transform().inverseTransformPoint(headAt);
        headLow = glm::min(headLow, onAnimal);
        headHigh = glm::max(headHigh, onAnimal);
        PhysicsWorld& physics = engine->subsystem<PhysicsWorld>();
        RaycastHit hit;
        ASSERT_TRUE(physics.raycast(eye, headAt - eye, 200, 1u << kZoneLayer, hit)) << "frame " << frame;
        EXPECT_EQ(hit.object->tag(), "Head") << "frame " << frame;
        const std::vector<RaycastHit> all = physics.raycastAll(eye, deer.body->position() - eye, 200, 1u << kZoneLayer);
        ASSERT_FALSE(all.empty()) << "frame " << frame;
        EXPECT_EQ(all.front().object->tag(), "Target") << "frame " << frame;
        ++shots;
    }
    EXPECT_EQ(shots, 240);
    EXPECT_GT(held, 100) << "the far animal kept its pose on most frames";
    EXPECT_GT(farFrames, 100) << "its agent walked at the far rate";
    EXPECT_GT(glm::length(headHigh - headLow), kHeadZoneSize.x) << "the nod takes the head out of where its zone was";
}

// Behind the camera an animal writes no pose, yet a ray near it meets the pose it really has: that
// of its twin in view, standing still and playing the same walk from the same frame.
TEST_F(FarDetailTest, AnAnimalBehindTheCameraHoldsItsPoseYetAShotMeetsItsRealPose) {
    GameObject& camera = scene().createObject("MainCamera");
    camera.transform().setPosition({20, 2, 20});
    camera.transform().lookAt({40, 2, 20});
    camera.addComponent<Camera>(CameraDesc{.fieldOfView = 60, .farClip = 1000});
    Animal held = addAnimal("Behind", {2, 0, 20}); // 18 m behind the eye
    Animal twin = addAnimal("InView", {30, 0, 20});
    PhysicsWorld& physics = engine->subsystem<PhysicsWorld>();
    auto realHead = [&] {
        return twin.head->transformPoint(kHeadZoneCentre) + (held.agent->transform().position() - twin.agent->transform().position());
    };
    int stale = 0;
    for (int frame = 0; frame < 120; ++frame) {
        engine->step(kFrame);
        ASSERT_EQ(animation().lastCounts().offScreen, 1) << "frame " << frame;
        const Vec3 real = realHead();
        if (glm::length(held.head->transformPoint(kHeadZoneCentre) - real) > 0.05f) ++stale;
        if (frame % 10 != 9) continue;
        // A shot from the side every tenth frame, at the head where the walk has it now.
        const Vec3 from = real + Vec3{0, 0.5f, -6};
        RaycastHit hit;
        ASSERT_TRUE(physics.raycast(from, real - from, 20, 1u << kZoneLayer, hit)) << "frame " << frame;
        EXPECT_EQ(hit.object->tag(), "Head") << "frame " << frame;
        EXPECT_EQ(hit.object->transform().parent(), held.head) << "frame " << frame;
        EXPECT_LT(glm::length(held.head->transformPoint(kHeadZoneCentre) - real), 1e-3f) << "frame " << frame;
    }
    EXPECT_GT(stale, 40) << "between shots the animal behind kept an old pose";

    // Once the camera has both in view, it sees the one behind in its real pose in the first frame.
    camera.transform().setPosition({16, 2, 50});
    camera.transform().lookAt({16, 1, 20});
    engine->step(kFrame);
    EXPECT_EQ(animation().lastCounts().offScreen, 0);
    EXPECT_LT(glm::length(held.head->transformPoint(kHeadZoneCentre) - realHead()), 1e-3f);
}

TEST_F(FarDetailTest, NearAnimalsPoseEveryFrame) {
    addCamera({20, 2, 5});
    addAnimal("Deer", {5, 0, 20});
    for (int frame = 0; frame < 30; ++frame) {
        engine->step(kFrame);
        EXPECT_EQ(animation().lastCounts().held, 0);
        EXPECT_EQ(nav().farAgentCount(), 0);
    }
}

// 50 m away an agent walks at the full rate while the camera looks at it and at the far rate while
// it looks away; within 40 m it keeps the full rate either way.
TEST_F(FarDetailTest, OffScreenTheMiddleDistanceWalksAtTheFarRate) {
    struct Case {
        Vec3 eye, lookAt;
        bool far;
    };
    const Case cases[] = {{{20, 2, -30}, {20, 1, 20}, false},
                          {{20, 2, -30}, {20, 1, -80}, true},
                          {{20, 2, -10}, {20, 1, -80}, false}};
    for (const Case& c : cases) {
        engine = std::make_unique<Engine>(EngineDesc{.dataFolder = folder});
        SetUp();
        GameObject& camera = scene().createObject("MainCamera");
        camera.transform().setPosition(c.eye);
        camera.transform().lookAt(c.lookAt);
        camera.addComponent<Camera>(CameraDesc{.fieldOfView = 60, .farClip = 1000});
        Animal deer = addAnimal("Deer", {5, 0, 20});
        frames(2);
        ASSERT_TRUE(deer.agent->setDestination({35, 0, 22}));
        farFrames = 0;
        ASSERT_GT(framesToArrive(*deer.agent, 60 * 40), 0);
        if (c.far)
            EXPECT_GT(farFrames, 300) << "looking away from " << c.eye.z;
        else
            EXPECT_EQ(farFrames, 0) << "from " << c.eye.z << " toward " << c.lookAt.z;
    }
}

// The same walk seen from near and from far: the far walker arrives within a far step of the near
// one, and its clip has run the same game time.
TEST_F(FarDetailTest, AFarWalkerArrivesWhenANearOneDoes) {
    int arrival[2] = {0, 0};
    float clipTime[2] = {0, 0};
    for (int far = 0; far < 2; ++far) {
        engine = std::make_unique<Engine>(EngineDesc{.dataFolder = folder});
        SetUp();
        addCamera(far ? Vec3{20, 2, -100} : Vec3{20, 2, 10});
        Animal deer = addAnimal("Deer", {3, 0, 20});
        frames(2);
        farFrames = 0;
        ASSERT_TRUE(deer.agent->setDestination({37, 0, 22}));
        arrival[far] = framesToArrive(*deer.agent, 60 * 40);
        clipTime[far] = deer.animator->stateTime();
        ASSERT_GT(arrival[far], 0);
        if (far) {
            EXPECT_GT(farFrames, arrival[far] / 2) << "the far walker walked at the far rate";
        } else {
            EXPECT_EQ(farFrames, 0);
        }
    }
    EXPECT_LE(std::abs(arrival[1] - arrival[0]), 2 * NavMeshWorld::kFarInterval)
        << "near " << arrival[0] << " frames, far " << arrival[1];
    // The clip ran the same game time for every frame stepped, posed or held.
    EXPECT_NEAR(clipTime[1] - static_cast<float>(arrival[1]) * kFrame, clipTime[0] - static_cast<float>(arrival[0]) * kFrame, 1e-3f);
}

} // namespace
} // namespace nav_test
