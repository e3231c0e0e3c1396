// The menu's showcase and garage.
//
//   1. helpers: menu buttons, lookups, the name plate
//   2. the hunting ground behind the menu and its glide camera
//   3. the rifle stage's orbit camera
//   4. the level selection's camera on the animals' paddock
//   5. the garage
#include "content/scenes/Garage.h"

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "content/DrivingTable.h"
#include "content/HuntLayout.h"
#include "content/LevelCatalogueFile.h"
#include "content/LevelTable.h"
#include "content/art/Animals.h"
#include "content/art/Gear.h"
#include "content/art/Ground.h"
#include "content/art/Hunters.h"
#include "content/art/Materials.h"
#include "content/art/Plants.h"
#include "content/scenes/Models.h"
#include "content/scenes/Widgets.h"
#include "engine/anim/Anim.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/Renderers.h"
#include "game/driving/CamLerp.h"
#include "game/driving/CamLerp1.h"
#include "game/driving/CamLerpArray.h"
#include "game/driving/CamRotate.h"
#include "game/driving/CarOwnership.h"
#include "game/driving/CarShop.h"
#include "game/driving/LookAtCamera.h"
#include "game/driving/cameraRotate.h"
#include "game/menus/GameMainMenu.h"
#include "game/menus/PlayButtonPressSound.h"
#include "game/util/Scene.h"
#include "game/util/ShowWithPanel.h"

