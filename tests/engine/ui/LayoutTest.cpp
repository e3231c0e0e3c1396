// Canvas scaling and rectangle layout, at more than one window size.
#include <cmath>

#include "UiFixture.h"

namespace uitest {
namespace {

// These tests change the window size, display density or component values, and then compare canvas
// scales and widget rectangles with numbers worked out by hand. Widgets are built through the
// fixture under its canvas, and each expected rectangle is in screen pixels with y growing
// downwards, while the descriptions given to the widgets are in canvas units. No test here runs a
// frame, so the scale and the rectangles must be up to date as soon as a setter returns. Rejected
// values are checked twice, by the value kept in the description and by the message logged.
class LayoutTest : public UiFixture {};

// The assertion leaves only this helper when there is no rectangle. It keeps the empty optional
// from being dereferenced, but the calling test carries on with its next check.
void expectRect(std::optional<Rect> actual, Vec2 min, Vec2 size) {
    ASSERT_TRUE(actual.has_value());
    EXPECT_NEAR(actual->min.x, min.x, 1e-3);
    EXPECT_NEAR(actual->min.y, min.y, 1e-3);
    EXPECT_NEAR(actual->size.x, size.x, 1e-3);
    EXPECT_NEAR(actual->size.y, size.y, 1e-3);
}

TEST_F(LayoutTest, CanvasScaleFollowsTheWindow) {
    struct Case {
        Vec2 screen;
        float match;
        float scale;
    };
    // With a 1280 x 720 reference, 1920 x 720 gives ratios of 1.5 for the width and 1 for the
    // height. A match of 0 takes the first and 1 the second. Halfway the ratios are blended as
    // logarithms, giving sqrt(1.5 * 1), about 1.225, and not the plain average 1.25.
    const std::vector<Case> cases = {
        {{1280, 720}, 0.5f, 1},
        {{2560, 1440}, 0.5f, 2},
        {{640, 360}, 0.0f, 0.5f},
        {{1920, 720}, 0.0f, 1.5f},          // width decides
        {{1920, 720}, 1.0f, 1.0f},          // height decides
        {{1920, 720}, 0.5f, std::sqrt(1.5f)}, // the logarithmic blend
    };
    Canvas& c = *canvas->getComponent<Canvas>();
    for (const Case& k : cases) {
        SCOPED_TRACE(fmt::format("{}x{} match {}", k.screen.x, k.screen.y, k.match));
        input.setScreenSize(k.screen);
        c.setMatchWidthOrHeight(k.match);
        EXPECT_NEAR(c.scaleFactor(), k.scale, 1e-5);
        EXPECT_EQ(c.screenRect(), (Rect{{0, 0}, k.screen}));
    }

    // The window is still 1920 x 720 from the last case, yet the scale is exactly the factor
    // given, because this mode ignores the window size.
    GameObject& fixed = makeCanvas("Fixed", {.scaleMode = CanvasScaleMode::ConstantPixelSize, .scaleFactor = 2});
    EXPECT_FLOAT_EQ(fixed.getComponent<Canvas>()->scaleFactor(), 2);
}

// Scaled by the window's height within 0.75..2 (times the display's density), but never so much
// that the layouts' smallest canvas, 960 x 720 units, leaves the window.
TEST_F(LayoutTest, HeightScaleKeepsItsRangeAndTheSmallestLayoutInside) {
    struct Case {
        Vec2 screen;
        float display;
        float scale;
    };
    // Each scale is height / 720, clamped to 0.75..2 times the display scale, then capped at
    // min(width / 960, height / 720). For 1280 x 1024 the height gives 1.42, but the cap is 1280 /
    // 960 = 1.33. For 1280 x 720 at display scale 2 the range starts at 1.5, and the cap brings it
    // back to 1.
    const std::vector<Case> cases = {
        {{1280, 720}, 1, 1},
        {{1920, 1080}, 1, 1.5f},
        {{2400, 1080}, 1, 1.5f},
        {{800, 600}, 1, 600 / 720.0f},  // the height, not min(w / 1280, h / 720) = 0.625
        {{900, 600}, 1, 600 / 720.0f},
        {{3840, 2160}, 1, 2},           // the top of the range
        {{3840, 2160}, 2, 3},           // a 192 dpi display allows twice as much
        {{720, 1280}, 1, 0.75f},        // portrait: the width decides
        {{1280, 1024}, 1, 1280 / 960.0f},
        {{1280, 720}, 2, 1},            // a dense display never pushes the layout off the window
        {{640, 360}, 1, 0.5f},          // nor does the bottom of the range
    };
    GameObject& o = makeCanvas("ByHeight", {.scaleMode = CanvasScaleMode::ScaleWithHeight});
    const Canvas& c = *o.getComponent<Canvas>();
    for (const Case& k : cases) {
        SCOPED_TRACE(fmt::format("{}x{} display x{}", k.screen.x, k.screen.y, k.display));
        input.setScreenSize(k.screen);
        input.setDisplayScale(k.display);
        EXPECT_NEAR(c.scaleFactor(), k.scale, 1e-5);
        // Window pixels divided by the scale give the canvas size in units. The small allowance is
        // for float rounding in cases that land exactly on the limit, such as 720 / 0.75 = 960.
        EXPECT_GE(k.screen.x / c.scaleFactor(), 960 - 1e-3);
        EXPECT_GE(k.screen.y / c.scaleFactor(), 720 - 1e-3);
    }
}

TEST_F(LayoutTest, RectanglesAtTwoWindowSizes) {
    GameObject& centred = makeWidget("Centred", {.sizeDelta = {200, 100}});
    // The anchored point serves as the pivot too: the right edge lies at 1280 - 20 = 1260, so the
    // left one is at 1260 - 64 = 1196.
    GameObject& badge = makeWidget("Badge", anchoredAt({1, 0}, {-20, 20}, {64, 64}));
    GameObject& panel = makeWidget("Panel", fillParent(10));
    // Placed from the panel's bottom left corner (10, 710), not the window's: x is 10 + 5 = 15,
    // and the top is 710 - 5 - 20 = 685.
    GameObject& corner = makeWidget("Corner", anchoredAt({0, 1}, {5, -5}, {50, 20}), &panel);
    // Between separated anchors sizeDelta is added to the anchored span, so -40 makes the bar 1280
    // - 40 = 1240 wide, with 20 left free at each side by the centred pivot.
    GameObject& topBar = makeWidget("TopBar", {.anchorMin = {0, 0}, .anchorMax = {1, 0}, .pivot = {0.5f, 0},
                                               .sizeDelta = {-40, 60}});
    // No UiRect: fills its parent.
    GameObject& group = engine.activeScene().createObject("Group", &panel.transform());
    // The anchors cover the lower right quarter of the group, which spans 10..1270 by 10..710.
    // That starts at its centre (640, 360) and measures 630 x 350.
    GameObject& inGroup = makeWidget("InGroup", {.anchorMin = {0.5f, 0.5f}, .anchorMax = {1, 1}, .pivot = {0, 0},
                                                 .sizeDelta = {0, 0}}, &group);

    struct Expected {
        const GameObject* object;
        Vec2 min, size;
    };
    input.setScreenSize({1280, 720});
    for (const Expected& e : std::vector<Expected>{
             {&centred, {540, 310}, {200, 100}},
             {&badge, {1196, 20}, {64, 64}},
             {&panel, {10, 10}, {1260, 700}},
             {&corner, {15, 685}, {50, 20}},
             {&topBar, {20, 0}, {1240, 60}},
             {&group, {10, 10}, {1260, 700}},
             {&inGroup, {640, 360}, {630, 350}},
         }) {
        SCOPED_TRACE(e.object->path() + " at 1280x720");
        // The group has no UiRect to ask, so this pass takes the rectangles from layoutOf. The
        // second pass asks the components themselves and therefore leaves the group out.
        const auto laid = layoutOf(*e.object);
        expectRect(laid ? std::optional<Rect>(laid->rect) : std::nullopt, e.min, e.size);
    }

    input.setScreenSize({2560, 1440});
    // The scale is now 2, so offsets and sizes double along with the window. The corner's top, for
    // example, is 1420 - 10 - 40 = 1370.
    for (const Expected& e : std::vector<Expected>{
             {&centred, {1080, 620}, {400, 200}},
             {&badge, {2392, 40}, {128, 128}},
             {&panel, {20, 20}, {2520, 1400}},
             {&corner, {30, 1370}, {100, 40}},
             {&topBar, {40, 0}, {2480, 120}},
             {&inGroup, {1280, 720}, {1260, 700}},
         }) {
        SCOPED_TRACE(e.object->path() + " at 2560x1440");
        expectRect(e.object->getComponent<UiRect>()->screenRect(), e.min, e.size);
    }
    // An object without a UiRect between two widgets is a valid layout and must not be reported.
    EXPECT_TRUE(log.problems().empty());
}

TEST_F(LayoutTest, WiderWindowStretchesAnchoredWidgetsAndKeepsFixedOnesInProportion) {
    canvas->getComponent<Canvas>()->setMatchWidthOrHeight(1); // scale by height
    GameObject& bar = makeWidget("Bar", {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1},
                                         .sizeDelta = {0, 80}});
    GameObject& button = makeWidget("Button", anchoredAt({0.5f, 0.5f}, {0, 0}, {300, 90}));
    // The canvas is 1600 x 720 units here. The bar takes the full width and is 80 * 1.5 = 120
    // pixels high, while the button keeps its shape at 450 x 135 and is centred at x = (2400 -
    // 450) / 2 = 975.
    input.setScreenSize({2400, 1080}); // scale 1.5
    expectRect(bar.getComponent<UiRect>()->screenRect(), {0, 960}, {2400, 120});
    expectRect(button.getComponent<UiRect>()->screenRect(), {975, 472.5f}, {450, 135});
}

TEST_F(LayoutTest, NoRectangleWhenNotOnAnEnabledCanvas) {
    GameObject& w = makeWidget("W", {});
    // Created without a parent, so it has a UiRect but no canvas above it.
    GameObject& loose = engine.activeScene().createObject("Loose");
    loose.addComponent<UiRect>();
    EXPECT_TRUE(w.getComponent<UiRect>()->screenRect().has_value());
    EXPECT_FALSE(loose.getComponent<UiRect>()->screenRect().has_value());

    w.setActive(false);
    EXPECT_FALSE(w.getComponent<UiRect>()->screenRect().has_value());
    w.setActive(true);
    canvas->getComponent<Canvas>()->setEnabled(false);
    EXPECT_FALSE(w.getComponent<UiRect>()->screenRect().has_value());
    canvas->getComponent<Canvas>()->setEnabled(true);

    // A canvas inside another one is laid out as part of the outer one.
    GameObject& inner = makeWidget("Inner", anchoredAt({0, 0}, {100, 50}, {200, 200}));
    // The inner factor of 3 must have no effect. The outer scale of 2 puts the inner widget at
    // (200, 100) and the leaf 20 pixels further on, 40 pixels wide; a factor of 3 would make it
    // 60.
    inner.addComponent<Canvas>(CanvasDesc{.scaleMode = CanvasScaleMode::ConstantPixelSize, .scaleFactor = 3});
    GameObject& leaf = makeWidget("Leaf", anchoredAt({0, 0}, {10, 10}, {20, 20}), &inner);
    input.setScreenSize({2560, 1440});
    expectRect(leaf.getComponent<UiRect>()->screenRect(), {220, 120}, {40, 40});
}

TEST_F(LayoutTest, BadValuesAreLoggedWithThePathAndClamped) {
    const float nan = std::nanf("");
    // Anchors are clamped to 0..1 per component, but a NaN in the pivot or size discards the whole
    // vector, including its valid half: the height of 10 is lost as well. All of these faults
    // together count as one message for the object.
    GameObject& w = makeWidget("Bad", {.anchorMin = {-1, 0.7f}, .anchorMax = {2, 0.2f}, .pivot = {nan, 0},
                                       .sizeDelta = {nan, 10}});
    ASSERT_EQ(log.count("UiRect on Canvas/Bad"), 1);
    const UiRectDesc& d = w.getComponent<UiRect>()->desc();
    EXPECT_EQ(d.anchorMin, Vec2(0, 0.7f));
    EXPECT_EQ(d.anchorMax, Vec2(1, 0.7f)); // max below min: max follows min
    EXPECT_EQ(d.pivot, Vec2(0.5f));
    EXPECT_EQ(d.sizeDelta, Vec2(0));
    // Usable: stretches across the width at 70 % of the height, with no height.
    expectRect(w.getComponent<UiRect>()->screenRect(), {0, 504}, {1280, 0});

    // The setter applies the same check as construction: the finite 4 is not kept either, and a
    // second message is logged.
    w.getComponent<UiRect>()->setSizeDelta({INFINITY, 4});
    EXPECT_EQ(log.count("UiRect on Canvas/Bad"), 2);
    EXPECT_EQ(w.getComponent<UiRect>()->desc().sizeDelta, Vec2(0));

    // A zero in the reference resolution would mean dividing by zero, so the whole pair falls back
    // to 1280 x 720, and a negative factor falls back to 1.
    GameObject& c = makeCanvas("BadCanvas", {.referenceResolution = {0, 720}, .scaleFactor = -1});
    EXPECT_EQ(c.getComponent<Canvas>()->desc().referenceResolution, Vec2(1280, 720));
    EXPECT_EQ(c.getComponent<Canvas>()->desc().scaleFactor, 1);
    EXPECT_EQ(log.count("reference resolution"), 1);
    EXPECT_EQ(log.count("scale factor"), 1);

    // A reversed range is not swapped but replaced by the default 0.75..2, and the minimum size
    // goes back to 960 x 720. The window is still 1280 x 720, so the scale comes out as 720 / 720
    // = 1.
    GameObject& h = makeCanvas("BadRange", {.scaleMode = CanvasScaleMode::ScaleWithHeight, .scaleRange = {2, 1},
                                            .minimumSize = {nan, 0}});
    EXPECT_EQ(h.getComponent<Canvas>()->desc().scaleRange, Vec2(0.75f, 2));
    EXPECT_EQ(h.getComponent<Canvas>()->desc().minimumSize, Vec2(960, 720));
    EXPECT_EQ(log.count("scale range"), 1);
    EXPECT_EQ(log.count("minimum size"), 1);
    EXPECT_FLOAT_EQ(h.getComponent<Canvas>()->scaleFactor(), 1);
}

} // namespace
} // namespace uitest
