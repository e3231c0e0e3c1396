/*
 * Steps a whole engine frame by frame and checks what the renderer decided to draw, without
 * looking at pixels. A test builds a small scene, runs a frame and reads the plan which that frame
 * left: the cameras in drawing order with their opaque, transparent and particle lists, plus the
 * sun, the environment and the quality level. Changes to the scene reach the plan with the next
 * step, so plan checks come after a call to frame(). Most scenes are laid out along +z, the way an
 * unrotated camera looks, so an object's z is its distance from a camera at the origin.
 */
#include <gtest/gtest.h>

#include "engine/render/Render.h"
#include "engine/services/Services.h"
#include "support/LogCapture.h"

namespace {
using namespace engine;

// Members are initialised in declaration order, so engine must stay ahead of world, which refers
// to a subsystem inside it. The one cube mesh and one grey material are shared by the objects of a
// test, which the draw-grouping test depends on.
class RenderWorldTest : public ::testing::Test {
protected:
    Engine engine;
    RenderWorld& world = engine.subsystem<RenderWorld>();
    MeshPtr cube = [] {
        MeshBuilder b;
        b.box({1, 1, 1});
        return b.build("cube");
    }();
    MaterialPtr grey = std::make_shared<Material>(MaterialDesc{.name = "grey"});

