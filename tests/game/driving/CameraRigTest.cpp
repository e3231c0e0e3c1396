// The glide rigs, the drag orbit with its breathing field of view, the constant orbit and the
// billboard.
#include "DrivingFixture.h"
#include "game/driving/CamLerp.h"
#include "game/driving/CamLerp1.h"
#include "game/driving/CamLerpArray.h"
#include "game/driving/CamRotate.h"
#include "game/driving/LookAtCamera.h"
#include "game/driving/cameraRotate.h"
#include "game/state/SavedKeys.h"
#include "support/LogCapture.h"

namespace driving_test {
namespace {

// Steps the camera components at a fixed frame time and compares the transforms they produce with
// geometry worked out by hand. The glide rigs move toward one of several viewpoints chosen by an
// index, the orbit components turn about a pivot, and the billboard turns to face the main camera.
// Some components read their fields as they wake, so those tests build the scene between
// beginBatch and endBatch.
constexpr float kFrame = 1.0f / 60;

class CameraRigTest : public DrivingFixture {
protected:
    // Viewpoints on a circle about the origin, each looking at it.
    GameObject& viewpoints(int count) {
        GameObject& parent = object("Viewpoints");
        for (int n = 0; n < count; ++n) {
            // A quarter turn and one metre of height per viewpoint: n = 0 stands at (0, 3, 10) and
            // n = 1 at (10, 4, 0). Each target thus differs from the last in position and in
            // rotation.
            const float a = glm::radians(90.0f * n);
            GameObject& v = object("View" + std::to_string(n), {10 * std::sin(a), 3 + n, 10 * std::cos(a)}, &parent.transform());
            v.transform().lookAt(Vec3(0));
        }
        return parent;
    }
    float distanceTo(const GameObject& a, const Transform& b) { return glm::length(a.transform().position() - b.position()); }
};

TEST_F(CameraRigTest, TheMenuCameraReachesEachViewpointWithinItsTime) {
    GameObject& parent = viewpoints(4);
    GameObject& cam = object("MenuCamera", {0, 20, -30});
    auto& rig = cam.addComponent<game::CamLerp>();
    rig.parent = parent;
    for (int target = 0; target < 4; ++target) {
        // The rig starts out aimed at viewpoint 0, so the first round needs no call.
        if (target > 0) {
            ASSERT_TRUE(rig.call("OnNext"));
        }
        EXPECT_EQ(rig.num, target);
        // Choosing a new target starts the glide again from zero.
        EXPECT_FLOAT_EQ(rig.t, 0);
        float firstStep = -1;
        const Vec3 start = cam.transform().position();
        int frameCount = 0;
        // The limit of 1000 frames turns a camera that never arrives into a failed check instead
        // of an endless loop.
        while (distanceTo(cam, *parent.child(target)) > 1e-4f && frameCount < 1000) {
            eng.step(kFrame);
            if (firstStep < 0) firstStep = glm::length(cam.transform().position() - start);
            ++frameCount;
        }
        // Within 5 s (300 frames), easing in: the first frame moves little.
        EXPECT_LE(frameCount, 301);
        // The bound is 5% of the whole distance, which a jump to the target would break at once.
        // The small constant keeps the comparison valid when the distance is almost zero.
        EXPECT_LT(firstStep, 0.05f * glm::length(parent.child(target)->position() - start) + 1e-4f);
        EXPECT_NEAR(std::abs(glm::dot(cam.transform().rotation(), parent.child(target)->rotation())), 1, 1e-4f);
    }
    rig.OnNext(); // at the last: stays
    EXPECT_EQ(rig.num, 3);
    // More calls than there are viewpoints to go back, so the index must stop at 0 and not wrap.
    for (int n = 0; n < 5; ++n) rig.OnPrevious();
    EXPECT_EQ(rig.num, 0);
    rig.num = 3;
    // Called at the last index, GetNextPosition wraps to 0 and returns that viewpoint. It changes
    // num as it does so, unlike what its name might suggest.
    EXPECT_EQ(rig.GetNextPosition(), parent.child(0));
    EXPECT_EQ(rig.num, 0);
    EXPECT_EQ(rig.GetNextPosition(), parent.child(0)); // returns the current one below the last
}

TEST_F(CameraRigTest, TheGlideTurnsAlongTheArcAboutTheOrigin) {
    GameObject& parent = object("Viewpoints");
    object("A", {10, 0, 0}, &parent.transform());
    object("B", {0, 0, 20}, &parent.transform());
    GameObject& cam = object("Cam", {10, 0, 0});
    auto& rig = cam.addComponent<game::CamLerp>();
    rig.parent = parent;
    rig.OnNext();
    // Part way, the camera lies on the arc: between the two radii and off the straight chord.
    for (int n = 0; n < 20; ++n) eng.step(kFrame);
    const Vec3 p = cam.transform().position();
    EXPECT_NEAR(p.y, 0, 1e-4f);
    // The two viewpoints lie 10 and 20 from the origin, so on the way the distance must grow
    // between those values.
    EXPECT_GT(glm::length(p), 10.0f);
    EXPECT_LT(glm::length(p), 20.0f);
    // Points on the straight line give exactly 1, such as (5, 0, 10). A point at 45 degrees and 15
    // from the origin gives about 1.59.
    EXPECT_GT(p.x / 10 + p.z / 20, 1.0f + 1e-3f); // outside the chord x/10 + z/20 = 1
}

TEST_F(CameraRigTest, CamLerp1CyclesThroughThreeWithoutRestarting) {
    GameObject& parent = viewpoints(3);
    auto& rig = object("Cam").addComponent<game::CamLerp1>();
    rig.parent = parent;
    // Brings t to a value above zero, since keeping it at zero would prove nothing.
    eng.run(30, kFrame);
    const float t = rig.t;
    ASSERT_TRUE(rig.call("GetCount"));
    EXPECT_EQ(rig.num, 1);
    // Changing the target leaves t alone, in contrast to CamLerp, where OnNext sets it back.
    EXPECT_FLOAT_EQ(rig.t, t);
    rig.GetCount();
    EXPECT_EQ(rig.num, 2);
    rig.GetCount();
    EXPECT_EQ(rig.num, 0);
}

TEST_F(CameraRigTest, CamLerpArrayTargetsTheNewestUnlockedLevelAndBoundsItsIndex) {
    std::vector<Ref<GameObject>> points;
    for (int n = 0; n < 8; ++n) points.emplace_back(object("Animal" + std::to_string(n), {n * 5.0f, 2, 10}));
    struct Case {
        int unlock;
        int expected;
    };
    // Levels count from 1 and viewpoints from 0, so level 5 gives index 4. Level 0 and level 40
    // have no viewpoint among the eight and fall back to index 0 with a log message.
    for (Case c : {Case{5, 4}, Case{1, 0}, Case{0, 0}, Case{40, 0}}) {
        SCOPED_TRACE(c.unlock);
        // Written before the rig exists, because the rig reads the saved level when the batch
        // ends.
        prefs->setInt(game::SavedKeys::LevelUnlock, c.unlock);
        eng.beginBatch();
        GameObject& cam = object("LevelCam");
        GameObject& dinos = object("Dinos");
        dinos.setActive(false);
        auto& rig = cam.addComponent<game::CamLerpArray>();
        rig.parent = points;
        rig.Dinos = dinos;
        // Must be in place before endBatch, since the message is logged as the rig wakes.
        testing_support::LogCapture log;
        eng.endBatch();
        EXPECT_EQ(rig.num, c.expected);
        EXPECT_FALSE(rig.firstTime);
        EXPECT_TRUE(dinos.activeSelf());
        EXPECT_EQ(log.contains("no viewpoint"), c.unlock == 0 || c.unlock > 8);
        eng.run(3, kFrame); // a bad index never reaches the glide
        ASSERT_TRUE(rig.call("GetCount", 7));
        EXPECT_EQ(rig.num, 7);
        // Both calls lie outside 0 to 7 and are ignored, so num keeps the last valid value.
        rig.GetCount(-3);
        rig.GetCount(8);
        EXPECT_EQ(rig.num, 7);
        cam.destroy();
        dinos.destroy();
        frames(1);
    }
}

TEST_F(CameraRigTest, CamLerpArrayFollowsExactlyOnce200SecondsHavePassed) {
    prefs->setInt(game::SavedKeys::LevelUnlock, 2);
    std::vector<Ref<GameObject>> points{object("A", {0, 0, 5}), object("B", {0, 0, 50})};
    eng.beginBatch();
    GameObject& cam = object("Cam", {0, 0, 1});
    auto& rig = cam.addComponent<game::CamLerpArray>();
    rig.parent = points;
    eng.endBatch();
    ASSERT_EQ(rig.num, 1);
    // 200 s at 60 frames a second is 12000 steps. Two more absorb rounding in the summed time.
    eng.run(60 * 200 + 2, kFrame);
    EXPECT_GE(rig.t, 1.0f);
    EXPECT_NEAR(glm::length(cam.transform().position() - points[1]->transform().position()), 0, 1e-3f);
    rig.GetCount(0);
    // A single frame is enough to reach the other viewpoint, because GetCount does not reset t and
    // the glide counts as finished.
    eng.step(kFrame);
    EXPECT_NEAR(glm::length(cam.transform().position() - points[0]->transform().position()), 0, 1e-3f);
}

// The orbit step is per frame: the same seconds at twice the frames turn twice as far.
TEST_F(CameraRigTest, AnIdleOrbitTurnsATenthOfADegreePerFrame) {
    GameObject& pivot = object("Rifle", {0, 1, 0});
    for (float fps : {60.0f, 30.0f}) {
        SCOPED_TRACE(fps);
        GameObject& camObject = object("ShopCamera", {0, 1, -5});
        Camera& camera = camObject.addComponent<Camera>(CameraDesc{.fieldOfView = 55});
        auto& orbit = camObject.addComponent<game::CamRotate>();
        orbit.vehicleRoot = pivot;
        orbit.Cameraa = camera;
        // Starts at the idle speed, so no easing toward it disturbs the measured angle.
        orbit.x = 0.1f;
        const Vec3 start = camObject.transform().position() - pivot.transform().position();
        for (int n = 0; n < static_cast<int>(fps); ++n) eng.step(1 / fps);
        const Vec3 end = camObject.transform().position() - pivot.transform().position();
        // The signed angle about the vertical axis from start to end. In one second this comes to
        // 6 degrees at 60 frames and 3 degrees at 30.
        const float degrees = glm::degrees(std::atan2(glm::cross(start, end).y, glm::dot(start, end)));
        EXPECT_NEAR(degrees, fps * 0.1f, 0.01f);
        EXPECT_GT(camera.fieldOfView(), 55); // breathing out toward 60 when nobody touches
        camObject.destroy();
        frames(1);
    }
}

TEST_F(CameraRigTest, ADragSetsTheOrbitAndARestingFingerKeepsIt) {
    GameObject& pivot = object("Rifle", {0, 1, 0});
    GameObject& camObject = object("ShopCamera", {0, 1, -5});
    Camera& camera = camObject.addComponent<Camera>(CameraDesc{.fieldOfView = 60});
    auto& orbit = camObject.addComponent<game::CamRotate>();
    orbit.vehicleRoot = pivot;
    orbit.Cameraa = camera;
    input().pushTouchDown(1, {600, 300});
    eng.step(kFrame);
    // Ninety frames give the eased orbit speed time to settle close to its target.
    for (int n = 1; n <= 90; ++n) {
        input().pushTouchMove(1, {600.0f + 6 * n, 300}); // 6 px a frame: clamped to 2
        eng.step(kFrame);
    }
    EXPECT_NEAR(orbit.x, 10, 0.1f); // 2 px x 5
    EXPECT_LT(camera.fieldOfView(), 60);
    const float held = orbit.x, fov = camera.fieldOfView();
    // The touch stays down without moving. Both speed and field of view must hold, so a resting
    // finger is not the same as no finger.
    eng.run(60, kFrame); // the finger rests
    EXPECT_FLOAT_EQ(orbit.x, held);
    EXPECT_FLOAT_EQ(camera.fieldOfView(), fov);
    input().pushTouchUp(1, {1140, 300});
    // After release, four seconds let the speed ease back to the idle value.
    eng.run(240, kFrame);
    EXPECT_NEAR(orbit.x, 0.1f, 0.01f);
    EXPECT_GT(camera.fieldOfView(), fov);
}

TEST_F(CameraRigTest, TheShowcaseTurnsNinetyDegreesASecondAboutItsCentre) {
    GameObject& centre = object("Centre", {3, 0, 3});
    GameObject& o = object("Showcase", {3, 0, 8});
    o.addComponent<game::cameraRotate>().roteAround = centre;
    eng.run(60, kFrame);
    // The object starts 5 m from the centre along z. A quarter turn puts those 5 m along x, so it
    // ends at (8, 0, 3).
    EXPECT_NEAR(o.transform().position().x, 8, 1e-3f);
    EXPECT_NEAR(o.transform().position().z, 3, 1e-3f);
    EXPECT_NEAR(o.transform().eulerAngles().y, 90, 1e-2f);
}

TEST_F(CameraRigTest, NameTagsFaceTheCamera) {
    Camera& main = mainCamera();
    main.transform().setPosition({0, 2, -10});
    eng.beginBatch();
    GameObject& tag = object("NameTag", {4, 2, 0});
    tag.addComponent<game::LookAtCamera>();
    GameObject& once = object("Marker", {-4, 2, 0});
    // Set inside the batch, so the flag already holds its value when the component wakes.
    once.addComponent<game::LookAtCamera>().lookOnlyOnAwake = true;
    eng.endBatch();
    eng.step(kFrame);
    // The cosine between an object's forward direction and the direction to the camera: 1 means it
    // faces the camera exactly.
    auto facing = [&](GameObject& o) {
        return glm::dot(o.transform().forward(), glm::normalize(main.transform().position() - o.transform().position()));
    };
    EXPECT_NEAR(facing(tag), 1, 1e-4f);
    EXPECT_NEAR(facing(once), 1, 1e-4f);
    main.transform().setPosition({20, 2, 0});
    eng.step(kFrame);
    EXPECT_NEAR(facing(tag), 1, 1e-4f);
    // The marker still faces the camera's old place. Seen from (-4, 2, 0), the old and new
    // directions give a cosine of about 0.37.
    EXPECT_LT(facing(once), 0.9f);
}

TEST_F(CameraRigTest, WithNoCameraTheBillboardDoesNothing) {
    GameObject& tag = object("NameTag", {4, 2, 0});
    tag.transform().setEulerAngles({0, 30, 0});
    tag.addComponent<game::LookAtCamera>();
    // This test does not ask the fixture for a main camera, so the component must cope with
    // finding none and leave the rotation at 30 degrees.
    eng.run(3, kFrame);
    EXPECT_NEAR(tag.transform().eulerAngles().y, 30, 1e-3f);
}

} // namespace
} // namespace driving_test
