/*
 * Builds one fixed hunting scene from the art builders: sky and sun, a forest terrain with plants,
 * six animals, a pickup, the player with cameras and rifle, and the HUD. The order in
 * buildShowcase matters where things rest on each other: the terrain is made and moved first,
 * because plants and animals are then set on its surface. placeAnimal and buildHud hold the
 * repeated parts, and registerShowcase hands the builder to the engine under the scene's name.
 */
#include "content/art/Showcase.h"

#include "content/art/Gear.h"
#include "content/art/Ground.h"
#include "content/art/Plants.h"
#include "content/art/Sprites.h"
#include "engine/anim/Anim.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"

namespace art {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// The height in `at` is ignored: y is replaced by the terrain's height at that spot, so callers
// may pass 0. The root carries position and yaw; the model hangs below it and holds the Animation,
// with `clip` as its default.
void placeAnimal(engine::Scene& scene, engine::Terrain& terrain, Species species, Vec3 at, float yaw, const char* clip) {
    GameObject& root = scene.createObject(std::string(speciesName(species)));
    at.y = terrain.sampleHeight(at);
    root.transform().setPosition(at);
    root.transform().setEulerAngles({0, yaw, 0});
    GameObject& model = buildAnimal(scene, species, &root.transform());
    std::vector<engine::ClipPtr> clips;
    for (auto& c : animalClips(species)) clips.push_back(c);
    model.addComponent<engine::Animation>(engine::AnimationDesc{.clips = std::move(clips), .defaultClip = clip});
}

void buildHud(engine::Scene& scene) {
    GameObject& canvas = scene.createObject("Canvas");
    canvas.addComponent<engine::Canvas>(engine::CanvasDesc{.referenceResolution = {1280, 720}});
    auto widget = [&](const char* name, engine::UiRectDesc rect) -> GameObject& {
        GameObject& o = scene.createObject(name, &canvas.transform());
        o.addComponent<engine::UiRect>(rect);
        return o;
    };
    widget("Aim", engine::anchoredAt({0.5f, 0.5f}, {0, 0}, {64, 64}))
        .addComponent<engine::Image>(engine::ImageDesc{.sprite = "crosshair", .raycastTarget = false});
    widget("FireButton", engine::anchoredAt({1, 1}, {-40, -40}, {170, 170}))
        .addComponent<engine::Image>(engine::ImageDesc{.color = {0.85f, 0.2f, 0.15f, 0.9f}, .sprite = "fire"});
    widget("ZoomSlider", engine::anchoredAt({0, 1}, {40, -40}, {70, 300}))
        .addComponent<engine::Slider>(engine::SliderDesc{.minValue = 1, .maxValue = 4, .value = 1,
                                                         .direction = engine::SliderDirection::BottomToTop,
                                                         .backgroundColor = {0, 0, 0, 0.45f}, .fillColor = {1, 1, 1, 0.6f}});
    // The row runs leftwards from the right edge, at offsets -30, -58, -86, -114 and -142. With
    // pictures 20 wide, the step of 28 leaves gaps of 8.
    for (int i = 0; i < 5; ++i)
        widget("Bullet", engine::anchoredAt({1, 0}, {-30.0f - 28.0f * float(i), 30}, {20, 60}))
            .addComponent<engine::Image>(engine::ImageDesc{.color = {0.95f, 0.78f, 0.35f, 1}, .sprite = "bullet", .raycastTarget = false});
}

} // namespace