namespace content {

using engine::anchoredAt;
using engine::fillParent;
using engine::Ref;
using engine::Vec3;

namespace {

// ---- 1. helpers -------------------------------------------------------------------------------------

engine::Button& menuButton(Scene& scene, Transform* parent, std::string name, engine::UiRectDesc rect, std::string caption,
                           std::function<void()> onClick, Color color = palette::kButton, float textSize = 30) {
    // Every button of the showcase and garage comes through here, so each also carries a
    // PlayButtonPressSound. The returned reference lets a caller go on to the button's object, as
    // PLAY does below.
    engine::Button& b = button(scene, parent, std::move(name), rect, std::move(caption), std::move(onClick), color, textSize);
    b.gameObject().addComponent<game::PlayButtonPressSound>();
    return b;
}

// A plain scan of the scene's objects: the first one with exactly this name wins, so a second
// object of the same name is not reached. Null means no such object, and both callers then leave
// their main panel buttons out.
GameObject* findNamed(Scene& scene, std::string_view name) {
    for (GameObject* o : scene.allObjects())
        if (o->name() == name) return o;
    return nullptr;
}

// Boxes are given by full size and centre, so the plate ends at y -0.25 while its stem runs from
// -0.53 to -0.23: the 0.02 overlap keeps the two joined. The vertices are white because one mesh
// serves every species, each plate being tinted on its own renderer.
engine::MeshPtr plateMesh() {
    engine::MeshBuilder b(true);
    b.box({0.9f, 0.5f, 0.05f}, engine::place({0, 0, 0}), {1, 1, 1, 1});
    b.box({0.18f, 0.3f, 0.05f}, engine::place({0, -0.38f, 0}), {1, 1, 1, 1});
    return b.build("name plate");
}

// ---- 2. the hunting ground behind the menu ------------------------------------------------------------

constexpr float kGroundSize = 180;
// The stages are set apart by distance, not by layers: 400 above the ground and 300 from each
// other. The shop camera sees 30 far and the garage camera 60, so neither can catch the other
// stage or the ground. Keep the gaps larger than those clip planes when moving either one.
constexpr Vec3 kStageAt{0, 400, 0};    // the rifle stage, out of the ground's way
constexpr Vec3 kGarageAt{300, 400, 0}; // the garage's turntable
// The y here is only a placeholder, since placeAnimal replaces it with the height of the ground.
constexpr Vec3 kPaddock{-30, 0, 40};   // where the animals of the level selection stand

// Takes world x and z, and the result is used as a world height as it stands, which works because
// the terrain object sits at y 0.
float groundAt(engine::Terrain& t, float x, float z) { return t.sampleHeight({x, 0, z}); }

// Puts position and yaw on a root object and the animated model beneath it, so the root can also
// carry things that must not animate, such as the name plate. The y of `at` is ignored and taken
// from the terrain. `clip` must name one of the species' own clips, since it becomes the default
// of the Animation made from them.
GameObject& placeAnimal(Scene& scene, engine::Terrain& terrain, art::Species species, Vec3 at, float yaw, const char* clip,
                        Transform* parent = nullptr) {
    GameObject& root = scene.createObject(std::string(art::speciesName(species)), parent);
    at.y = groundAt(terrain, at.x, at.z);
    root.transform().setPosition(at);
    root.transform().setEulerAngles({0, yaw, 0});
    GameObject& model = art::buildAnimal(scene, species, &root.transform());
    std::vector<engine::ClipPtr> clips;
    for (auto& c : art::animalClips(species)) clips.push_back(c);
    model.addComponent<engine::Animation>(engine::AnimationDesc{.clips = std::move(clips), .defaultClip = clip});
    return root;
}

// The species each level's first animal shows, by level number (1..60); Deer where unknown.
std::vector<art::Species> levelSpecies() {
    // Indexed by level number itself, so slot 0 exists even though the camera loops below start at
    // 1. Filling with Deer first means that every failure further down can simply leave its slots
    // alone.
    std::vector<art::Species> out(kLevelCount, art::Species::Deer);
    // A catalogue that fails to load costs the menu only its variety: the list goes back as all
    // deer, with a warning. The garage is stricter and stops the build on a bad table.
    const auto catalogue = loadLevelCatalogue(dataFolder() / kCatalogueFile);
    if (!catalogue) {
        engine::logWarning("menu: {}; the level camera shows deer", catalogue.error);
        return out;
    }
    // Runs to the shorter of the two counts, so an environment without a layout entry is passed
    // over and keeps deer.
    for (int e = 0; e < catalogue.catalogue->environmentCount() && e < static_cast<int>(catalogue.layouts.size()); ++e) {
        const game::LevelCatalogue& c = *catalogue.catalogue;
        // The environment that holds the tutorial is read from level 0 instead of its first
        // numbered level, so that the range asked for covers the tutorial too.
        const auto layout = loadHuntLayout(dataFolder() / catalogue.layouts[size_t(e)], c.holdsTutorial(e) ? 0 : c.firstLevel(e),
                                           c.lastLevel(e));
        if (!layout) {
            engine::logWarning("menu: {}; the level camera shows deer there", layout.error);
            // One unreadable layout loses only its own environment's levels; the others are still
            // read.
            continue;
        }
        // Only the first animal listed decides the species, and the environment has a say too, as
        // speciesOf takes both. A level with no animals keeps deer, and a number outside the list
        // is dropped before it can index past the end.
        for (const LevelLayout& level : layout.layout->levels)
            if (!level.animals.empty() && level.number >= 0 && level.number < kLevelCount)
                out[size_t(level.number)] = speciesOf(level.animals.front().kind, e);
    }
    return out;
}

} // namespace

void buildMenuShowcase(Scene& scene, Transform* canvasRoot, game::GameMainMenu& menu, GameObject& menuCamera, GameObject& rifleStage) {
    // Sky and ground.
    GameObject& sky = scene.createObject("MenuEnvironment");
    sky.addComponent<engine::RenderSettings>(engine::RenderSettingsDesc{
        .fogColor = {0.70f, 0.77f, 0.82f, 1}, .fogStart = 60, .fogEnd = 240, .skyTop = {0.26f, 0.46f, 0.78f, 1},
        .skyHorizon = {0.72f, 0.80f, 0.88f, 1}, .ambient = {0.45f, 0.47f, 0.52f, 1}});
    const float half = kGroundSize / 2;
    // Clearings are given in the terrain's own coordinates, where (90, 90) is the middle of the
    // 180 wide ground and becomes the world origin once the terrain is moved. The deer at (4, 22)
    // is about 22 from it, well inside the 45 radius. The leftmost paddock animal at (-54, 40) is
    // about 67 away, outside it, which is why heights are sampled instead of taken as 0.
    const art::Clearing clearing{.centre = {half, half}, .radius = 45, .blend = 25, .height = 0};
    const art::GroundShape shape{.size = {kGroundSize, kGroundSize}, .resolution = 61, .seed = 11, .clearings = {clearing}};
    engine::Terrain& terrain = engine::createTerrain(
        scene, engine::TerrainDesc{.size = shape.size, .resolution = shape.resolution, .heights = art::groundHeights(art::Biome::Forest, shape)},
        "MenuGround");
    // Centres the ground on the world origin. This has to come before any groundAt call, because
    // those pass world positions.
    terrain.transform().setPosition({-half, 0, -half});
    terrain.gameObject().addComponent<art::GroundPaint>(art::Biome::Forest);
    // Uses the same terrain coordinates as the clearing. The 38 radius takes in the stand, the
    // pickup and the three grazing animals, the farthest of them about 27.5 from the middle.
    art::scatterPlants(terrain, {.biome = art::Biome::Forest, .seed = 11, .density = 0.6f,
                                 .keepClear = {{.centre = {half, half}, .radius = 38}}});

    // A stand with its hunter, the pickup parked below, game in the clearing.
    GameObject& stand = scene.createObject("MenuStand");
    stand.transform().setPosition({6, groundAt(terrain, 6, -4), -4});
    engine::MeshBuilder standMesh(true);
    // The platform is 0.15 thick around y 3, so its top is at 3.075 and the hunter's 3.08 sets him
    // just on it. The legs are 3 tall around 1.5 and reach from the ground to the platform. Change
    // one of these heights and the others must follow.
    standMesh.box({2.4f, 0.15f, 2.4f}, engine::place({0, 3, 0}), {0.45f, 0.3f, 0.18f, 1});
    for (float x : {-1.0f, 1.0f})
        for (float z : {-1.0f, 1.0f}) standMesh.box({0.15f, 3, 0.15f}, engine::place({x, 1.5f, z}), {0.35f, 0.22f, 0.12f, 1});
    stand.addComponent<engine::MeshRenderer>(
        engine::MeshRendererDesc{.mesh = standMesh.build("menu stand"), .material = art::material(art::Look::Solid)});
    GameObject& hunter = art::buildHunter(scene, 0, &stand.transform());
    hunter.transform().setLocalPosition({0, 3.08f, 0});
    hunter.transform().setLocalEulerAngles({0, 20, 0});
    GameObject& pickup = art::buildPickup(scene);
    pickup.transform().setPosition({-4, groundAt(terrain, -4, -8), -8});
    pickup.transform().setEulerAngles({0, 30, 0});
    placeAnimal(scene, terrain, art::Species::Deer, {4, 0, 22}, 200, "Eat");
    placeAnimal(scene, terrain, art::Species::Deer, {9, 0, 26}, 160, "Idle");
    placeAnimal(scene, terrain, art::Species::Bison, {-14, 0, 18}, 80, "Eat");

    // The menu camera glides between viewpoints of the ground.
    if (auto* camera = menuCamera.getComponent<engine::Camera>()) {
        camera->setClear(engine::CameraClear::Sky);
        camera->setClipPlanes(0.1f, 400);
        camera->setFieldOfView(50);
    }
    GameObject& viewpoints = scene.createObject("MenuViewpoints");
    struct View {
        Vec3 at, lookAt;
    };
    const View views[] = {{{-2, 4, -26}, {2, 2, 8}},   // over the pickup toward the clearing
                          {{20, 6, -12}, {6, 3, -4}},  // the stand and its hunter
                          {{-22, 3, 34}, {4, 1, 22}},  // low among the deer
                          {{0, 26, -40}, {0, 0, 10}}}; // high over the whole ground
    // The y values in the table are heights above the ground, not world heights: the ground is
    // added both to the viewpoint and to the point it looks at, so the framing survives a change
    // of terrain. The children are made in table order, and child 0 is where the camera starts.
    for (size_t n = 0; n < std::size(views); ++n) {
        GameObject& v = scene.createObject("Viewpoint" + std::to_string(n), &viewpoints.transform());
        Vec3 at = views[n].at;
        at.y += groundAt(terrain, at.x, at.z);
        v.transform().setPosition(at);
        v.transform().lookAt(views[n].lookAt + Vec3(0, groundAt(terrain, views[n].lookAt.x, views[n].lookAt.z), 0));
    }
    auto& glide = menuCamera.addComponent<game::CamLerp>();
    glide.parent = viewpoints;
    // Starts the camera 6 above and 10 behind the first viewpoint, already turned its way, so the
    // menu opens with a glide in. The offset is along world axes. The viewpoints must exist by
    // now, as child 0 is read here.
    menuCamera.transform().setPositionAndRotation(viewpoints.child(0)->position() + Vec3(0, 6, -10), viewpoints.child(0)->rotation());
    // The name must match the panel's spelling in the scene exactly. The glide itself does not
    // depend on the panel; only the two arrows do. Their operations are given as strings, so
    // renaming them in CamLerp means changing them here too.
    if (GameObject* main = findNamed(scene, "MainMenuPanle")) {
        Transform* m = &main->transform();
        menuButton(scene, m, garage::kViewPrevious, anchoredAt({0, 1}, {30, -30}, {80, 70}), "<", callOp(glide, "OnPrevious"),
                   palette::kButtonDark, 40);
        menuButton(scene, m, garage::kViewNext, anchoredAt({1, 1}, {-30, -30}, {80, 70}), ">", callOp(glide, "OnNext"),
                   palette::kButtonDark, 40);
    }

    // ---- 3. the rifle stage's orbit camera, while the shop is open -------------------------------
    rifleStage.transform().setPosition(kStageAt);
    GameObject& shopCamera = scene.createObject("ShopCamera");
    // Set relative to kStageAt, as is the point it looks at, so moving the stage moves the shot
    // with it.
    shopCamera.transform().setPosition(kStageAt + Vec3(0, 0.15f, -2.2f));
    shopCamera.transform().lookAt(kStageAt + Vec3(0, 0.1f, 0));
    auto& shopLens = shopCamera.addComponent<engine::Camera>(engine::CameraDesc{
        .fieldOfView = 55, .nearClip = 0.05f, .farClip = 30, .depth = 1, .clear = engine::CameraClear::SolidColor,
        .background = {0.07f, 0.1f, 0.08f, 1}});
    GameObject& stageLight = scene.createObject("StageLight", &rifleStage.transform());
    stageLight.transform().setEulerAngles({35, 20, 0});
    auto& orbit = shopCamera.addComponent<game::CamRotate>();
    // What CamRotate calls the vehicle root is the rifle stage here.
    orbit.vehicleRoot = rifleStage;
    orbit.Cameraa = shopLens;
    // Off until the shop panel shows, when ShowWithPanel brings it on. Without a GunSelectionPanel
    // nothing is hooked up and the camera just stays off.
    shopCamera.setActive(false);
    if (menu.GunSelectionPanel) menu.GunSelectionPanel->addComponent<game::ShowWithPanel>().objects = {shopCamera};

    // ---- 4. the level selection's camera on the paddock ---------------------------------------------
    GameObject& paddock = scene.createObject("Dinos");
    // Switched off before the animals are made beneath it, so the whole group is shown and hidden
    // through this one object.
    paddock.setActive(false);
    // The position in this list is the key for the rest of the section: spots gets one entry per
    // species in the same order, and the level views look both up with one index. The list needs
    // an entry for each of kSpeciesCount.
    const art::Species species[] = {art::Species::Deer, art::Species::Bison, art::Species::Raptor, art::Species::Triceratops,
                                    art::Species::Rex};
    std::vector<Vec3> spots;
    const auto plate = plateMesh();
    for (int s = 0; s < art::kSpeciesCount; ++s) {
        // Spaces the row 12 apart around the paddock's centre: s = 0, 2 and 4 give x -54, -30 and
        // -6. The yaw of 180 turns the animals toward -z, the side the level views look from.
        const Vec3 at = kPaddock + Vec3(-24.0f + 12.0f * s, 0, 0);
        GameObject& animal = placeAnimal(scene, terrain, species[s], at, 180, "Idle", &paddock.transform());
        const float height = art::animalSize(species[s]).height;
        // A name plate over each, turned to whoever looks.
        GameObject& tag = scene.createObject("NamePlate", &animal.transform());
        tag.transform().setLocalPosition({0, height + 1.2f, 0});
        const engine::Vec4 coat = art::coatColour(species[s]);
        auto& r = tag.addComponent<engine::MeshRenderer>(
            engine::MeshRendererDesc{.mesh = plate, .material = art::material(art::Look::Glow), .castShadows = false});
        r.material().setColor("_TintColor", {coat.r, coat.g, coat.b, 1});
        tag.addComponent<game::LookAtCamera>();
        // The aim point is 60 percent up the animal, so the camera centres on the body and not the
        // feet. It is read back from the placed object because only that has the sampled ground
        // height.
        spots.push_back(animal.transform().position() + Vec3(0, height * 0.6f, 0));
    }
    GameObject& levelCamera = scene.createObject("LevelCamera");
    levelCamera.addComponent<engine::Camera>(engine::CameraDesc{.fieldOfView = 45, .nearClip = 0.1f, .farClip = 300, .depth = 1});
    GameObject& levelViews = scene.createObject("LevelViewpoints");
    auto& rig = levelCamera.addComponent<game::CamLerpArray>();
    const std::vector<art::Species> bySpecies = levelSpecies();
    for (int level = 1; level < kLevelCount; ++level) {
        // Finds the species' place in the list, testing the bound before reading. If it is not
        // there, s ends at kSpeciesCount and the clamps below fall back to the last entry, the
        // Rex.
        int s = 0;
        while (s < art::kSpeciesCount && species[s] != bySpecies[size_t(level)]) ++s;
        const Vec3 target = spots[size_t(std::min(s, art::kSpeciesCount - 1))];
        // Each level looks from a slightly different side of its animal.
        const float side = glm::radians(-25.0f + 5.0f * static_cast<float>(level % 11));
        // The animal's length is added to the base distance of 6, so a long species is seen from
        // farther off and still fits the view.
        const float reach = 6 + art::animalSize(species[size_t(std::min(s, art::kSpeciesCount - 1))]).length;
        GameObject& v = scene.createObject("LevelView" + std::to_string(level), &levelViews.transform());
        // Circles the aim point on its -z side, 1.5 above it. Level 5 has an angle of 0 and looks
        // straight on from (0, 1.5, -reach); negative angles move the view toward -x.
        v.transform().setPosition(target + Vec3(std::sin(side) * reach, 1.5f, -std::cos(side) * reach));
        v.transform().lookAt(target);
        // The loop starts at level 1, so the view of level n sits at index n - 1. The level
        // buttons below pass that same n - 1, and the two must change together.
        rig.parent.push_back(v);
    }
    rig.Dinos = paddock;
    // The same kind of opening glide as the menu camera's, from 8 above and 12 behind. It reads
    // the first view, so the loop above must have made at least one.
    levelCamera.transform().setPositionAndRotation(rig.parent.front()->transform().position() + Vec3(0, 8, -12),
                                                  rig.parent.front()->transform().rotation());
    levelCamera.setActive(false);
    if (menu.LevelSelectionPanel) {
        // The animals come and go with the camera, so the paddock is not in the menu's own view.
        // The buttons below are found by path in groups of ten: level 10 is Levels0/Level10 and
        // level 11 is Levels1/Level11. A path or Button that is missing is skipped without a word,
        // and the camera call is added to a button's onClick.
        menu.LevelSelectionPanel->addComponent<game::ShowWithPanel>().objects = {levelCamera, paddock};
        // Choosing a level turns the camera to its animal.
        for (int level = 1; level < kLevelCount; ++level)
            if (Transform* t = menu.LevelSelectionPanel->transform().find(fmt::format("Levels{}/Level{}", (level - 1) / 10, level)))
                if (auto* b = t->gameObject().getComponent<engine::Button>()) b->onClick.add(callOp(rig, "GetCount", level - 1));
    }
    (void)canvasRoot;
}

// ---- 5. the garage ------------------------------------------------------------------------------------

void buildGarage(Scene& scene, Transform* canvasRoot, game::GameMainMenu& menu) {
    auto loaded = loadDrivingTable(dataFolder() / "driving.toml");
    if (!loaded) throw std::runtime_error(loaded.error);
    // The order of this list is the vehicle's number everywhere below: the models, the prices, the
    // purchase boxes, the displays, each Car's carNo and the number handed to PurchaseCar and
    // SelectCar. Sorting or filtering must happen here, before any of them is filled.
    const std::vector<VehicleEntry> vehicles = loaded.table->vehicles;

    // The turning stage with every vehicle, one shown at a time.
    GameObject& stage = scene.createObject("GarageStage");
    stage.transform().setPosition(kGarageAt);
    engine::MeshBuilder floor(true);
    floor.cylinder(5, 5, 0.2f, 32, engine::place({0, -0.1f, 0}), {0.3f, 0.32f, 0.3f, 1});
    stage.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = floor.build("garage floor"), .material = art::material(art::Look::Solid)});
    GameObject& light = scene.createObject("GarageLight", &stage.transform());
    light.transform().setEulerAngles({40, -30, 0});
    std::vector<Ref<GameObject>> models;
    for (size_t n = 0; n < vehicles.size(); ++n) {
        // Every vehicle is the same pickup in its own paint, all standing in one place on the
        // stage. Only number 0 is active, which has to agree with the first group shown and with
        // `current` below.
        GameObject& v = art::buildPickup(scene, &stage.transform(), engine::Vec4(vehicles[n].paint, 1));
        v.setName("GarageVehicle" + std::to_string(n));
        v.setActive(n == 0);
        models.emplace_back(v);
    }
    GameObject& camera = scene.createObject("GarageCamera");
    // The same place and aim as the first entry of viewAt, so the garage opens on a view the
    // camera has already reached.
    camera.transform().setPosition(kGarageAt + Vec3(0, 2.6f, -8.5f));
    camera.transform().lookAt(kGarageAt + Vec3(0, 0.9f, 0));
    camera.addComponent<engine::Camera>(engine::CameraDesc{.fieldOfView = 45, .nearClip = 0.1f, .farClip = 60, .depth = 2,
                                                            .clear = engine::CameraClear::SolidColor, .background = {0.09f, 0.11f, 0.1f, 1}});
    // The showcase turns on its own centre, 20 degrees a second.
    auto& turn = stage.addComponent<game::cameraRotate>();
    turn.roteAround = stage;
    turn.angle = 20;
    // The camera glides between three views of it; VIEW steps through them in turn.
    GameObject& views = scene.createObject("GarageViews");
    const Vec3 viewAt[] = {{0, 2.6f, -8.5f}, {6.5f, 1.4f, -4.5f}, {0, 7.5f, -4}};
    for (int n = 0; n < 3; ++n) {
        GameObject& v = scene.createObject("GarageView" + std::to_string(n), &views.transform());
        v.transform().setPosition(kGarageAt + viewAt[n]);
        v.transform().lookAt(kGarageAt + Vec3(0, 0.9f, 0));
    }
    auto& glide = camera.addComponent<game::CamLerp1>();
    glide.parent = views;
    glide.time2reach = 2;
    camera.setActive(false);

    // The screen.
    GameObject& panelObject = widget(scene, canvasRoot, garage::kPanel, fillParent());
    Transform* p = &panelObject.transform();
    auto& shop = panelObject.addComponent<game::CarShop>();
    for (const VehicleEntry& v : vehicles) shop.Prices.push_back(v.price);
    GameObject& nomoney = label(scene, p, "Nomoney", anchoredAt({0.5f, 0.5f}, {0, 170}, {800, 50}), "You don't have enought coins", 34,
                                palette::kWarning)
                              .gameObject();
    nomoney.setActive(false);
    shop.Nomoney = nomoney;

    std::vector<Ref<GameObject>> boxes;
    // The boxes hang on the panel and not in their vehicle's group, so hiding a group does not
    // hide its box. All start hidden, and the displays below are handed them.
    for (size_t n = 0; n < vehicles.size(); ++n) {
        GameObject& box = widget(scene, p, "PurchaseBox" + std::to_string(n), anchoredAt({0.5f, 1}, {0, -110}, {300, 80}));
        menuButton(scene, &box.transform(), "Buy", fillParent(), fmt::format("BUY {}", vehicles[n].price),
                   callOp(shop, "PurchaseCar", static_cast<int>(n)));
        box.setActive(false);
        boxes.emplace_back(box);
    }
    struct Display {
        Ref<game::Car> car;
        Ref<GameObject> group;
    };
    auto displays = std::make_shared<std::vector<Display>>();
    for (size_t n = 0; n < vehicles.size(); ++n) {
        const VehicleEntry& v = vehicles[n];
        GameObject& group = widget(scene, p, "Vehicle" + std::to_string(n), fillParent());
        group.setActive(n == 0);
        label(scene, &group.transform(), "Name", anchoredAt({0.5f, 0}, {0, 110}, {700, 60}), v.name, 44, palette::kGold);
        // The top speed is worked out, not stored: it is the speed at which drag times speed
        // squared equals the torque. A torque of 900 with a drag of 0.09 gives the root of 10000,
        // shown as 100. The drag has to be above zero.
        label(scene, &group.transform(), "Stats", anchoredAt({1, 0}, {-30, 110}, {340, 90}),
              fmt::format("Top speed {:.0f} km/h\nTorque {:.0f}", std::sqrt(v.maxTorque / v.drag), v.maxTorque), 26, palette::kText,
              engine::TextAlign::Left);
        // Selects the vehicle first, then closes the garage, which also lets its camera go, and
        // opens the level selection last. The handler holds Refs and tests each one before use.
        GameObject& play = menuButton(scene, &group.transform(), "Play", anchoredAt({1, 1}, {-40, -30}, {280, 80}), "PLAY",
                                      [shopRef = Ref<game::CarShop>(shop), menuRef = Ref<game::GameMainMenu>(menu),
                                       panelRef = Ref<GameObject>(panelObject), n] {
                                          if (auto* s = shopRef.get()) s->SelectCar(static_cast<int>(n));
                                          if (auto* g = panelRef.get()) g->setActive(false);
                                          if (auto* m = menuRef.get()) m->showLevelSelectionPanel();
                                      })
                               .gameObject();
        // The Car sits on a holder directly under the panel, outside the group that stepping
        // hides. Each one gets the full list of boxes and its own number to tell which is its own.
        GameObject& holder = scene.createObject("Display" + std::to_string(n), p);
        auto& display = holder.addComponent<game::Car>();
        display.carNo = static_cast<int>(n);
        display.play = play;
        display.PurchaseBox = boxes;
        displays->push_back({display, group});
    }
    // Stepping through the vehicles: the display of the one shown keeps the shared boxes in step.
    auto current = std::make_shared<int>(0);
    auto step = [displays, current, models](int delta) {
        const int count = static_cast<int>(displays->size());
        // Stops at the ends and does not wrap. With three vehicles, stepping right from number 2
        // gives 3, is clamped back to 2 and returns, so the vehicle on show is not hidden and
        // shown again.
        const int next = std::clamp(*current + delta, 0, count - 1);
        if (next == *current) return;
        // The old display is switched off while `current` still names it, and before the next is
        // switched on. They share the boxes, so keep this order.
        if (auto* c = (*displays)[size_t(*current)].car.get()) c->DisAble();
        game::hide((*displays)[size_t(*current)].group);
        game::hide(models[size_t(*current)]);
        *current = next;
        if (auto* c = (*displays)[size_t(next)].car.get()) c->EnAble();
        game::show((*displays)[size_t(next)].group);
        game::show(models[size_t(next)]);
    };
    menuButton(scene, p, "Left", anchoredAt({0.5f, 0.5f}, {-420, 0}, {90, 90}), "<", [step] { step(-1); }, palette::kButtonDark, 48);
    menuButton(scene, p, "Right", anchoredAt({0.5f, 0.5f}, {420, 0}, {90, 90}), ">", [step] { step(1); }, palette::kButtonDark, 48);
    // The same operation name as on the level camera's rig, but this one belongs to CamLerp1 and
    // takes no number.
    menuButton(scene, p, "View", anchoredAt({0, 0}, {30, 100}, {160, 60}), "VIEW", callOp(glide, "GetCount"), palette::kButtonDark, 26);
    menuButton(scene, p, "Back", anchoredAt({0, 1}, {40, -30}, {240, 80}), "BACK",
               [menuRef = Ref<game::GameMainMenu>(menu), panelRef = Ref<GameObject>(panelObject)] {
                   if (auto* g = panelRef.get()) g->setActive(false);
                   if (auto* m = menuRef.get()) m->showMainMenuPanle();
               },
               palette::kButtonDark);
    // Ties the garage camera to the panel, so no handler has to switch it: PLAY and BACK only hide
    // the panel, and GARAGE only shows it.
    panelObject.addComponent<game::ShowWithPanel>().objects = {camera};
    panelObject.setActive(false);

    // GARAGE and HUNTER on the main panel.
    if (GameObject* main = findNamed(scene, "MainMenuPanle")) {
        Transform* m = &main->transform();
        // Clears the main panel and its back button and sets the header before the garage shows.
        // The garage has a BACK of its own that brings the main panel back.
        menuButton(scene, m, garage::kOpenButton, anchoredAt({0.5f, 0.5f}, {-330, 250}, {220, 70}), "GARAGE",
                   [menuRef = Ref<game::GameMainMenu>(menu), panelRef = Ref<GameObject>(panelObject)] {
                       if (auto* g = menuRef.get()) {
                           g->HideMainMenuPanle();
                           game::hide(g->MainMenuBackBtn);
                           if (g->HeaderName) g->HeaderName->setText("GARAGE");
                       }
                       game::show(panelRef);
                   },
                   palette::kButtonDark, 30);
        menuButton(scene, m, garage::kHunterButton, anchoredAt({0.5f, 0.5f}, {330, 250}, {220, 70}), "HUNTER",
                   [&scene] { scene.engine().loadScene("main-styled"); }, palette::kButtonDark, 30);
    }
}

} // namespace content