    Camera& addCamera(const char* name, Vec3 position, CameraDesc desc = {}) {
        GameObject& o = engine.activeScene().createObject(name);
        o.transform().setPosition(position);
        return o.addComponent<Camera>(desc);
    }
    // The parent matters to the outline test, where the cubes must hang below the object that
    // carries the Outline.
    MeshRenderer& addCube(const char* name, Vec3 position, Transform* parent = nullptr) {
        GameObject& o = engine.activeScene().createObject(name, parent);
        o.transform().setPosition(position);
        return o.addComponent<MeshRenderer>(MeshRendererDesc{.mesh = cube, .material = grey});
    }
    // Finds the view by the camera's address, so it works whatever the drawing order. The result
    // refers to an entry of the plan, so tests call this again after each frame instead of keeping
    // it. A camera missing from the plan records a failure without stopping the test; the empty
    // static view only gives the caller something valid to read.
    const CameraView& viewOf(const Camera& c) {
        for (const CameraView& v : world.lastPlan().cameras)
            if (v.camera == &c) return v;
        ADD_FAILURE() << "camera not in the plan";
        static CameraView none;
        return none;
    }
    void frame() { engine.step(1 / 60.0f); }
};

// The creation order (0, 1, -1) differs from the depth order, so finding Bullet before Main proves
// that the plan is sorted by rising depth. The test also takes cameras out in three ways: by
// disabling the component, by deactivating its object and by destroying the object.
TEST_F(RenderWorldTest, CamerasDrawByDepthAndSwitchWithTheirEnabledFlag) {
    Camera& main = addCamera("Main", {}, {.depth = 0});
    Camera& zoom = addCamera("Zoom", {}, {.depth = 1});
    Camera& bullet = addCamera("Bullet", {}, {.depth = -1});
    zoom.setEnabled(false);
    frame();
    ASSERT_EQ(world.lastPlan().cameras.size(), 2u);
    EXPECT_EQ(world.lastPlan().cameras[0].camera, &bullet);
    EXPECT_EQ(world.lastPlan().cameras[1].camera, &main);

    // Zooming in: the main camera is switched off and the zoom camera on.
    main.setEnabled(false);
    zoom.setEnabled(true);
    bullet.gameObject().setActive(false);
    frame();
    ASSERT_EQ(world.lastPlan().cameras.size(), 1u);
    EXPECT_EQ(world.lastPlan().cameras[0].camera, &zoom);

    // A destroyed camera leaves the list at once.
    zoom.gameObject().destroy();
    frame();
    EXPECT_TRUE(world.lastPlan().cameras.empty());
}

// The hip camera left on under the full-screen scope camera would be drawn only to be painted
// over: it stays in the plan, in its place, with nothing to draw, until it shows again.
TEST_F(RenderWorldTest, ACameraWhollyClearedByALaterOneIsNotDrawn) {
    // Main and Zoom both fill the screen and keep the default clear, so the higher depth of Zoom
    // is what hides Main.
    Camera& main = addCamera("Main", {}, {.depth = 0});
    Camera& zoom = addCamera("Zoom", {}, {.depth = 1});
    Camera& overlay = addCamera("Overlay", {}, {.depth = 2, .clear = CameraClear::DepthOnly});
    addCube("Ahead", {0, 0, 10});
    frame();
    ASSERT_EQ(world.lastPlan().cameras.size(), 3u);
    EXPECT_TRUE(viewOf(main).covered);
    EXPECT_TRUE(viewOf(main).opaque.empty());
    EXPECT_FALSE(viewOf(zoom).covered); // a depth-only camera on top clears no colour
    EXPECT_FALSE(viewOf(overlay).covered);
    EXPECT_EQ(viewOf(zoom).opaque.size(), 1u);
    EXPECT_EQ(world.stats().items, 2); // the zoom and overlay views, not the covered one
    // Half the screen left to the camera below: it draws again.
    zoom.setViewport({0.5f, 0, 0.5f, 1});
    frame();
    EXPECT_FALSE(viewOf(main).covered);
    EXPECT_EQ(viewOf(main).opaque.size(), 1u);
}

TEST_F(RenderWorldTest, CullsBehindTheCameraAndBeyondTheDrawDistance) {
    // The far clip of 5000 lies well beyond the cube at 500 m, so only the draw distance of the
    // quality level can remove that cube.
    Camera& cam = addCamera("Cam", {0, 0, 0}, {.farClip = 5000});
    MeshRenderer& ahead = addCube("Ahead", {0, 0, 10});
    MeshRenderer& behind = addCube("Behind", {0, 0, -10});
    MeshRenderer& far = addCube("Far", {0, 0, 500});
    struct Case {
        int quality;
        bool farVisible;
    };
    // Low draws to 250 m, medium to 450 m, high to 700 m.
    for (Case c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
        world.setQualityLevel(c.quality);
        frame();
        EXPECT_TRUE(ahead.isVisible()) << c.quality;
        EXPECT_FALSE(behind.isVisible()) << c.quality;
        EXPECT_EQ(far.isVisible(), c.farVisible) << c.quality;
    }
    // The loop ended on level 2, whose 700 m take in the cubes at 10 and 500; the one at -10 stays
    // out.
    EXPECT_EQ(viewOf(cam).opaque.size(), 2u);
    // Turning round swaps what is seen.
    cam.transform().setEulerAngles({0, 180, 0});
    frame();
    EXPECT_FALSE(ahead.isVisible());
    EXPECT_TRUE(behind.isVisible());
}

TEST_F(RenderWorldTest, CullingMaskSkipsLayers) {
    Camera& cam = addCamera("Cam", {});
    MeshRenderer& onDefault = addCube("Default", {0, 0, 10});
    MeshRenderer& onFive = addCube("Five", {0, 0, 12});
    onFive.gameObject().setLayer(5);
    // The mask has one bit per layer: clearing bit 5 drops layer 5 and keeps the others. Both
    // cubes stand ahead of the camera and well within range, so the layer alone separates them.
    cam.setCullingMask(kAllLayers & ~(1u << 5));
    frame();
    EXPECT_TRUE(onDefault.isVisible());
    EXPECT_FALSE(onFive.isVisible());
    EXPECT_EQ(viewOf(cam).opaque.size(), 1u);
}

// The outline sits on the parent, which has no mesh of its own, and must reach both child cubes.
// Rock stands close by but is no child, so a count of 3 would mean that the outline spread by
// something other than the hierarchy.
TEST_F(RenderWorldTest, OutlineCoversTheRenderersBelowItWhileEnabled) {
    addCamera("Cam", {});
    GameObject& animal = engine.activeScene().createObject("Deer");
    animal.transform().setPosition({0, 0, 20});
    addCube("Body", {0, 0, 20}, &animal.transform());
    addCube("Head", {0, 1, 21}, &animal.transform());
    addCube("Rock", {3, 0, 20});
    Outline& outline = animal.addComponent<Outline>(OutlineDesc{.color = {1, 0, 0, 1}, .width = 4});
    // Reads the plan afresh on each call, so the same lambda serves before and after the outline
    // is disabled. An alpha above zero marks a draw as outlined, and colour and width are checked
    // on those draws only.
    auto outlinedCount = [&] {
        int n = 0;
        for (const MeshDraw& d : world.lastPlan().cameras.at(0).opaque)
            if (d.outline.a > 0) {
                EXPECT_EQ(d.outline, (Color{1, 0, 0, 1}));
                EXPECT_FLOAT_EQ(d.outlineWidth, 4);
                ++n;
            }
        return n;
    };
    frame();
    EXPECT_EQ(outlinedCount(), 2);
    outline.setEnabled(false);
    frame();
    EXPECT_EQ(outlinedCount(), 0);
}

struct ShadowCase {
    ShadowMode light;
    int quality;
    ShadowMode expected;
};

// The quality level caps what the light asks for: low allows no shadows, medium hard ones, high
// soft ones. A soft light at level 1 therefore comes out Hard, while a hard light at level 2 stays
// Hard, because a higher level never upgrades the light.
TEST_F(RenderWorldTest, ShadowsAreTheLesserOfLightAndQuality) {
    addCamera("Cam", {0, 2, 0});
    addCube("Caster", {0, 0, 10});
    GameObject& sunObject = engine.activeScene().createObject("Sun");
    sunObject.transform().setEulerAngles({50, 30, 0});
    Light& sun = sunObject.addComponent<Light>();
    const ShadowCase cases[] = {
        {ShadowMode::Soft, 0, ShadowMode::None}, {ShadowMode::Soft, 1, ShadowMode::Hard},
        {ShadowMode::Soft, 2, ShadowMode::Soft}, {ShadowMode::Hard, 2, ShadowMode::Hard},
        {ShadowMode::None, 2, ShadowMode::None},
    };
    for (const ShadowCase& c : cases) {
        sun.setShadows(c.light);
        world.setQualityLevel(c.quality);
        frame();
        EXPECT_EQ(world.lastPlan().sun.shadows, c.expected) << "quality " << c.quality;
        // Casters and map size are compared only where shadows are expected; the cube is the
        // single caster, and the map size must come from the table entry of the current level.
        if (c.expected != ShadowMode::None) {
            EXPECT_EQ(world.lastPlan().sun.casters.size(), 1u);
            EXPECT_EQ(world.lastPlan().sun.shadowMapSize, qualityLevel(c.quality).shadowMapSize);
        }
    }
    // The last case left the light without shadows, so this also shows that a sun casting none is
    // still in the plan.
    EXPECT_TRUE(world.lastPlan().sun.present);
    // The dot product of two unit vectors is 1 only when they point the same way, so the sun's
    // direction is the forward axis of its object.
    EXPECT_NEAR(glm::dot(world.lastPlan().sun.direction, sunObject.transform().forward()), 1, 1e-5);
}

TEST_F(RenderWorldTest, QualityLevelsSetResolutionAndFollowTheServices) {
    testing_support::LogCapture log;
    // Level 7 is past the highest level, so it is brought down to 2 and the log names the value
    // that was asked for.
    world.setQualityLevel(7);
    EXPECT_EQ(world.qualityLevel(), 2);
    EXPECT_TRUE(log.contains("quality level 7"));
    EXPECT_LT(qualityLevel(0).resolutionScale, qualityLevel(2).resolutionScale);
    EXPECT_LT(qualityLevel(0).drawDistance, qualityLevel(1).drawDistance);

    // The game's settings go through the quality service; the renderer picks the change up.
    auto& services = engine.subsystem<Services>();
    services.quality().setLevel(0);
    frame();
    EXPECT_EQ(world.qualityLevel(), 0);
    EXPECT_FLOAT_EQ(world.lastPlan().resolutionScale, qualityLevel(0).resolutionScale);
    // A direct setting goes to the service as well, so the two agree.
    world.setQualityLevel(2);
    EXPECT_EQ(services.quality().level(), 2);
    frame();
    EXPECT_EQ(world.qualityLevel(), 2);
    services.quality().setLevel(1);
    frame();
    EXPECT_EQ(world.qualityLevel(), 1);
}

// Each placement that survives culling is its own entry in the opaque list, so the list size
// counts instances and not components. The placements run from 10 to 910 m in steps of 100, with
// one more at -20.
TEST_F(RenderWorldTest, InstancesAreCulledOneByOne) {
    Camera& cam = addCamera("Cam", {});
    GameObject& forest = engine.activeScene().createObject("Trees");
    std::vector<Mat4> placements;
    for (int i = 0; i < 10; ++i) placements.push_back(place({0, 0, 10.0f + i * 100}));
    placements.push_back(place({0, 0, -20}));
    forest.addComponent<MeshInstances>(MeshInstancesDesc{.mesh = cube, .material = grey, .instances = placements});
    world.setQualityLevel(1); // 450 m
    frame();
    // 10, 110, 210, 310, 410 are within 450 m; the one behind is not in view.
    EXPECT_EQ(viewOf(cam).opaque.size(), 5u);
    // The component's own limit is tighter than the 450 m of the level and wins: only the
    // instances at 10 and 110 m remain.
    forest.getComponent<MeshInstances>()->setCullDistance(150);
    frame();
    EXPECT_EQ(viewOf(cam).opaque.size(), 2u);
}

// Low quality thins the plants to every second one and leaves out the grass about the player and
// the extra effects; medium has all plants and the grass; only high draws the effects. A level
// forced for a capture holds whatever the game's settings set meanwhile.
TEST_F(RenderWorldTest, DetailClassesFollowTheQualityLevelAndAForcedLevelHolds) {
    Camera& cam = addCamera("Cam", {});
    std::vector<Mat4> row;
    // Ten placements side by side from x = -5 to 4, all in view at 20 m, so a smaller count can
    // come only from the detail class.
    for (int i = 0; i < 10; ++i) row.push_back(place({float(i) - 5, 0, 20}));
    auto instances = [&](const char* name, RenderDetail detail) {
        engine.activeScene().createObject(name).addComponent<MeshInstances>(
            MeshInstancesDesc{.mesh = cube, .material = grey, .instances = row, .detail = detail});
    };
    instances("Rocks", RenderDetail::Essential);
    instances("Trees", RenderDetail::Plants);
    instances("Grass", RenderDetail::NearGround);
    GameObject& motes = engine.activeScene().createObject("Motes");
    motes.transform().setPosition({0, 0, 20});
    // One burst at time 0 with a lifetime of 100 seconds and no speed keeps the particles alive
    // and in place through all the frames below, so a system is missing from the view only when
    // the level leaves it out.
    motes.addComponent<ParticleSystem>(ParticleSystemDesc{.bursts = {{.time = 0, .count = 20}}, .startLifetime = 100,
                                                          .startSpeed = 0, .effect = true});
    GameObject& smoke = engine.activeScene().createObject("Smoke");
    smoke.transform().setPosition({0, 0, 20});
    smoke.addComponent<ParticleSystem>(ParticleSystemDesc{.bursts = {{.time = 0, .count = 20}}, .startLifetime = 100,
                                                          .startSpeed = 0});
    struct Case {
        int quality;
        size_t meshes;
        size_t particleSystems;
    };
    // At level 0 the ten rocks stay whole, the trees drop to five and the grass to none, giving
    // 15. From level 1 on, all three rows are drawn, giving 30. Smoke is not marked as an effect
    // and counts at every level; Motes joins it at level 2.
    for (Case c : {Case{0, 10 + 5, 1}, Case{1, 30, 1}, Case{2, 30, 2}}) {
        world.setQualityLevel(c.quality);
        frame();
        EXPECT_EQ(viewOf(cam).opaque.size(), c.meshes) << "quality " << c.quality;
        EXPECT_EQ(viewOf(cam).particles.size(), c.particleSystems) << "quality " << c.quality;
    }

    world.forceQualityLevel(0);
    engine.subsystem<Services>().quality().setLevel(2); // what the game's graphics switch does
    frame();
    EXPECT_EQ(world.qualityLevel(), 0);
    EXPECT_EQ(world.lastPlan().qualityLevel, 0);
    EXPECT_EQ(viewOf(cam).opaque.size(), 15u);
    // A value of -1 lifts the forced level.
    world.forceQualityLevel(-1);
    frame();
    EXPECT_EQ(world.qualityLevel(), 2) << "the service's level applies again";
}

// Blending needs the far surfaces drawn first. The depths are created as 20, 40, 30, which is
// neither the expected order nor its reverse, so the result cannot come from creation order.
TEST_F(RenderWorldTest, TransparentDrawsBackToFront) {
    Camera& cam = addCamera("Cam", {});
    auto glass = std::make_shared<Material>(MaterialDesc{.name = "glass", .shader = ShaderKind::Transparent});
    for (float z : {20.0f, 40.0f, 30.0f}) {
        GameObject& o = engine.activeScene().createObject("Glass");
        o.transform().setPosition({0, 0, z});
        o.addComponent<MeshRenderer>(MeshRendererDesc{.mesh = cube, .material = glass});
    }
    frame();
    const auto& items = viewOf(cam).transparent;
    ASSERT_EQ(items.size(), 3u);
    // Column 3 of a GLM matrix holds the translation, so this reads the object's z.
    EXPECT_NEAR(items[0].model[3].z, 40, 1e-4);
    EXPECT_NEAR(items[1].model[3].z, 30, 1e-4);
    EXPECT_NEAR(items[2].model[3].z, 20, 1e-4);
    EXPECT_TRUE(viewOf(cam).opaque.empty());
}

TEST_F(RenderWorldTest, SharedMeshAndMaterialCountAsOneDraw) {
    addCamera("Cam", {});
    // The integer division is intended: it places the cubes in rows of five, x from -2 to 2 and y
    // from -2 to 1. The red cube at y = 3 clears the top row.
    for (int i = 0; i < 20; ++i) addCube("Cube", {float(i % 5) - 2, float(i / 5) - 2, 30});
    auto red = std::make_shared<Material>(MaterialDesc{.name = "red", .color = {1, 0, 0, 1}});
    // The mesh stays the same and only the material differs, which is enough to need a draw call
    // of its own.
    addCube("Red", {0, 3, 30}).setSharedMaterial(red);
    frame();
    // One group of 20 cubes, one red cube, one sky.
    EXPECT_EQ(world.stats().drawCalls, 3);
    EXPECT_EQ(world.stats().items, 21);
    // A box has 12 triangles and the sky 2, so the total is 21 * 12 + 2 = 254. The sky counts as a
    // draw call but not as an item.
    EXPECT_EQ(world.stats().triangles, 21 * 12 + 2);
}

TEST_F(RenderWorldTest, ARendererWithoutAMeshWarnsOnceAndDrawsNothing) {
    testing_support::LogCapture log;
    addCamera("Cam", {});
    GameObject& o = engine.activeScene().createObject("Empty");
    o.addComponent<MeshRenderer>();
    frame();
    frame();
    int warnings = 0;
    // The comparison adds 1 for a line that names the object. Two frames have run, so a warning
    // repeated per frame would give 2.
    for (const auto& l : log.lines) warnings += l.text.find("Empty") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(world.lastPlan().cameras.at(0).opaque.empty());
}

TEST_F(RenderWorldTest, TheLatestRenderSettingsApply) {
    EXPECT_EQ(world.environment().fog, FogMode::Linear); // defaults
    GameObject& a = engine.activeScene().createObject("Env A");
    a.addComponent<RenderSettings>(RenderSettingsDesc{.fog = FogMode::Off});
    GameObject& b = engine.activeScene().createObject("Env B");
    b.addComponent<RenderSettings>(RenderSettingsDesc{.fog = FogMode::Exponential, .fogDensity = 0.05f});
    frame();
    EXPECT_EQ(world.lastPlan().environment.fog, FogMode::Exponential);
    // With the later settings inactive, the earlier ones apply again. They say Off while the
    // default is Linear, so a fall back to the defaults would be noticed.
    b.setActive(false);
    frame();
    EXPECT_EQ(world.lastPlan().environment.fog, FogMode::Off);
}

} // namespace
