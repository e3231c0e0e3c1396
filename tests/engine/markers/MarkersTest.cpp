// Off-screen indicators and minimap markers: switching off, placement on the screen edge, and the
// projection of the world onto the minimap.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/markers/Markers.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Objects go into the active scene of an engine built anew for each test. The tests step once
// after adding components and before collecting markers.
class MarkersTest : public ::testing::Test {
protected:
    GameObject& make(const char* name, Vec3 position) {
        GameObject& o = engine.activeScene().createObject(name);
        o.transform().setPosition(position);
        return o;
    }
    Engine engine;
};

// ---- off-screen indicator -------------------------------------------------------------------

struct PlacementCase {
    const char* what;
    // Viewport coordinates run from 0 to 1 across the screen, with z as the depth; a negative z
    // lies behind the camera.
    Vec3 viewport;
    bool onScreen;
    Vec2 position;
    float angle;
};

TEST(IndicatorPlacement, PointsFromTheCentreTowardTheObject) {
    const float m = 0.1f; // margin: the arrow stays within 0.1..0.9
    // Angles are in degrees from the right, counter-clockwise. For (1.5, 1.0) the offset from the
    // centre is (1.0, 0.5); x reaches the 0.4 limit first, so both are scaled by 0.4 to (0.4,
    // 0.2), giving (0.9, 0.7). Behind the camera the projection is mirrored, so the offset -0.3
    // turns into +0.3 and the arrow goes right. With no offset there is no direction to follow,
    // and down is used.
    const PlacementCase cases[] = {
        {"inside", {0.3f, 0.7f, 10}, true, {0.3f, 0.7f}, 0},
        {"on the viewport edge", {1.0f, 0.0f, 10}, true, {1.0f, 0.0f}, 0},
        {"right", {2.0f, 0.5f, 10}, false, {0.9f, 0.5f}, 0},
        {"left", {-3.0f, 0.5f, 10}, false, {0.1f, 0.5f}, 180},
        {"above", {0.5f, 1.5f, 10}, false, {0.5f, 0.9f}, 90},
        {"up and right, x dominant",
         {1.5f, 1.0f, 10},
         false,
         {0.9f, 0.7f},
         std::atan2(0.5f, 1.0f) * 57.2957795f},
        {"behind, seen on the left: mirrored to the right", {0.2f, 0.5f, -5}, false, {0.9f, 0.5f}, 0},
        {"straight behind: points down", {0.5f, 0.5f, -5}, false, {0.5f, 0.1f}, -90},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.what);
        IndicatorPlacement p = placeIndicator(c.viewport, m);
        EXPECT_EQ(p.onScreen, c.onScreen);
        EXPECT_NEAR(p.position.x, c.position.x, 1e-5f);
        EXPECT_NEAR(p.position.y, c.position.y, 1e-5f);
        EXPECT_NEAR(p.angleDegrees, c.angle, 1e-3f);
    }
}

TEST(IndicatorPlacement, MarginOutOfRangeIsClamped) {
    testing_support::LogCapture log;
    OffScreenIndicator loose(OffScreenIndicatorDesc{.edgeMargin = 0.9f});
    EXPECT_FLOAT_EQ(loose.edgeMargin(), 0.45f);
    // A margin past the limit is taken as the limit: the arrow sits 0.45 in from the edge.
    IndicatorPlacement p = placeIndicator({3, 0.5f, 1}, 2.0f);
    // 1 - 0.45 = 0.55: the limit keeps opposite edges from crossing in the middle of the screen.
    EXPECT_NEAR(p.position.x, 0.55f, 1e-5f);
    // A NaN margin counts as 0, so the arrow sits right on the edge at 1.0 instead of passing NaN
    // on to the position.
    p = placeIndicator({3, 0.5f, 1}, std::nanf(""));
    EXPECT_NEAR(p.position.x, 1.0f, 1e-5f);
}

