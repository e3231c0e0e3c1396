#include "content/scenes/PickerScenes.h"

#include "content/art/Hunters.h"
#include "content/art/Materials.h"
#include "content/scenes/Widgets.h"
#include "engine/audio/Audio.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/Renderers.h"
#include "game/driving/SelectChar.h"
#include "game/driving/SelectCharStyled.h"
#include "game/driving/ShowSelectedChar.h"
#include "game/driving/cameraRotate.h"

namespace content {

using engine::anchoredAt;
using engine::Vec3;

std::string hunterPrefab(int index) { return "Hunter" + std::string(art::hunterName(index)); }

namespace {

// By name, active or not (a scene being built has nothing active yet).
GameObject* named(Scene& scene, std::string_view name) {
    for (GameObject* o : scene.allObjects())
        if (o->name() == name) return o;
    return nullptr;
}

// Camera, light, a round floor and the MENU button: what both picker scenes share.
void buildStudio(Scene& scene, Vec3 cameraAt, Vec3 lookAt) {
    GameObject& camera = scene.createObject("PickerCamera");
    camera.setTag("MainCamera");
    camera.transform().setPosition(cameraAt);
    camera.transform().lookAt(lookAt);
    camera.addComponent<engine::Camera>(engine::CameraDesc{.fieldOfView = 45, .nearClip = 0.1f, .farClip = 100,
                                                            .clear = engine::CameraClear::SolidColor, .background = {0.08f, 0.11f, 0.09f, 1}});
    camera.addComponent<engine::AudioListener>();
    GameObject& sun = scene.createObject("Sun");
    sun.transform().setEulerAngles({40, 205, 0}); // from behind the camera, onto the hunters' fronts
    sun.addComponent<engine::Light>();
    GameObject& floor = scene.createObject("Floor");
    engine::MeshBuilder b(true);
    b.cylinder(9, 9, 0.2f, 40, engine::place({0, -0.1f, 0}), {0.22f, 0.27f, 0.22f, 1});
    floor.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = b.build("picker floor"), .material = art::material(art::Look::Solid)});

    GameObject& canvas = scene.createObject("PickerCanvas");
    canvas.addComponent<engine::Canvas>();
    button(scene, &canvas.transform(), "Menu", anchoredAt({1, 0}, {-20, 20}, {160, 60}), "MENU",
           [&scene] { scene.engine().loadScene("mainMenu"); }, palette::kButtonDark, 26);
}

// The carousel of hunters on an arc of five markers, with the styled picker (Pick) or the plain one.
template <class Picker> void buildCarousel(Scene& scene) {
    // The hunters face +z, so the camera looks back along -z at them.
    buildStudio(scene, {0, 1.6f, 7.5f}, {0, 1.0f, 0});
    auto& picker = scene.createObject("Picker").addComponent<Picker>();
    const char* names[] = {"MarkerLeft2", "MarkerLeft", "MarkerMiddle", "MarkerRight", "MarkerRight2"};
    engine::Ref<GameObject>* markers[] = {&picker.markerLeft2, &picker.markerLeft, &picker.markerMiddle, &picker.markerRight,
                                          &picker.markerRight2};
    // A shallow arc: the current hunter in front, his neighbours a step back at the sides. Seen from
    // +z, the screen's right is the world's -x.
    const Vec3 at[] = {{6, 0, -3}, {2.6f, 0, -1.5f}, {0, 0, 0}, {-2.6f, 0, -1.5f}, {-6, 0, -3}};
    for (int n = 0; n < 5; ++n) {
        GameObject& m = scene.createObject(names[n]);
        m.transform().setPosition(at[n]);
        *markers[n] = m;
    }
    for (int h = 0; h < art::kHunterCount; ++h) picker.charsPrefabs.push_back(hunterPrefab(h));
}

void buildPicker(engine::SceneBuild& build) {
    Scene& scene = build.scene();
    buildCarousel<game::SelectCharStyled>(scene);
    // The plain carousel, to look the hunters over without picking.
    if (GameObject* canvas = named(scene, "PickerCanvas"))
        button(scene, &canvas->transform(), "Browse", anchoredAt({1, 0}, {-20, 90}, {160, 60}), "BROWSE",
               [&scene] { scene.engine().loadScene(kBrowseScene); }, palette::kButtonDark, 24);
}

void buildBrowse(engine::SceneBuild& build) { buildCarousel<game::SelectChar>(build.scene()); }

void buildPicked(engine::SceneBuild& build) {
    Scene& scene = build.scene();
    buildStudio(scene, {0, 1.5f, 4.5f}, {0, 1.0f, 0});
    scene.createObject("Shown").addComponent<game::ShowSelectedChar>();
    // The showcase turns about the hunter.
    if (GameObject* camera = named(scene, "PickerCamera")) {
        auto& turn = camera->addComponent<game::cameraRotate>();
        GameObject& centre = scene.createObject("ShowcaseCentre");
        turn.roteAround = centre;
        turn.angle = 30;
    }
}

} // namespace

void registerPickerScenes(engine::Engine& engine) {
    for (int h = 0; h < art::kHunterCount; ++h)
        engine.registerPrefab(hunterPrefab(h), [h](Scene& scene, Transform* parent) -> GameObject& {
            return art::buildHunter(scene, h, parent);
        });
    engine.registerScene(kPickerScene, [](engine::SceneBuild& b) { buildPicker(b); });
    engine.registerScene(kPickedScene, [](engine::SceneBuild& b) { buildPicked(b); });
    engine.registerScene(kBrowseScene, [](engine::SceneBuild& b) { buildBrowse(b); });
}

} // namespace content
