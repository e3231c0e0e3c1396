// The OpenGL renderer and the widget drawer, drawn offscreen (SDL's offscreen driver, Mesa's
// software renderer) and checked pixel by pixel where the cameras and the layout put things.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/GlApi.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Gui.h"
#include "engine/render/Render.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/Ui.h"
#include "support/LogCapture.h"

namespace {
using namespace engine;

// The bytes are widened to int so that failure messages stream numbers, not characters.
struct Pixel {
    int r, g, b;
};

// Each test gets its own engine, window and renderer, places objects with addCamera() and
// addCube(), calls frame() and then samples the result with at() and near(). Nothing reaches
// `pixels` until frame() has run, so a change to the scene shows only after the next frame().
class GlRenderTest : public ::testing::Test {
protected:
    // Tests write sample points as plain numbers that assume this size: (160, 120) is the middle
    // and (319, 239) the last pixel.
    static constexpr int kWidth = 320, kHeight = 240;
    // The last argument of 0 keeps a driver that is already set in the environment. The variable
    // has to be set before SDL opens its first window, hence once per suite and not in a test
    // body.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
    // The order matters: the window brings the GL context, the renderer is made on that context,
    // and only then can the world and the widget drawer use it. An ASSERT that fails here ends the
    // setup, and googletest then skips the test body.
    void SetUp() override {
        window = Window::create({.width = kWidth, .height = kHeight, .vsync = false, .hidden = true,
                                  .gles = testsupport::testsUseGles()});
        ASSERT_NE(window, nullptr);
        window->pollEvents(engine);
        renderer = GlRenderer::create();
        ASSERT_NE(renderer, nullptr);
        ASSERT_EQ(renderer->isEmbeddedContext(), testsupport::testsUseGles()) << "the context is not the one asked for";
        // The world gets a plain pointer while the fixture keeps ownership, so TearDown() has to
        // take it back.
        world.setBackend(renderer.get());
        // Tests start from level 2, and those about quality set their own level afterwards.
        world.setQualityLevel(2);
        ASSERT_TRUE(engine.subsystem<WidgetDrawer>().init());
        // A unit cube round the origin, from -0.5 to 0.5 on each axis, so an object's scale is
        // also its size. All cubes share this one mesh and differ in material and transform.
        cube = [] {
            MeshBuilder b;
            b.box({1, 1, 1});
            return b.build("cube");
        }();
        // Plain lighting: no sky-blue ambient tint on the test colours.
        settings = &engine.activeScene().createObject("Environment").addComponent<RenderSettings>(
            RenderSettingsDesc{.fog = FogMode::Off, .ambient = {0.5f, 0.5f, 0.5f, 1}, .sunDisc = false});
    }
    // Members are destroyed in reverse order, so the renderer goes before the engine that holds
    // the world. Without this line the world would be left with a dangling pointer while the
    // engine shuts down.
    void TearDown() override { world.setBackend(nullptr); }