TEST_F(MarkersTest, IndicatorsAreCollectedWhileShownOnly) {
    testing_support::LogCapture log;
    // Four reasons to be listed or not: Near is on screen, Far is off screen and shown, Off has
    // its component disabled, and Hidden is an inactive object.
    GameObject& near = make("Near", {0, 0, 5});
    GameObject& far = make("Far", {50, 0, 5});
    GameObject& off = make("Off", {-50, 0, 5});
    GameObject& hidden = make("Hidden", {50, 0, 5});
    near.addComponent<OffScreenIndicator>();
    auto& farIndicator = far.addComponent<OffScreenIndicator>(
        OffScreenIndicatorDesc{.look = {.color = {1, 0, 0, 1}, .icon = "deer"}});
    off.addComponent<OffScreenIndicator>().setEnabled(false);
    hidden.addComponent<OffScreenIndicator>();
    hidden.setActive(false);
    engine.step(kFrame);

    // A toy projection: x spreads over +-10 m in front of the camera.
    auto project = [](Vec3 w) { return Vec3{0.5f + w.x / 20.0f, 0.5f, w.z}; };
    auto views = collectOffScreenIndicators(engine, project);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].indicator.get(), &farIndicator);
    EXPECT_EQ(views[0].look.icon, "deer");
    EXPECT_FALSE(views[0].placement.onScreen);
    // Far projects to 0.5 + 50 / 20 = 3.0, well off to the right, and the default margin of 0.05
    // stops the arrow at 0.95.
    EXPECT_NEAR(views[0].placement.position.x, 0.95f, 1e-5f);

    // An object in view gets no indicator unless it asks for one, so Near shows up only from here
    // on.
    near.getComponent<OffScreenIndicator>()->setShowOnScreen(true);
    farIndicator.setEnabled(false);
    views = collectOffScreenIndicators(engine, project);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].indicator->gameObject().name(), "Near");
    EXPECT_TRUE(views[0].placement.onScreen);
    // An empty projection function gives an empty list and logs no error.
    EXPECT_TRUE(collectOffScreenIndicators(engine, {}).empty());
    EXPECT_EQ(log.errorCount(), 0);
}

// ---- minimap marker -------------------------------------------------------------------------