void buildShowcase(engine::SceneBuild& build) {
    engine::Scene& scene = build.scene();
    using namespace showcase;

    GameObject& sky = scene.createObject("Environment");
    sky.addComponent<engine::RenderSettings>(engine::RenderSettingsDesc{
        .fogColor = {0.70f, 0.77f, 0.82f, 1}, .fogStart = 70, .fogEnd = 330, .skyTop = {0.26f, 0.46f, 0.78f, 1},
        .skyHorizon = {0.72f, 0.80f, 0.88f, 1}, .ambient = {0.45f, 0.47f, 0.52f, 1}});
    GameObject& sun = scene.createObject("Sun");
    sun.transform().setEulerAngles({48, -35, 0});
    sun.addComponent<engine::Light>(engine::LightDesc{.intensity = 1.05f});

    const float half = kTerrainSize / 2;
    // Given in terrain-local metres, so the centre is (150, 150). Moving the terrain by -150 on x
    // and z below brings it to the world origin, where the player stands.
    const Clearing clearing{.centre = {half, half}, .radius = kClearingRadius, .blend = 30, .height = kGroundHeight};
    const GroundShape shape{.size = {kTerrainSize, kTerrainSize}, .resolution = 121, .seed = 3, .clearings = {clearing}};
    // Size and resolution come from the same shape that groundHeights gets, so the heights fit the
    // grid they are laid on.
    engine::Terrain& terrain = engine::createTerrain(
        scene, engine::TerrainDesc{.size = shape.size, .resolution = shape.resolution, .heights = groundHeights(Biome::Forest, shape)});
    terrain.transform().setPosition({-half, 0, -half});
    terrain.gameObject().addComponent<GroundPaint>(Biome::Forest);
    // Plants keep out of 42 - 6 = 36 m, so they may stand on the outer 6 m of the flat ground.
    scatterPlants(terrain, {.biome = Biome::Forest, .seed = 3, .keepClear = {{.centre = {half, half}, .radius = kClearingRadius - 6}}});

    placeAnimal(scene, terrain, Species::Deer, kDeer, kDeerYaw, "Idle");
    // About 37.6 m from the origin, so still on the flat clearing. The next one, at about 43.4 m,
    // is past its 42 m radius and depends on the sampled height.
    placeAnimal(scene, terrain, Species::Bison, {-16, 0, 34}, 60, "Eat");
    placeAnimal(scene, terrain, Species::Bison, {-21, 0, 38}, 75, "Eat");
    placeAnimal(scene, terrain, Species::Raptor, {15, 0, 36}, -120, "Walk");
    placeAnimal(scene, terrain, Species::Triceratops, {-34, 0, 62}, 30, "Idle");
    placeAnimal(scene, terrain, Species::Rex, {36, 0, 78}, -150, "Idle");

    GameObject& pickup = buildPickup(scene);
    // No sampling needed here: (-9, 10) is about 13.5 m from the origin, well inside the flat
    // clearing.
    pickup.transform().setPosition({-9, kGroundHeight, 10});
    pickup.transform().setEulerAngles({0, 35, 0});

    GameObject& player = scene.createObject("Player");
    player.setTag("Player");
    player.transform().setPosition(kCamera);
    player.transform().setEulerAngles(kCameraEuler);
    GameObject& camera = scene.createObject("MainCamera", &player.transform());
    camera.setTag("MainCamera");
    camera.addComponent<engine::Camera>(engine::CameraDesc{.fieldOfView = kFieldOfView, .nearClip = 0.05f, .farClip = 600});
    camera.addComponent<engine::AudioListener>();
    // Hangs under the player like the main camera, so both look from the same place. It starts
    // disabled and draws nothing until something enables it.
    GameObject& zoom = scene.createObject("ZoomCamera", &player.transform());
    zoom.setTag("ZoomCam");
    zoom.addComponent<engine::Camera>(engine::CameraDesc{.fieldOfView = 20, .nearClip = 0.05f, .farClip = 900, .depth = 1})
        .setEnabled(false);
    // The rifle in hand, low on the right, below the line of sight.
    GameObject& rifle = buildRifle(scene, 2, &camera.transform());
    rifle.transform().setLocalPosition({0.17f, -0.2f, 0.32f});
    rifle.transform().setLocalEulerAngles({2, -4, 0});
    std::vector<engine::ClipPtr> rifleAnimations;
    for (auto& c : rifleClips()) rifleAnimations.push_back(c);
    rifle.addComponent<engine::Animation>(engine::AnimationDesc{.clips = std::move(rifleAnimations), .playAutomatically = false});

    buildHud(scene);
}

void registerShowcase(engine::Engine& engine) {
    engine.registerScene(std::string(kShowcaseScene), [](engine::SceneBuild& b) { buildShowcase(b); });
}

} // namespace art