    // The camera is not turned, so it looks along +Z; this is why the tests put it at negative z
    // and their objects in front of it. The reference stays owned by the scene.
    Camera& addCamera(Vec3 position, CameraDesc desc = {}) {
        GameObject& o = engine.activeScene().createObject("Camera");
        o.transform().setPosition(position);
        return o.addComponent<Camera>(desc);
    }
    // Each call makes a material of its own, so two cubes never share one even in the same colour.
    // The unlit default puts the colour on screen unchanged by light, which lets a test expect 0.8
    // as 204 (0.8 * 255).
    MeshRenderer& addCube(Vec3 position, Color color, Vec3 scale = Vec3(1), ShaderKind shader = ShaderKind::Unlit) {
        GameObject& o = engine.activeScene().createObject("Cube");
        o.transform().setPosition(position);
        o.transform().setLocalScale(scale);
        auto m = std::make_shared<Material>(MaterialDesc{.name = "test", .shader = shader, .color = color});
        return o.addComponent<MeshRenderer>(MeshRendererDesc{.mesh = cube, .material = m});
    }
    // Steps one frame and reads the window back.
    void frame() {
        window->pollEvents(engine);
        // A fixed step of a sixtieth of a second keeps the result independent of how long the
        // machine takes to draw.
        engine.step(1 / 60.0f);
        // The read comes before the swap because the back buffer's contents are undefined once it
        // has been swapped.
        pixels = readFramebuffer(kWidth, kHeight);
        window->swap();
    }
    Pixel at(int x, int y) const {
        // Rows run from the top of the window and each pixel takes four bytes, so (1, 2) starts at
        // (2 * 320 + 1) * 4 = 2564. Nothing checks the range: a point outside the window reads a
        // wrong pixel or past the end of the vector.
        const size_t i = (size_t(y) * kWidth + size_t(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // Takes what worldToScreenPoint() returns; the fractions are cut off and z is ignored, so a
    // point behind the camera is not noticed.
    Pixel at(Vec3 screen) const { return at(int(screen.x), int(screen.y)); }
    // Each channel is compared by itself, so a colour fails as soon as one channel is off by more
    // than the tolerance. The default of 12 leaves room for rounding and small differences between
    // drivers.
    static bool near(Pixel p, int r, int g, int b, int tolerance = 12) {
        return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
    }

    // The declaration order is part of the design: `world` is initialised from `engine`, so the
    // engine comes first, and the renderer stands after the window so that it is destroyed while
    // the window and its GL context still exist.
    Engine engine;
    RenderWorld& world = engine.subsystem<RenderWorld>();
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    MeshPtr cube;
    // Owned by the scene; tests change the fog through it after SetUp().
    RenderSettings* settings = nullptr;
    std::vector<uint8_t> pixels;
};

TEST_F(GlRenderTest, SkyAboveGroundBelowAndACubeWhereTheCameraProjectsIt) {
    Camera& cam = addCamera({0, 1.5f, -6});
    addCube({0, -0.5f, 40}, {0.1f, 0.8f, 0.1f, 1}, {200, 1, 200}); // the ground, its top at y = 0
    const Vec3 cubeAt(1.5f, 1.0f, 2.0f);
    addCube(cubeAt, {1, 0, 0, 1});
    frame();
    // The sky gradient is bluer at the top.
    const Pixel top = at(kWidth / 2, 2);
    EXPECT_GT(top.b, top.r + 40) << top.r << " " << top.g << " " << top.b;
    // Three rows above the bottom edge the camera looks down on the ground: 0.1 and 0.8 of 255
    // give 25 and 204.
    EXPECT_TRUE(near(at(kWidth / 2, kHeight - 3), 25, 204, 25)) << at(kWidth / 2, kHeight - 3).g;
    const Vec3 s = cam.worldToScreenPoint(cubeAt);
    // The cube stands at x = 1.5 and the camera at x = 0, so it has to appear right of the middle;
    // a mirrored projection would fail here.
    EXPECT_GT(s.x, kWidth / 2);
    EXPECT_TRUE(near(at(s), 255, 0, 0));
    // A cube face off to the side of the projection is not red.
    EXPECT_FALSE(near(at(int(s.x) - 60, int(s.y)), 255, 0, 0));
    EXPECT_GT(world.stats().drawCalls, 0);
}

// A phone may take the GL context from an app in the background. Coming back, the frame loop has
// the renderer and the widget drawer build everything again on the new context; without that the
// old names draw nothing (or someone else's objects).
TEST_F(GlRenderTest, AfterTheContextIsLostTheFrameLoopMakesEverythingAgain) {
    Camera& cam = addCamera({0, 1.5f, -6});
    const Vec3 cubeAt(1.5f, 1.0f, 2.0f);
    addCube(cubeAt, {1, 0, 0, 1});
    frame();
    // Neither the camera nor the window size changes, so this one projection serves for the
    // samples before and after the loss.
    const Vec3 s = cam.worldToScreenPoint(cubeAt);
    // Asserted first, so that a failure further down can be put down to the new context and not to
    // the scene.
    ASSERT_TRUE(near(at(s), 255, 0, 0));

    ASSERT_TRUE(window->recreateContext());
    FrameLoop loop(*window, engine, {.fixedFrameTime = 1 / 60.0f});
    ASSERT_TRUE(loop.runFrame());
    // Taking the reset also clears it. A flag still pending here would mean that runFrame() had
    // not handled the loss.
    EXPECT_FALSE(window->takeContextReset()) << "the loop took the reset";
    // The loop's own frame does not fill `pixels`, which still hold the picture from before the
    // loss. Without this call the next check would pass on the old image.
    frame();
    EXPECT_TRUE(near(at(s), 255, 0, 0)) << at(s).r << " " << at(s).g << " " << at(s).b;
    EXPECT_TRUE(engine.subsystem<WidgetDrawer>().isReady());
    EXPECT_GT(renderer->cachedMeshCount(), 0);
}

TEST_F(GlRenderTest, LowMemoryFreesMeshBuffersThatUploadAgainWhenDrawn) {
    Camera& cam = addCamera({0, 1.5f, -6});
    const Vec3 cubeAt(1.5f, 1.0f, 2.0f);
    addCube(cubeAt, {1, 0, 0, 1});
    frame();
    // Without a cached mesh to begin with, the zero expected after lowMemory() would prove
    // nothing.
    ASSERT_GT(renderer->cachedMeshCount(), 0);
    // Only the GPU copy is dropped. The fixture's mesh keeps its vertices in main memory, and the
    // next frame uploads from them.
    engine.lowMemory();
    EXPECT_EQ(renderer->cachedMeshCount(), 0);
    frame();
    EXPECT_GT(renderer->cachedMeshCount(), 0);
    EXPECT_TRUE(near(at(cam.worldToScreenPoint(cubeAt)), 255, 0, 0));
}

TEST_F(GlRenderTest, CamerasDrawByDepthIntoTheirViewports) {
    // A viewport is x, y, width and height as fractions of the window, so this one covers x from 0
    // to 160 and its neighbour 160 to 320. The samples at 40 and 280 lie in the middle of each
    // half.
    Camera& left = addCamera({0, 0, -5}, {.viewport = {0, 0, 0.5f, 1}, .clear = CameraClear::SolidColor,
                                          .background = {0, 0, 1, 1}});
    Camera& right = addCamera({0, 0, -5}, {.depth = 1, .viewport = {0.5f, 0, 0.5f, 1},
                                           .clear = CameraClear::SolidColor, .background = {1, 1, 0, 1}});
    frame();
    EXPECT_TRUE(near(at(40, 120), 0, 0, 255));
    EXPECT_TRUE(near(at(280, 120), 255, 255, 0));
    // Switching cameras as the game does: the right one off, the left one full screen.
    right.setEnabled(false);
    // With the other camera off, x = 280 turns from yellow to blue only if this camera now covers
    // the right half too.
    left.setViewport({0, 0, 1, 1});
    frame();
    EXPECT_TRUE(near(at(280, 120), 0, 0, 255));
    // A depth-only camera on top draws its objects over the one below.
    Camera& overlay = addCamera({0, 0, -5}, {.depth = 5, .clear = CameraClear::DepthOnly});
    // The mask has one bit per layer, so this camera sees layer 8 and nothing else.
    overlay.setCullingMask(1u << 8);
    MeshRenderer& onTop = addCube({0, 0, 0}, {1, 0, 1, 1});
    onTop.gameObject().setLayer(8);
    // The lower camera must not see layer 8. If it did, it would draw the magenta cube itself and
    // the check would pass without the overlay.
    left.setCullingMask(kAllLayers & ~(1u << 8));
    frame();
    EXPECT_TRUE(near(at(160, 120), 255, 0, 255));
    // The corner keeps the blue of the camera below, which shows that a depth-only clear leaves
    // the colours alone.
    EXPECT_TRUE(near(at(10, 10), 0, 0, 255));
}

TEST_F(GlRenderTest, TheSunLightsAndShadowsByQuality) {
    // From 6 up and 8 back the origin lies about 37 degrees down, so a pitch of 35 puts it near
    // the middle of the view.
    addCamera({0, 6, -8}).transform().setEulerAngles({35, 0, 0});
    addCube({0, -0.5f, 0}, {0.8f, 0.8f, 0.8f, 1}, {60, 1, 60}, ShaderKind::Lit);
    // The top reaches 1 to each side, and under a vertical sun so does its shadow. The camera
    // still sees the ground at the origin: its line of sight passes the table's height at z =
    // -2.7, in front of the edge at z = -1.
    addCube({0, 2, 0}, {0.8f, 0.8f, 0.8f, 1}, {2, 0.3f, 2}, ShaderKind::Lit); // a table top in the sun
    GameObject& sun = engine.activeScene().createObject("Sun");
    sun.transform().setEulerAngles({90, 0, 0}); // straight down
    sun.addComponent<Light>(LightDesc{.color = {1, 1, 1, 1}, .intensity = 1, .shadowStrength = 1});
    // The scene has one camera, so the front of the list is the one added above.
    Camera& cam = *world.camerasByDepth().front();
    const Vec3 shaded = cam.worldToScreenPoint({0, 0, 0});    // below the table
    // At x = 3.5 the point is well clear of the shadow, which ends at x = 1.
    const Vec3 lit = cam.worldToScreenPoint({3.5f, 0, 0});    // open ground
    struct Case {
        int quality;
        bool shadow;
    };
    // The scene stays as it is and only the level changes, so any difference in the samples comes
    // from the quality setting. Level 0 has to draw without shadows.
    for (Case c : {Case{0, false}, Case{1, true}, Case{2, true}}) {
        world.setQualityLevel(c.quality);
        frame();
        // Red is enough to measure brightness, since the surfaces are grey and the light is white.
        const int under = at(shaded).r, open = at(lit).r;
        EXPECT_GT(open, 200) << "quality " << c.quality;
        if (c.shadow) {
            EXPECT_LT(under, open - 60) << "quality " << c.quality;
        } else {
            EXPECT_NEAR(under, open, 8) << "quality " << c.quality;
        }
    }
}

TEST_F(GlRenderTest, FogHidesTheFarAndKeepsTheNear) {
    // The component's settings are edited in place; they take effect in the next frame, with no
    // call to apply them.
    settings->settings().fog = FogMode::Linear;
    settings->settings().fogColor = {0.6f, 0.6f, 0.6f, 1};
    // Linear fog is absent up to 20 and complete from 60 on. The cube at z = 10 therefore keeps
    // its red, and the one at z = 100 is all fog colour, 0.6 * 255 = 153.
    settings->settings().fogStart = 20;
    settings->settings().fogEnd = 60;
    // On a black background a far cube that was culled or missed would read 0 and not 153.
    Camera& cam = addCamera({0, 0, 0}, {.clear = CameraClear::SolidColor, .background = {0, 0, 0, 1}});
    addCube({-2, 0, 10}, {1, 0, 0, 1});
    // Eight times the size, so that it still covers the sampled pixel from 100 away.
    addCube({20, 0, 100}, {1, 0, 0, 1}, {8, 8, 8});
    frame();
    EXPECT_TRUE(near(at(cam.worldToScreenPoint({-2, 0, 10})), 255, 0, 0));
    EXPECT_TRUE(near(at(cam.worldToScreenPoint({20, 0, 100})), 153, 153, 153));
}

TEST_F(GlRenderTest, OutlineRimsTheOutlinedObjectOnly) {
    Camera& cam = addCamera({0, 0, -5}, {.clear = CameraClear::SolidColor, .background = {0, 0, 0, 1}});
    MeshRenderer& animal = addCube({-1.5f, 0, 0}, {0.5f, 0.5f, 0.5f, 1});
    addCube({1.5f, 0, 0}, {0.5f, 0.5f, 0.5f, 1});
    // The width of 4 has to reach past the sample point, which lies 2 pixels outside the cube.
    Outline& outline = animal.gameObject().addComponent<Outline>(OutlineDesc{.color = {1, 1, 0, 1}, .width = 4});
    // Two pixels above each cube's top front edge (the top faces are out of the camera's sight).
    const Vec3 outlinedTop = cam.worldToScreenPoint({-1.5f, 0.5f, -0.5f});
    const Vec3 plainTop = cam.worldToScreenPoint({1.5f, 0.5f, -0.5f});
    const int outlinedEdge = int(outlinedTop.x), plainEdge = int(plainTop.x);
    // Screen y grows downwards, so subtracting moves up. Both cubes have the same height and
    // distance, which lets one row serve for the two of them.
    const int edgeY = int(outlinedTop.y) - 2;
    frame();
    EXPECT_TRUE(near(at(outlinedEdge, edgeY), 255, 255, 0)) << at(outlinedEdge, edgeY).r;
    // The second cube has the same shape and material settings but no outline, so black here shows
    // that the effect does not spill over to other objects.
    EXPECT_TRUE(near(at(plainEdge, edgeY), 0, 0, 0));
    // The rim stays outside: the cube's own middle keeps its colour.
    EXPECT_TRUE(near(at(cam.worldToScreenPoint({-1.5f, 0, -0.5f})), 128, 128, 128));
    // Disabling the component has to remove the rim by the next frame, without the object being
    // touched.
    outline.setEnabled(false);
    frame();
    EXPECT_TRUE(near(at(outlinedEdge, edgeY), 0, 0, 0));
}

TEST_F(GlRenderTest, InstancingDrawsManyCopiesInFewCalls) {
    addCamera({0, 20, -40}).transform().setEulerAngles({25, 0, 0});
    auto green = std::make_shared<Material>(MaterialDesc{.name = "leaf", .shader = ShaderKind::Unlit, .color = {0, 1, 0, 1}});
    GameObject& forest = engine.activeScene().createObject("Forest");
    std::vector<Mat4> trees;
    // Integer division and remainder turn the index into a grid of 20 by 20 with a spacing of 3: i
    // = 45 is column 5 of row 2, at x = -15 and z = 6.
    for (int i = 0; i < 400; ++i) trees.push_back(place({float(i % 20) * 3 - 30, 0, float(i / 20) * 3}));
    forest.addComponent<MeshInstances>(MeshInstancesDesc{.mesh = cube, .material = green, .instances = trees});
    // As addCube() gives each its own material, these cubes cannot be merged into one call and set
    // the baseline of 50.
    for (int i = 0; i < 50; ++i) addCube({float(i) - 25, 5, 10}, {0, 0, 1, 1});
    frame();
    const RenderStats& s = world.stats();
    // 400 instances in one call, 50 cubes with their own materials in 50; sky; shadows and the
    // widget pass add a few.
    EXPECT_GE(s.items, 400);
    // One call for the forest, 50 for the cubes and the sky come to about 52. Drawn one by one,
    // the 400 trees would take the count far over 60.
    EXPECT_LT(s.drawCalls - s.shadowDrawCalls - s.widgetDrawCalls, 60);
    // 450 cubes of 12 triangles make 5400, so instances have to be counted with their full
    // geometry and not as one mesh.
    EXPECT_GT(s.triangles, 450 * 12);
}

TEST_F(GlRenderTest, LowQualityRendersAtReducedResolutionToTheFullWindow) {
    world.setQualityLevel(0);
    addCamera({0, 0, -5}, {.clear = CameraClear::SolidColor, .background = {0, 0, 1, 1}});
    addCube({0, 0, 0}, {1, 0, 0, 1});
    frame();
    EXPECT_TRUE(near(at(160, 120), 255, 0, 0));
    // The last pixel of the window shows that the smaller image is stretched over all of it; one
    // copied at its own size would leave this corner uncovered.
    EXPECT_TRUE(near(at(kWidth - 1, kHeight - 1), 0, 0, 255));
}

TEST_F(GlRenderTest, ParticlesShowWhereTheyAre) {
    Camera& cam = addCamera({0, 0, -5}, {.clear = CameraClear::SolidColor, .background = {0, 0, 0, 1}});
    GameObject& flash = engine.activeScene().createObject("Flash");
    // The burst puts 30 particles on one point at time 0, and with no speed they stay there. Equal
    // start and end colours rule out a fade, and additive blending sums the layers, so the middle
    // must be bright after a single frame.
    flash.addComponent<ParticleSystem>(ParticleSystemDesc{.rateOverTime = 0, .bursts = {{0, 30}}, .startLifetime = 5,
                                                          .startSpeed = 0, .startSize = 1.5f, .startColor = {1, 0.8f, 0.2f, 1},
                                                          .endColor = {1, 0.8f, 0.2f, 1}, .shape = ParticleShape::Point,
                                                          .blend = ParticleBlend::Additive});
    frame();
    const Pixel p = at(cam.worldToScreenPoint({0, 0, 0}));
    EXPECT_GT(p.r, 200);
    EXPECT_GT(p.g, 150);
    // The corner stays black, so the particles do not cover the whole view.
    EXPECT_TRUE(near(at(5, 5), 0, 0, 0));
}

// --- widgets --------------------------------------------------------------------------------

class WidgetDrawTest : public GlRenderTest {
protected:
    // The base setup has to run first, as it makes the window and renderer used here. The camera
    // clears to black, so any colour in the picture comes from a widget.
    void SetUp() override {
        GlRenderTest::SetUp();
        addCamera({0, 0, -5}, {.clear = CameraClear::SolidColor, .background = {0, 0, 0, 1}});
        canvasObject = &engine.activeScene().createObject("Canvas");
        // The reference size equals the window's, so one canvas unit is one pixel and rectangles
        // can be checked without scaling.
        canvasObject->addComponent<Canvas>(CanvasDesc{.referenceResolution = {320, 240}});
    }
    // Parenting to the canvas is what places the rectangle in it. The caller adds the visible
    // component to the returned object.
    GameObject& widget(const char* name, UiRectDesc rect) {
        GameObject& o = engine.activeScene().createObject(name, &canvasObject->transform());
        o.addComponent<UiRect>(rect);
        return o;
    }
    // The press and the release go into separate frames, so the widgets see the button held for
    // one frame before it is let go. The position is in window pixels from the top left, the same
    // as for at().
    void click(Vec2 p) {
        Input& input = engine.subsystem<Input>();
        input.pushMouseButton(MouseButton::Left, true, p);
        frame();
        input.pushMouseButton(MouseButton::Left, false, p);
        frame();
    }
    GameObject* canvasObject = nullptr;
};

TEST_F(WidgetDrawTest, ClicksLandOnWhatIsDrawn) {
    // Anchored to the bottom right corner and moved in by 20, the button covers x 240 to 299 and y
    // 180 to 219.
    GameObject& fire = widget("Fire", anchoredAt({1, 1}, {-20, -20}, {60, 40}));
    fire.addComponent<Image>(ImageDesc{.color = {1, 0, 0, 1}});
    Button& button = fire.addComponent<Button>();
    int clicks = 0;
    button.onClick.add([&] { ++clicks; });
    frame();
    // Find the drawn red rectangle and press its middle.
    int minX = kWidth, maxX = -1, minY = kHeight, maxY = -1;
    // The limits start inverted, so if nothing red is found maxX stays at -1 and the assertion
    // below stops the test before it clicks at a meaningless point.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (near(at(x, y), 255, 0, 0)) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0) << "the button was not drawn";
    // Both limits are inclusive, hence the + 1.
    EXPECT_EQ(maxX - minX + 1, 60);
    EXPECT_EQ(maxY - minY + 1, 40);
    // The right edge lies 20 in from 320, so the last column drawn is 299.
    EXPECT_EQ(maxX, kWidth - 21);
    click({float(minX + maxX) / 2, float(minY + maxY) / 2});
    EXPECT_EQ(clicks, 1);
    // Just outside what is drawn, nothing.
    click({float(minX - 2), float(minY + maxY) / 2});
    EXPECT_EQ(clicks, 1);
}

TEST_F(WidgetDrawTest, ImagesFillByAmountAndLabelsDrawText) {
    // The bar runs from x = 10 to 110, and a quarter of it ends at x = 35: 20 is inside the fill
    // and 50 is not.
    GameObject& bar = widget("Bar", anchoredAt({0, 0}, {10, 10}, {100, 20}));
    Image& image = bar.addComponent<Image>(ImageDesc{.color = {0, 1, 0, 1}, .fillAmount = 0.25f});
    // Anchored at the bottom left, the box covers x 10 to 210 and y 170 to 230, the area counted
    // below.
    GameObject& text = widget("Text", anchoredAt({0, 1}, {10, -10}, {200, 60}));
    text.addComponent<Label>(LabelDesc{.text = "WILDSCOPE", .fontSize = 40, .color = {1, 1, 1, 1}});
    frame();
    EXPECT_TRUE(near(at(20, 20), 0, 255, 0));
    EXPECT_TRUE(near(at(50, 20), 0, 0, 0)); // past a quarter of 100 px
    image.setFillAmount(1);
    frame();
    EXPECT_TRUE(near(at(100, 20), 0, 255, 0));
    // Text: some white pixels inside the label's box, none far outside it.
    int white = 0;
    for (int y = 170; y < 230; ++y)
        for (int x = 10; x < 210; ++x) white += at(x, y).r > 200 && at(x, y).g > 200;
    // Only 200 of the 12000 pixels are asked for, so the check does not depend on the exact shape
    // of the glyphs.
    EXPECT_GT(white, 200);
    EXPECT_TRUE(engine.subsystem<WidgetDrawer>().hasFont());
}

TEST_F(WidgetDrawTest, TitlesAndTextsUseTheirOwnFacesAndAMissingFaceFallsBack) {
    WidgetDrawer& drawer = engine.subsystem<WidgetDrawer>();
    const WidgetDrawerDesc packaged;
    // fontFileOf() names the file a face is really drawn from, so equality shows that no fallback
    // was needed. The test therefore needs the default fonts installed.
    EXPECT_EQ(drawer.fontFileOf(FontFace::Text), packaged.textFont.path);
    EXPECT_EQ(drawer.fontFileOf(FontFace::Display), packaged.displayFont.path);
    // The same word in each face draws differently.
    Label& word = widget("Word", anchoredAt({0, 0}, {10, 10}, {300, 60}))
                      .addComponent<Label>(LabelDesc{.text = "HUNT 42", .fontSize = 40, .color = {1, 1, 1, 1}});
    frame();
    // A copy, because the next frame() overwrites `pixels`.
    const std::vector<uint8_t> text = pixels;
    word.setFace(FontFace::Display);
    frame();
    EXPECT_NE(pixels, text);

    // A display face that is not installed: an error naming the file and its package, and the
    // fallback face draws the titles.
    testing_support::LogCapture log;
    WidgetDrawerDesc missing;
    missing.displayFont = {"/nowhere/Display.otf", "fonts-nowhere"};
    // A second init() replaces the faces loaded in SetUp(). It still succeeds, since one missing
    // face is covered by the fallback.
    ASSERT_TRUE(drawer.init(missing));
    EXPECT_TRUE(log.contains("/nowhere/Display.otf"));
    EXPECT_TRUE(log.contains("fonts-nowhere"));
    EXPECT_EQ(drawer.fontFileOf(FontFace::Display), missing.fallback.path);
    EXPECT_TRUE(drawer.hasFont());
    frame();
    int white = 0;
    for (int y = 10; y < 70; ++y)
        for (int x = 10; x < 310; ++x) white += at(x, y).r > 200;
    EXPECT_GT(white, 100);
}

TEST_F(WidgetDrawTest, RadialFillCoversTheClockwiseSector) {
    // The dial is centred on (160, 120) with a radius of 50, so offsets of 25 land in the middle
    // of each quadrant.
    GameObject& dial = widget("Dial", anchoredAt({0.5f, 0.5f}, {0, 0}, {100, 100}));
    dial.addComponent<Image>(ImageDesc{.color = {1, 1, 1, 1}, .fillAmount = 0.25f, .fillMethod = FillMethod::Radial});
    frame();
    // A quarter from 12 o'clock clockwise is the top-right quadrant.
    EXPECT_TRUE(near(at(160 + 25, 120 - 25), 255, 255, 255));
    EXPECT_TRUE(near(at(160 - 25, 120 - 25), 0, 0, 0));
    EXPECT_TRUE(near(at(160 + 25, 120 + 25), 0, 0, 0));
}

TEST_F(WidgetDrawTest, SpritesDrawAndUnknownOnesWarnOnce) {
    // One row of two RGBA pixels, red and then blue.
    SpriteImage checker{2, 1, {255, 0, 0, 255, 0, 0, 255, 255}};
    ASSERT_TRUE(world.sprites().add("halves", checker));
    GameObject& a = widget("Sprite", anchoredAt({0, 0}, {0, 0}, {100, 50}));
    a.addComponent<Image>(ImageDesc{.sprite = "halves"});
    GameObject& b = widget("Missing", anchoredAt({1, 0}, {0, 0}, {50, 50}));
    b.addComponent<Image>(ImageDesc{.color = {0, 1, 0, 1}, .sprite = "no such sprite"});
    // Has to exist before the first frame, which is when the missing name is first looked up.
    testing_support::LogCapture log;
    frame();
    // The second frame looks the name up again and must add no second warning.
    frame();
    // Samples near the two ends avoid the middle, where filtering may mix red and blue.
    EXPECT_GT(at(10, 25).r, 200);
    EXPECT_GT(at(90, 25).b, 200);
    EXPECT_TRUE(near(at(kWidth - 25, 25), 0, 255, 0)); // drawn plain in its colour
    int warnings = 0;
    for (const auto& l : log.lines) warnings += l.text.find("no such sprite") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

// Draws an immediate-mode button and counts its clicks.
class Picker final : public Behaviour {
public:
    int clicks = 0;
    int passes = 0;

protected:
    // Runs several times per frame, yet button() may return true in just one of those passes;
    // otherwise a single click would count more than once.
    void onGui() override {
        ++passes;
        auto& gui = engine().subsystem<Gui>();
        // The colour belongs to the shared style and not to a button, so it has to be set before
        // the button is drawn.
        gui.style().buttonColor = {0, 0, 1, 1};
        if (gui.button({{10, 100}, {100, 50}}, "Next")) ++clicks;
    }
};

TEST_F(WidgetDrawTest, ImmediateModeButtonsDrawOnceAndClickOnce) {
    Picker& picker = engine.activeScene().createObject("Picker").addComponent<Picker>();
    frame();
    EXPECT_EQ(picker.passes, engine.desc().guiPassesPerFrame);
    // Close to the button's corner, away from the text in its middle, so the sample meets the
    // plain background.
    EXPECT_TRUE(near(at(15, 105), 0, 0, 255));
    EXPECT_TRUE(near(at(5, 105), 0, 0, 0));
    click({60, 125});
    EXPECT_EQ(picker.clicks, 1);
    // The button ends at x = 110, so this click has to leave the count alone.
    click({200, 125});
    EXPECT_EQ(picker.clicks, 1);
}

TEST(GuiOutsidePasses, CallsOutsideOnGuiWarnOnce) {
    Engine engine;
    // Created after the engine, so lines logged while the engine starts do not count towards the
    // exact total below.
    testing_support::LogCapture log;
    Gui& gui = engine.subsystem<Gui>();
    EXPECT_FALSE(gui.button({{0, 0}, {10, 10}}, "x"));
    gui.label({{0, 0}, {10, 10}}, "y");
    EXPECT_EQ(log.lines.size(), 1u);
    // The refused calls leave nothing behind that a later frame would draw.
    EXPECT_TRUE(gui.drawList().empty());
}

} // namespace