TEST(MinimapPosition, HeadingPointsUp) {
    struct Case {
        const char* what;
        float heading;
        Vec3 world;
        Vec2 map;
    };
    const Case cases[] = {
        {"ahead, heading +Z", 0, {0, 0, 50}, {0, 0.5f}},
        {"right, heading +Z", 0, {50, 3, 0}, {0.5f, 0}},
        {"ahead, heading +X", 90, {50, 0, 0}, {0, 0.5f}},
        {"+Z is on the left when heading +X", 90, {0, 0, 50}, {-0.5f, 0}},
        {"behind, heading -Z", 180, {0, 0, 50}, {0, -0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The offset from the centre is turned so that the heading points up, then divided by the
        // radius: 50 / 100 = 0.5. Heading counts clockwise from +Z, so 90 is +X. Height plays no
        // part, as the case with y = 3 shows.
        Vec2 p = minimapPosition(MinimapView{.centre = {0, 0, 0}, .headingDegrees = c.heading, .radius = 100},
                                 c.world);
        EXPECT_NEAR(p.x, c.map.x, 1e-5f);
        EXPECT_NEAR(p.y, c.map.y, 1e-5f);
    }
}

TEST_F(MarkersTest, InactiveMarkerStaysOnItsObjectButIsNotDrawn) {
    GameObject& deer = make("Deer", {10, 0, 20});
    auto& marker =
        deer.addComponent<MinimapMarker>(MinimapMarkerDesc{.look = {.color = {0, 1, 0, 1}, .icon = "deer"}});
    engine.step(kFrame);
    const MinimapView view{.centre = {0, 0, 0}, .headingDegrees = 0, .radius = 40};

    auto blips = collectMinimapBlips(engine, view);
    ASSERT_EQ(blips.size(), 1u);
    // 10 / 40 = 0.25 and 20 / 40 = 0.5; the object's height is not used.
    EXPECT_NEAR(blips[0].position.x, 0.25f, 1e-5f);
    EXPECT_NEAR(blips[0].position.y, 0.5f, 1e-5f);
    EXPECT_EQ(blips[0].look.icon, "deer");
    EXPECT_EQ(blips[0].look.color, (Color{0, 1, 0, 1}));

    // The marker has an active switch of its own, apart from the component's enabled flag. The
    // marker's switch, the enabled flag and the object's active state must all be on for a blip,
    // and the steps below turn off one at a time.
    marker.setActive(false);
    EXPECT_TRUE(marker.enabled());
    EXPECT_FALSE(marker.isShown());
    EXPECT_TRUE(collectMinimapBlips(engine, view).empty());

    marker.setActive(true);
    marker.setEnabled(false);
    EXPECT_TRUE(collectMinimapBlips(engine, view).empty());
    marker.setEnabled(true);
    deer.setActive(false);
    EXPECT_TRUE(collectMinimapBlips(engine, view).empty());
    deer.setActive(true);
    EXPECT_EQ(collectMinimapBlips(engine, view).size(), 1u);
}

TEST_F(MarkersTest, MarkersBeyondTheRadiusAreLeftOutOrClampedToTheBorder) {
    // At 300 / 100 = 3 radii away this one is dropped, since clamping is off by default.
    make("Far", {0, 0, 300}).addComponent<MinimapMarker>();
    make("Clamped", {300, 0, 400}).addComponent<MinimapMarker>(MinimapMarkerDesc{.clampToBorder = true});
    engine.step(kFrame);
    auto blips = collectMinimapBlips(engine, MinimapView{.radius = 100});
    ASSERT_EQ(blips.size(), 1u);
    EXPECT_EQ(blips[0].marker->gameObject().name(), "Clamped");
    EXPECT_TRUE(blips[0].onBorder);
    // (300, 400) is 500 long, so the blip is pulled in to the unit circle along its own direction:
    // (0.6, 0.8). Limiting each axis by itself would give (1, 1) and point the wrong way.
    EXPECT_NEAR(blips[0].position.x, 0.6f, 1e-5f);
    EXPECT_NEAR(blips[0].position.y, 0.8f, 1e-5f);
}

TEST_F(MarkersTest, IconTurnsWithItsObjectOnlyWhenAsked) {
    GameObject& turning = make("Turning", {0, 0, 10});
    turning.transform().setEulerAngles({0, 90, 0}); // facing +X: clockwise on the map
    turning.addComponent<MinimapMarker>(MinimapMarkerDesc{.rotateWithObject = true});
    GameObject& fixed = make("Fixed", {0, 0, 10});
    fixed.transform().setEulerAngles({0, 90, 0});
    fixed.addComponent<MinimapMarker>();
    engine.step(kFrame);
    auto blips = collectMinimapBlips(engine, MinimapView{.radius = 100});
    ASSERT_EQ(blips.size(), 2u);
    // Blip rotation counts counter-clockwise, so a clockwise turn of 90 comes out as -90. The
    // second marker ignores the same turn because following the object is off by default.
    EXPECT_NEAR(blips[0].rotationDegrees, -90, 1e-3f);
    EXPECT_FLOAT_EQ(blips[1].rotationDegrees, 0);
}

TEST_F(MarkersTest, BadRadiusDrawsNothingWithAWarning) {
    testing_support::LogCapture log;
    make("Deer", {0, 0, 0}).addComponent<MinimapMarker>();
    engine.step(kFrame);
    // Positions are divided by the radius, so 0 cannot be used; the result is an empty list and a
    // warning.
    EXPECT_TRUE(collectMinimapBlips(engine, MinimapView{.radius = 0}).empty());
    EXPECT_TRUE(log.contains("radius"));
}

TEST_F(MarkersTest, DestroyedMarkerReadsEmpty) {
    GameObject& deer = make("Deer", {0, 0, 0});
    deer.addComponent<MinimapMarker>();
    engine.step(kFrame);
    auto blips = collectMinimapBlips(engine, MinimapView{.radius = 100});
    ASSERT_EQ(blips.size(), 1u);
    deer.destroy();
    engine.step(kFrame);
    // A blip kept from an earlier frame refers to its marker through a handle that tests false
    // once the object is gone, so holders have to check it before use.
    EXPECT_FALSE(blips[0].marker);
    EXPECT_TRUE(collectMinimapBlips(engine, MinimapView{.radius = 100}).empty());
}

} // namespace
