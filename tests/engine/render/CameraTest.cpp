#include <gtest/gtest.h>

#include "engine/render/Render.h"

namespace {
using namespace engine;

class CameraTest : public ::testing::Test {
protected:
    Engine engine;
    Camera& addCamera(const char* name, CameraDesc desc = {}) {
        GameObject& o = engine.activeScene().createObject(name);
        return o.addComponent<Camera>(desc);
    }
};

TEST_F(CameraTest, ProjectsWorldPointsToTheViewport) {
    Camera& cam = addCamera("Cam");
    cam.transform().setPosition({0, 2, 0});
    // Straight ahead lands in the middle, z is the distance in front.
    Vec3 v = cam.worldToViewportPoint({0, 2, 10});
    EXPECT_NEAR(v.x, 0.5f, 1e-5);
    EXPECT_NEAR(v.y, 0.5f, 1e-5);
    EXPECT_NEAR(v.z, 10, 1e-4);
    // +X is to the right and +Y up.
    v = cam.worldToViewportPoint({1, 3, 10});
    EXPECT_GT(v.x, 0.5f);
    EXPECT_GT(v.y, 0.5f);
    // At the top edge of a 60 degree view: tan(30) x distance above the axis.
    v = cam.worldToViewportPoint({0, 2 + std::tan(glm::radians(30.0f)) * 10, 10});
    EXPECT_NEAR(v.y, 1.0f, 1e-4);
    // Behind the camera the distance is negative.
    EXPECT_LT(cam.worldToViewportPoint({0, 2, -5}).z, 0);
}

TEST_F(CameraTest, ViewportAndScreenRoundTrips) {
    Camera& cam = addCamera("Cam", {.fieldOfView = 45});
    cam.transform().setPosition({3, 1, -4});
    cam.transform().setEulerAngles({10, 30, 0});
    const Vec3 points[] = {{0, 0, 0}, {10, 5, 20}, {-3, 1, 8}};
    for (const Vec3& p : points) {
        const Vec3 v = cam.worldToViewportPoint(p);
        const Vec3 back = cam.viewportToWorldPoint(v);
        EXPECT_NEAR(glm::length(back - p), 0, 1e-3) << p.x << "," << p.y << "," << p.z;
        const Vec3 s = cam.worldToScreenPoint(p);
        EXPECT_NEAR(glm::length(cam.screenToWorldPoint(s) - p), 0, 1e-3);
    }
}

TEST_F(CameraTest, ScreenPointsUseTheWindowOrigin) {
    Camera& cam = addCamera("Cam");
    engine.subsystem<RenderWorld>().setScreenSize(1280, 720);
    // A point above the view axis is in the upper half: a small window y.
    const Vec3 s = cam.worldToScreenPoint({0, 1, 10});
    EXPECT_NEAR(s.x, 640, 1e-2);
    EXPECT_LT(s.y, 360);
    // The ray through the window centre is the camera's forward.
    const ViewRay ray = cam.screenPointToRay({640, 360});
    EXPECT_NEAR(glm::dot(ray.direction, cam.transform().forward()), 1, 1e-5);
    // The ray through the top-left pixel goes up and left.
    const ViewRay corner = cam.screenPointToRay({0, 0});
    EXPECT_LT(corner.direction.x, 0);
    EXPECT_GT(corner.direction.y, 0);
}

struct ViewportCase {
    ViewportRect viewport;
    PixelRect expected;
};

TEST_F(CameraTest, ViewportRectsBecomePixelRects) {
    engine.subsystem<RenderWorld>().setScreenSize(1000, 500);
    const ViewportCase cases[] = {
        {{0, 0, 1, 1}, {0, 0, 1000, 500}},
        // The bottom-left quarter: viewport y counts up, window y counts down.
        {{0, 0, 0.5f, 0.5f}, {0, 250, 500, 250}},
        {{0.5f, 0.5f, 0.5f, 0.5f}, {500, 0, 500, 250}},
        // Off the screen parts are cut away.
        {{0.75f, -0.5f, 1, 1}, {750, 250, 250, 250}},
        {{2, 0, 1, 1}, {1000, 0, 0, 500}},
    };
    Camera& cam = addCamera("Cam");
    for (const ViewportCase& c : cases) {
        cam.setViewport(c.viewport);
        EXPECT_EQ(cam.pixelRect(), c.expected) << c.viewport.x << "," << c.viewport.y;
    }
    cam.setViewport({0, 0, 0.5f, 1});
    EXPECT_FLOAT_EQ(cam.aspect(), 1.0f);
}

TEST_F(CameraTest, FieldOfViewAndClipPlanesAreKeptInRange) {
    Camera& cam = addCamera("Cam", {.fieldOfView = 500});
    EXPECT_FLOAT_EQ(cam.fieldOfView(), 179);
    cam.setFieldOfView(0);
    EXPECT_FLOAT_EQ(cam.fieldOfView(), 1);
    cam.setFieldOfView(std::nanf(""));
    EXPECT_FLOAT_EQ(cam.fieldOfView(), 60);
    cam.setClipPlanes(5, 2);
    EXPECT_GT(cam.farClip(), cam.nearClip());
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    Camera& other = addCamera("Other");
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& main = addCamera("Main");
    main.gameObject().setTag("MainCamera");
    EXPECT_EQ(Camera::main(), &main);
    main.setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    main.setEnabled(true);
    main.gameObject().setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    (void)other;
}

} // namespace
