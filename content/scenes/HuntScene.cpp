// The hunt scenes.
//
//   1. environments and data
//   2. terrain, sky, sun, scenery
//   3. the player rig: cameras, rifles, the bullet camera
//   4. the controllers and the widgets
//   5. animals by kind, level groups, routes and escape zones
//   6. what the level set-up needs of each level (limits, objective, overview camera)
//   7. the build steps and the prefabs
#include "content/scenes/HuntScene.h"

#include <cmath>
#include <stdexcept>

#include "content/scenes/AdPlacements.h"
#include "content/scenes/HuntAnimalClips.h"
#include "content/HuntLayout.h"
#include "content/LevelTable.h"
#include "content/scenes/HuntHud.h"
#include "content/scenes/HuntNavigation.h"
#include "content/scenes/HuntSpawners.h"
#include "content/scenes/HuntStory.h"
#include "content/scenes/HuntUi.h"
#include "content/scenes/HuntVehicle.h"
#include "content/scenes/HuntBlood.h"
#include "content/scenes/HuntWeather.h"
#include "content/scenes/Models.h"
#include "content/art/Gear.h"
#include "content/art/Ground.h"
#include "content/art/Plants.h"
#include "content/scenes/Sounds.h"
#include "engine/anim/Anim.h"
#include "engine/anim/ProceduralClips.h"
#include "engine/audio/Audio.h"
#include "engine/markers/Markers.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"
#include "game/animals/DeerDeathAndAnimHandler.h"
#include "game/animals/Patrol.h"
#include "game/animals/Patrol1.h"
#include "game/animals/collRex.h"
#include "game/animals/deathCall.h"
#include "game/hunt/HuntHud.h"
#include "game/hunt/HuntLevelSetup.h"
#include "game/hunt/LevelsOnOffMAnager.h"
#include "game/hunt/PlayScreenController.h"
#include "game/hunt/gameHandler.h"
#include "game/menus/PlayerSettingsMenu.h"
#include "game/menus/SoundHelper.h"
#include "game/menus/SoundManager.h"
#include "game/shooting/CreateBullet.h"
#include "game/shooting/DesktopControls.h"
#include "game/shooting/PlayerLook.h"
#include "game/shooting/PlayerLookLimit.h"
#include "game/shooting/PlayerShooting.h"
#include "game/shooting/ReloadHooks.h"
#include "game/state/GameManager.h"
#include "game/state/LevelCatalogue.h"
#include "game/util/Scene.h"
#include "game/util/destroyAfter.h"

namespace content {

using engine::GameObject;
using engine::Quat;
using engine::Ref;
using engine::Scene;
using engine::Transform;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// ---- 1. environments and data ------------------------------------------------------------------

Environment huntEnvironment(int index, std::string layoutFile) {
    // Gathers what loadData needs to pick one hunting ground's levels out of its layout file.
    // Where the catalogue says the ground holds the tutorial, the range starts at kTutorialLevel
    // instead of the ground's own first level, so the tutorial's layout is loaded along with the
    // others.
    const game::LevelCatalogue& catalogue = game::LevelCatalogue::current();
    return {.sceneName = catalogue.sceneOfEnvironment(index), .layoutFile = std::move(layoutFile),
            .firstLevel = catalogue.holdsTutorial(index) ? game::LevelCatalogue::kTutorialLevel : catalogue.firstLevel(index),
            .lastLevel = catalogue.lastLevel(index), .index = index};
}

int ignoreRaycastLayer() {
    // The static is filled on the first call and kept, so the layer is looked up by name once. The
    // player and the animals' body boxes go on this layer, which keeps them out of the way of the
    // rifle's rays.
    static const int layer = engine::layerFromName("Ignore Raycast");
    WS_ASSERT(layer >= 0 && "the engine names the \"Ignore Raycast\" layer");
    return layer;
}

int firstPersonLayer() {
    // Names the layer on first use and does nothing on later calls, so any caller may come first.
    // Two places must agree on it: the rifle models are put on it in buildPlayer, and the
    // ZoomCam's culling mask leaves its bit out.
    constexpr int kLayer = 9;
    if (engine::layerName(kLayer) != "FirstPerson") engine::setLayerName(kLayer, "FirstPerson");
    return kLayer;
}

int possibleTargetLayer() {
    // Holds the hit zones that ride on an animal's parts, and not the animal's body box, which
    // stays on the "Ignore Raycast" layer. It is named on demand in the same way as the
    // first-person layer.
    constexpr int kLayer = 8;
    if (engine::layerName(kLayer) != "PossibleTarget") engine::setLayerName(kLayer, "PossibleTarget");
    return kLayer;
}

namespace {

constexpr float kTerrainSize = 520;
// The ground is centred on the world's origin, so it runs from -260 to 260 on both axes.
// Subtracting this value turns a world position into one measured from the terrain's corner: world
// 0 becomes 260.
constexpr float kTerrainOrigin = -kTerrainSize / 2;
static_assert(kTerrainSize / 2 == content::kHuntGroundHalfSize, "layouts are checked against this ground");
// 131 samples a side enclose 130 cells, and 520 / 130 gives cells of exactly 4 m.
constexpr int kTerrainResolution = 131;
constexpr float kStandHeight = 3.0f; // the hunter's stand above the ground

// lookOf fills this by position, not by name, so the order of the fields is part of the contract:
// swapping two colours here would compile and quietly change the three grounds. The last value,
// hills, is the amplitude given to groundHeight.
struct Look {
    engine::Color fog, skyTop, skyHorizon, ground, ambient;
    float hills;
};

// Index 1 is snow, 2 is desert, and any other value falls back to forest. buildWorld picks the
// plants' biome with the same mapping, so a new ground has to be added in both places or its
// colours and its plants will disagree.
Look lookOf(int environment) {
    switch (environment) {
    case 1: // snow
        return {{0.82f, 0.86f, 0.9f, 1}, {0.45f, 0.6f, 0.8f, 1}, {0.85f, 0.88f, 0.92f, 1}, {0.92f, 0.94f, 0.97f, 1},
                {0.55f, 0.58f, 0.65f, 1}, 10};
    case 2: // desert
        return {{0.9f, 0.82f, 0.66f, 1}, {0.35f, 0.55f, 0.85f, 1}, {0.95f, 0.85f, 0.65f, 1}, {0.86f, 0.7f, 0.45f, 1},
                {0.6f, 0.55f, 0.48f, 1}, 7};
    default: // forest
        return {{0.62f, 0.72f, 0.66f, 1}, {0.25f, 0.45f, 0.75f, 1}, {0.7f, 0.8f, 0.78f, 1}, {0.3f, 0.48f, 0.2f, 1},
                {0.42f, 0.46f, 0.42f, 1}, 8};
    }
}

// Sums three waves whose weights, 0.6, 0.3 and 0.1, add up to 1, so the height stays between
// -hills and +hills. At the origin both sines are 0 and the last cosine is 1, which leaves 0.1 *
// hills: 0.8 m in the forest. There is no randomness in it, so the same place gives the same
// height on each call.
float groundHeight(float x, float z, float hills) {
    return hills * (0.6f * std::sin(x / 61.0f) * std::cos(z / 73.0f) + 0.3f * std::sin((x + z) / 37.0f) +
                    0.1f * std::cos((x - 2 * z) / 19.0f));
}

// Carries results from one build step to the next. The steps share one instance, and each fills
// fields that later steps read, so a field is valid only after its step has run. The functions
// that add a single animal to a finished scene make a short-lived one with just the environment
// index, look and terrain set, which is all that buildAnimal reads.
struct BuildState {
    Environment environment;
    Look look;
    LevelTable table;
    HuntLayout layout;
    Ref<engine::Terrain> terrain;
    Ref<GameObject> playerRoot, player, playerPos, rifles, mainCamera, overview;
    // One slot per level number, so spawns[n] belongs to level n. Levels absent from this ground's
    // layout keep an empty reference, and routeGroups follows the same rule.
    std::vector<Ref<GameObject>> spawns;
    Ref<game::gameHandler> controller;
    Ref<game::PlayScreenController> playScreen;
    Ref<game::LevelsOnOffMAnager> levels;
    HuntUi ui;
    std::vector<Ref<GameObject>> rifleRigs;
    std::vector<Ref<GameObject>> routeGroups;
    std::vector<Ref<GameObject>> killCameras;
};

// The y of the flat position is the world's z. The terrain is asked first because it is made from
// samples 4 m apart, and between those its surface departs a little from the smooth formula. The
// formula serves only when there is no terrain to ask.
float heightAt(const BuildState& s, Vec2 xz) {
    if (engine::Terrain* t = s.terrain.get()) return t->sampleHeight({xz.x, 0, xz.y});
    return groundHeight(xz.x, xz.y, s.look.hills);
}

// Both files are read and checked before either result is stored, so a failure in one leaves the
// state's table and layout as they were. The exception carries the loader's own error text. The
// level range from the environment goes to the layout loader along with the file.
void loadData(BuildState& s) {
    const auto folder = dataFolder();
    auto table = loadLevelTable(folder / "levels.toml");
    if (!table) throw std::runtime_error(table.error);
    auto layout = loadHuntLayout(folder / s.environment.layoutFile, s.environment.firstLevel, s.environment.lastLevel);
    if (!layout) throw std::runtime_error(layout.error);
    s.table = std::move(*table.table);
    s.layout = std::move(*layout.layout);
}

// ---- 2. terrain, sky, sun, scenery -------------------------------------------------------------

void buildWorld(Scene& scene, BuildState& s) {
    GameObject& sky = scene.createObject("Environment");
    // The fog is complete at 420 m, short of the 600 m far plane of the player's camera. The
    // ground measures about 735 m from corner to corner, so without the fog its far parts could be
    // seen cut off at that plane.
    sky.addComponent<engine::RenderSettings>(engine::RenderSettingsDesc{
        .fogColor = s.look.fog, .fogStart = 90, .fogEnd = 420, .skyTop = s.look.skyTop, .skyHorizon = s.look.skyHorizon,
        .skyGround = s.look.ground, .ambient = s.look.ambient});
    GameObject& sun = scene.createObject("Sun");
    sun.transform().setEulerAngles({50, 30, 0});
    sun.addComponent<engine::Light>(engine::LightDesc{.intensity = 1.1f});

    // The samples are stored row by row along x, with z choosing the row. Sample x = 65, z = 65
    // sits at index 65 * 131 + 65 = 8580 and stands for world position (0, 0), since -260 + 65 * 4
    // = 0.
    std::vector<float> heights(static_cast<size_t>(kTerrainResolution * kTerrainResolution));
    // Divides by the number of gaps, not of samples, so that the last sample lands exactly on the
    // far edge at +260.
    const float step = kTerrainSize / (kTerrainResolution - 1);
    for (int z = 0; z < kTerrainResolution; ++z)
        for (int x = 0; x < kTerrainResolution; ++x)
            heights[static_cast<size_t>(z * kTerrainResolution + x)] =
                groundHeight(kTerrainOrigin + x * step, kTerrainOrigin + z * step, s.look.hills);
    engine::Terrain& terrain =
        engine::createTerrain(scene, engine::TerrainDesc{.size = {kTerrainSize, kTerrainSize}, .resolution = kTerrainResolution,
                                                         .heights = heights});
    // The samples were computed from the corner at kTerrainOrigin, so the terrain object has to
    // stand at that corner. Anywhere else, the surface would no longer match the heights that
    // groundHeight gives for the same world position.
    terrain.transform().setPosition({kTerrainOrigin, 0, kTerrainOrigin});
    s.terrain = terrain;
    const art::Biome biome = s.environment.index == 1 ? art::Biome::Snow : s.environment.index == 2 ? art::Biome::Desert : art::Biome::Forest;
    terrain.gameObject().addComponent<art::GroundPaint>(biome);

    // Plants everywhere but along the lines of fire, so what the hunter sees is what the rifle
    // hits: clearings strung along every line from a stand to its animals and their routes.
    art::ScatterDesc scatter{.biome = biome, .seed = 1234u + static_cast<uint32_t>(s.environment.index)};
    // Takes two world positions and adds overlapping circles along the line between them. The
    // circles are stored relative to the terrain's corner, which is why the origin is subtracted
    // from each centre.
    auto keepClear = [&](Vec2 a, Vec2 b) {
        // A clearing every 10 m, counted in whole steps: a float stepped by 10 stops growing far out.
        const float length = glm::length(b - a);
        // The added 1 keeps the count above zero when both points coincide, so the division below
        // is always defined. A line of 95 m gives 9 + 1 = 10 steps of 9.5 m, well inside the 12 m
        // radius, so the circles overlap. The clamp at 1040 m limits a line to 105 steps, even if
        // a layout places a point far outside the ground.
        const int steps = static_cast<int>(std::min(length, 2 * kTerrainSize) / 10) + 1;
        // Running up to and including steps puts a circle on both ends, so the stand and the
        // animal's own spot are clear as well as the way between them.
        for (int i = 0; i <= steps; ++i) {
            const Vec2 p = a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps));
            scatter.keepClear.push_back({.centre = p - Vec2(kTerrainOrigin), .radius = 12, .blend = 0});
        }
    };
    // Animal spots, route points and the escape zone are written relative to their level and go
    // through toWorld, while the spawn is already a world position. The lines fan out from the
    // stand to each of these points. All the circles must be collected before scatterPlants runs,
    // because that call takes the finished description.
    for (const LevelLayout& level : s.layout.levels) {
        const Vec2 stand{level.spawn.x, level.spawn.y};
        scatter.dressAround.push_back({.centre = stand - Vec2(kTerrainOrigin), .radius = 40});
        for (const AnimalSpot& a : level.animals) {
            keepClear(stand, level.toWorld(a.at));
            for (Vec2 p : a.route) keepClear(stand, level.toWorld(p));
        }
        if (level.escape) keepClear(stand, level.toWorld({level.escape->x, level.escape->y}));
    }
    art::scatterPlants(terrain, scatter);
}

// ---- 3. the player rig -------------------------------------------------------------------------

void buildPlayer(Scene& scene, BuildState& s) {
    // Needs the terrain from buildWorld, since spawns and stands are set by the ground's height.
    // What it stores in the state (player, rifles, cameras, spawn points) is wired to the game's
    // controllers by buildControllers, so it has to run before that step.
    GameObject& root = scene.createObject("PlayerRoot");
    s.playerRoot = root;
    // The slots are indexed directly by level number below, so a layout's level numbers must be
    // below kLevelCount.
    s.spawns.assign(kLevelCount, {});
    // One mesh serves all the stands. Its origin is the middle of the deck, and the four legs are
    // centred half of kStandHeight below it, so they reach 3 m down. A platform placed
    // kStandHeight above the ground therefore has its feet on the ground at its centre.
    engine::MeshBuilder standMesh(true);
    standMesh.box({2.4f, 0.15f, 2.4f}, engine::place({0, 0, 0}), Vec4(0.45f, 0.3f, 0.18f, 1));
    for (float x : {-1.0f, 1.0f})
        for (float z : {-1.0f, 1.0f})
            standMesh.box({0.15f, kStandHeight, 0.15f}, engine::place({x, -kStandHeight * 0.5f, z}), Vec4(0.35f, 0.22f, 0.12f, 1));
    const auto stand = standMesh.build("stand");
    for (const LevelLayout& level : s.layout.levels) {
        const Vec2 xz{level.spawn.x, level.spawn.y};
        GameObject& spawn = scene.createObject("Spawn" + std::to_string(level.number), &root.transform());
        // The spawn is at eye height, not at the feet: 3 m of stand plus 1.6 m, so 4.6 m above the
        // ground. Where the ground is at 0.8 m, the eye is at 5.4 m. The player's capsule is
        // placed to suit, hanging below its object's origin.
        spawn.transform().setLocalPosition({xz.x, heightAt(s, xz) + kStandHeight + 1.6f, xz.y});
        // The third value of a level's spawn is a heading in degrees, not a height. buildAnimal
        // uses the same value to turn the animals relative to the stand.
        spawn.transform().setLocalEulerAngles({0, level.spawn.z, 0});
        s.spawns[static_cast<size_t>(level.number)] = spawn;
        // The name and the missing parent both matter: buildLevels finds the stand by this exact
        // name among the objects without a parent and moves it under its level's routes.
        GameObject& platform = scene.createObject("Stand" + std::to_string(level.number));
        platform.transform().setPosition({xz.x, heightAt(s, xz) + kStandHeight, xz.y});
        platform.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = stand, .material = litMaterial("stand", {1, 1, 1, 1})});
    }

    GameObject& player = scene.createObject("Player", &root.transform());
    player.setTag("Player");
    player.setLayer(ignoreRaycastLayer()); // the rifle's rays start inside the hunter
    player.setActive(false);
    s.player = player;
    // The object's origin is the eye, so the capsule is shifted down by 0.8 m. With a height of
    // 1.8 m it runs from 0.1 m above the eye to 1.7 m below it.
    player.addComponent<engine::CapsuleCollider>(engine::CapsuleColliderDesc{.center = {0, -0.8f, 0}, .radius = 0.4f, .height = 1.8f});
    player.addComponent<engine::Rigidbody>(engine::RigidbodyDesc{.isKinematic = true, .useGravity = false});
    // The hunter falls when the predator reaches the stand.
    auto playerController = engine::AnimatorController::create("player");
    playerController->addTrigger("Die");
    playerController->addState({.name = "Alive"});
    // The fall is shown by rolling the view: rollPart names the child camera created below as
    // "MainCamera", so that name has to stay the same in both places. The fold and neck angles are
    // zero because this body has no legs or neck to move.
    playerController->addState({.name = "Die", .clip = engine::makeDeathClip(engine::DeathClipDesc{
                                                   .name = "PlayerDie", .parts = {.body = "", .neck = "", .head = "", .legFL = "", .legFR = "", .legBL = "", .legBR = ""},
                                                   .rollPart = "MainCamera", .rollDegrees = 70, .sink = 1.2f, .legFoldDegrees = 0, .neckDropDegrees = 0})});
    playerController->setDefaultState("Alive");
    playerController->addTransition({.from = std::string(engine::AnimatorController::kAnyState), .to = "Die",
                                     .conditions = {{.parameter = "Die"}}, .duration = 0.1f});
    player.addComponent<engine::Animator>(engine::AnimatorDesc{.controller = playerController});

    GameObject& camera = scene.createObject("MainCamera", &player.transform());
    camera.setTag("MainCamera");
    // The near plane is as close as 0.05 m because the rifle is held about 0.3 m from the eye and
    // would otherwise be cut open. The cameras stack by depth, higher ones covering lower ones:
    // overview -1, this one 0, scope 1, bullet 2, kill camera 3.
    camera.addComponent<engine::Camera>(engine::CameraDesc{.fieldOfView = 60, .nearClip = 0.05f, .farClip = 600, .depth = 0});
    camera.addComponent<engine::AudioListener>();
    s.mainCamera = camera;

    GameObject& rifles = scene.createObject("Rifles", &player.transform());
    s.rifles = rifles;
    // All ten rifles are built up front and switched off. The index ties together the model, the
    // names of its fire and reload clips and its place in rifleRigs, so rifleRigs[i] is rifle i
    // and the order must not change.
    for (int i = 0; i < 10; ++i) {
        GameObject& rig = scene.createObject("Rifle" + std::to_string(i), &rifles.transform());
        rig.setActive(false);
        GameObject& model = art::buildRifle(scene, i, &rig.transform());
        model.transform().setLocalPosition({0.16f, -0.17f, 0.32f});
        // The hunter's own rifle: the scope's view never draws it.
        for (engine::MeshRenderer* r : model.getComponentsInChildren<engine::MeshRenderer>(true))
            r->gameObject().setLayer(firstPersonLayer());
        // The animation sits on the rig, one level above the model, so the part paths in the clips
        // begin with "Model/". Moving this component onto the model itself would leave those paths
        // pointing at nothing.
        auto& anim = rig.addComponent<engine::Animation>();
        anim.addClip(engine::makeRifleFireClip({.name = game::PlayerShooting::fireClip(i), .body = "Model/Body", .bolt = "Model/Body/Bolt"}));
        auto reload = engine::makeRifleReloadClip({.name = game::PlayerShooting::reloadClip(i), .body = "Model/Body",
                                                   .magazine = "Model/Body/Magazine", .bolt = "Model/Body/Bolt"});
        // The reload tells the play screen when it starts and ends, so the scope comes back.
        reload->event(0, "ReloadStarted");
        // Placed at the clip's own length, so the end signal moves along if the reload is made
        // longer or shorter.
        reload->event(reload->length(), "ReloadFinished");
        anim.addClip(reload);
        rig.addComponent<game::ReloadHooks>();
        // The rigs are switched on and off as rifles change, and becoming active must not by
        // itself start a shot or a reload.
        anim.setPlayAutomatically(false);

        // The barrel looks down the scope's line of sight: from the eye, straight ahead.
        GameObject& barrel = scene.createObject("Barrel", &rig.transform());
        barrel.setTag("WeaponBarrel");
        // There is no sideways or downward offset here, unlike the model, which is held to the
        // right of and below the eye. Shots therefore follow the centre of the view and not the
        // visible barrel.
        barrel.transform().setLocalPosition({0, 0, 0.3f});
        auto& shooting = barrel.addComponent<game::PlayerShooting>();
        // These are prefab names, not objects. They must match the names given in
        // registerHuntPrefabs letter for letter.
        shooting.Bullet = "BulletIcon";
        shooting.Blood = "Blood";

        engine::Transform* muzzle = model.transform().find("Body/Muzzle");
        // The bullet camera shows the bullet leaving this point.
        if (muzzle) muzzle->gameObject().setTag("WeaponMuzzle");
        GameObject& flash = scene.createObject("MuzzleFlash", muzzle);
        engine::MeshBuilder flashMesh;
        // The cone is built upright, so it is turned by 90 degrees to lie along the barrel and
        // moved a little forward of the muzzle.
        flashMesh.cone(0.05f, 0.25f, 6, engine::place({0, 0, 0.12f}, {90, 0, 0}), Vec4(1, 0.85f, 0.4f, 1));
        flash.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{
            .mesh = flashMesh.build("muzzle flash"),
            .material = std::make_shared<engine::Material>(engine::MaterialDesc{.name = "flash", .shader = engine::ShaderKind::Additive, .color = {1, 0.8f, 0.4f, 1}}),
            .castShadows = false});
        flash.setActive(false);
        shooting.MuzleFlash = flash;
        s.rifleRigs.push_back(rig);
    }

    // A child of the player and not of a rifle, so one scope camera serves all ten rifles and
    // turns with the hunter. Since it leaves out the first-person layer, it has no need of the hip
    // camera's very close near plane.
    GameObject& zoomCam = scene.createObject("ZoomCam", &player.transform());
    zoomCam.setTag("ZoomCam");
    // Off until the scope goes up: on, it covers the hip view (and its rifle) from the first frame.
    zoomCam.addComponent<engine::Camera>(engine::CameraDesc{.fieldOfView = 60, .nearClip = 0.3f, .farClip = 800, .depth = 1,
                                                            .cullingMask = engine::kAllLayers & ~(1u << firstPersonLayer())})
        .setEnabled(false);

    GameObject& pos = scene.createObject("PlayerPos", &root.transform());
    pos.setTag("PlayerPos");
    pos.addComponent<game::PlayerLookLimit>();
    pos.setActive(false);
    s.playerPos = pos;

    // Shows the hunting ground behind the objective panel, before the hunter takes the rifle.
    GameObject& overview = scene.createObject("OverviewCamera");
    // With depth -1 it lies beneath the player's cameras, so its picture is covered as soon as the
    // player object, with the main camera in it, becomes active.
    overview.addComponent<engine::Camera>(engine::CameraDesc{.fieldOfView = 55, .farClip = 600, .depth = -1});
    s.overview = overview;

    GameObject& bulletCam = scene.createObject("BulletCam");
    bulletCam.setTag("BulletCam");
    // The near plane is only 1 cm away because the view goes right up to a bullet. Depth 2 puts it
    // above the hip and scope views, and still below an animal's kill camera.
    bulletCam.addComponent<engine::Camera>(engine::CameraDesc{.fieldOfView = 40, .nearClip = 0.01f, .farClip = 600, .depth = 2});
}

// ---- 4. controllers and widgets ----------------------------------------------------------------

void buildControllers(Scene& scene, BuildState& s);

// ---- 5. animals ----------------------------------------------------------------------------------

std::shared_ptr<engine::AnimatorController> makeAnimalController(AnimalKind kind, art::Species species, const std::string& prefix) {
    // Each living state has a trigger of the same name, and the transitions below depend on that:
    // one string serves as both target state and condition. A state added to one list must be
    // added to the others too.
    auto c = engine::AnimatorController::create(std::string(animalKindName(kind)));
    for (const char* t : {"Idle", "Walk", "Run", "Dead", "Attack"}) c->addTrigger(t);
    for (const char* state : {"Idle", "Walk", "Run", "Attack"}) c->addState({.name = state, .clip = sharedAnimalClip(species, state, prefix)});
    // The state and its trigger are called "Dead", while the clip it plays is asked for as
    // "Death".
    c->addState({.name = "Dead", .clip = sharedAnimalClip(species, "Death", prefix)});
    // Herd animals start out walking, since they are on their route from the beginning. The other
    // kinds start at rest until a trigger moves them.
    c->setDefaultState(kind == AnimalKind::Herd || kind == AnimalKind::HerdRunner ? "Walk" : "Idle");
    // The living states switch among themselves; death is final: nothing leaves it (a trigger left
    // over from before the death must not pull the animal back up).
    const char* living[] = {"Idle", "Walk", "Run", "Attack"};
    // Four living states give 4 * 3 = 12 transitions. Wrapping one side in a string_view makes the
    // test compare the text and not the addresses of the two literals.
    for (const char* from : living)
        for (const char* to : living)
            if (std::string_view(from) != to) c->addTransition({.from = from, .to = to, .conditions = {{.parameter = to}}});
    for (const char* from : {"Idle", "Walk", "Run", "Attack"})
        c->addTransition({.from = from, .to = "Dead", .conditions = {{.parameter = "Dead"}}, .duration = 0.15f});
    return c;
}

std::shared_ptr<const engine::AnimatorController> animalController(AnimalKind kind, art::Species species,
                                                                   const std::string& prefix) {
    // The maker is passed along for the shared store to call, and the result is const because
    // several animals may use the same controller. Whatever changes what makeAnimalController
    // builds has to be among the kind, species and prefix passed here, or animals could share a
    // controller that does not fit. The lambda refers to this function's parameters, so it must
    // not be kept after the call.
    return sharedAnimalController(kind, species, prefix, [&] { return makeAnimalController(kind, species, prefix); });
}

GameObject& buildAnimal(Scene& scene, BuildState& s, Transform* group, const LevelLayout& level, const AnimalSpot& spot,
                        int index, Transform* routes) {
    // Builds one complete animal. The four children are made in a fixed order, as numbered below,
    // so a new child belongs after them. The species depends on both the kind and the ground, so
    // the same kind can look different elsewhere.
    const art::Species species = speciesOf(spot.kind, s.environment.index);
    const art::AnimalSize size = art::animalSize(species);
    const Vec2 xz = level.toWorld(spot.at);
    GameObject& animal = scene.createObject(std::string(animalKindName(spot.kind)) + std::to_string(index), group);
    animal.transform().setPosition({xz.x, heightAt(s, xz), xz.y});
    // The 180 degrees turn the animal against the hunter's own direction of view, so a heading of
    // 0 faces back toward the stand's side. With the hunter at 90 and a heading of 30, the animal
    // stands at 300 degrees.
    animal.transform().setEulerAngles({0, level.spawn.z + 180 + spot.heading, 0});

    // Child 0: the model, with the hit zones riding on its parts. Animals that die by the head or
    // body only carry those two zones.
    GameObject& model = art::buildAnimal(scene, species, &animal.transform());
    const bool dinosaur = spot.kind == AnimalKind::Raptor || spot.kind == AnimalKind::RaptorWalker || spot.kind == AnimalKind::Rex;
    // Each zone is a child of the part it covers, so it moves with the animation. A zone whose
    // part the model lacks is left out without an error. The zone's tag is kept on the object, so
    // a hit can be told apart by where it landed.
    for (const art::HitZone& zone : art::hitZones(species)) {
        if (!dinosaur && zone.tag != "Head" && zone.tag != "Target") continue;
        Transform* part = model.transform().find(zone.part);
        if (!part) continue;
        GameObject& z = scene.createObject(zoneObjectName(zone.tag), part);
        z.setTag(zone.tag);
        z.setLayer(possibleTargetLayer());
        z.addComponent<engine::BoxCollider>(engine::BoxColliderDesc{.center = zone.centre, .size = zone.size});
    }

    // Child 1: the animal's voice.
    GameObject& voice = scene.createObject("Voice", &animal.transform());
    voice.addComponent<engine::AudioSource>(engine::AudioSourceDesc{.spatialBlend = 1});

    // Child 2: the kill camera, shown when this kill completes the level.
    GameObject& killCam = scene.createObject("KillCam", &animal.transform());
    // The offset grows with the animal, so small and large ones fill the picture alike. For a
    // length of 2 m and a height of 1.5 m it is (2.4, 1.95, 1.4). The position has to be set
    // before lookAt, which aims from there at the middle of the body.
    killCam.transform().setLocalPosition({size.length * 1.2f, size.height * 1.3f, size.length * 0.7f});
    killCam.addComponent<engine::Camera>(engine::CameraDesc{.fieldOfView = 45, .farClip = 400, .depth = 3});
    killCam.transform().lookAt(animal.transform().position() + Vec3(0, size.height * 0.5f, 0));
    // Its depth of 3 is the highest of the cameras made here, so if it were left on it would cover
    // the hunter's view.
    killCam.setActive(false);
    s.killCameras.push_back(killCam);

    // Child 3: the marker over the animal, hidden at death.
    GameObject& marker = scene.createObject("Marker", &animal.transform());
    marker.transform().setLocalPosition({0, size.height + 1.0f, 0});
    engine::MeshBuilder arrow(true);
    arrow.cone(0.25f, 0.5f, 4, engine::place({0, 0, 0}, {180, 0, 0}), Vec4(1, 0.8f, 0.1f, 1));
    marker.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = arrow.build("marker"), .material = unlitMaterial("marker", {1, 1, 1, 1}), .castShadows = false});

    // The animal's own collider: what triggers feel (escape zones, the hunter's stand).
    animal.setLayer(ignoreRaycastLayer());
    // The box is half as wide as the animal is high. Centred at 0.55 of the height and 0.9 of it
    // tall, it runs from 0.1 of the height up to the top and so stays clear of the ground. It
    // shares the ignored layer with the player because it encloses the hit zones and would
    // otherwise catch the shots meant for them.
    const float girth = size.height * 0.5f;
    animal.addComponent<engine::BoxCollider>(engine::BoxColliderDesc{.center = {0, size.height * 0.55f, 0},
                                                                    .size = {girth, size.height * 0.9f, size.length}});
    animal.addComponent<engine::Rigidbody>(engine::RigidbodyDesc{.isKinematic = true, .useGravity = false});
    auto& outline = animal.addComponent<engine::Outline>();
    outline.setEnabled(false);
    animal.addComponent<engine::MinimapMarker>(engine::MinimapMarkerDesc{.look = {.color = {1, 0.55f, 0.1f, 1}, .icon = std::string(animalKindName(spot.kind))}});
    animal.addComponent<engine::OffScreenIndicator>();
    const float speedScale = spot.kind == AnimalKind::Rex ? 1.6f : 1.0f;
    // The radius follows the girth but stops at 1.5 m: a height of 2 m gives 0.8 m, while a height
    // of 5 m would give 2 m and is cut to 1.5 m. The predator moves at 1.5 * 1.6 = 2.4 m/s, the
    // others at 1.5 m/s.
    auto& agent = animal.addComponent<engine::NavMeshAgent>(engine::NavMeshAgentDesc{
        .speed = 1.5f * speedScale, .acceleration = 6, .stoppingDistance = 0.3f, .radius = std::min(1.5f, girth * 0.8f),
        .height = size.height});
    (void)agent;

    // The animation components are added to the animal itself while the moving parts lie under its
    // model child, so the clips' paths need this prefix.
    const std::string prefix = "Model/";
    // Turns a point of the level's layout into an object on the ground. It is put under the routes
    // and not under the animal, since a child would move along with the animal and never be
    // reached.
    auto routePoint = [&](Vec2 local, int n) -> Ref<GameObject> {
        const Vec2 p = level.toWorld(local);
        GameObject& point = scene.createObject(animal.name() + "Point" + std::to_string(n), routes);
        point.transform().setPosition({p.x, heightAt(s, p), p.y});
        return point;
    };

    switch (spot.kind) {
    case AnimalKind::Deer: {
        // This kind has no animator states and no route: the handler is given the very clips that
        // are added to the animation component. A clip set on the handler but not added here could
        // not be played by that component.
        auto& anim = animal.addComponent<engine::Animation>();
        auto idle = sharedAnimalClip(species, "Idle", prefix);
        auto eat = sharedAnimalClip(species, "Eat", prefix);
        auto run = sharedAnimalClip(species, "Run", prefix);
        auto death = sharedAnimalClip(species, "Death", prefix);
        for (auto& clip : {idle, eat, run, death}) anim.addClip(clip);
        anim.setPlayAutomatically(false);
        animal.addComponent<game::deathCall>();
        auto& handler = animal.addComponent<game::DeerDeathAndAnimHandler>();
        handler.Idle = idle;
        handler.Eat = eat;
        handler.Run = run;
        handler.DeathAnim = death;
        handler.IsUsingRandomAnims = true;
        break;
    }
    case AnimalKind::Raptor:
    case AnimalKind::RaptorWalker:
    case AnimalKind::Rex: {
        animal.addComponent<engine::Animator>(engine::AnimatorDesc{.controller = animalController(spot.kind, species, prefix)});
        auto& patrol = animal.addComponent<game::Patrol>();
        // True for the plain raptor alone. The walker and the predator share this component with
        // idle switched off.
        patrol.idle = spot.kind == AnimalKind::Raptor;
        if (spot.kind == AnimalKind::Rex) {
            // The predator heads for the hunter's stand and bites whoever stands on it.
            const Vec2 standXZ{level.spawn.x, level.spawn.y};
            GameObject& target = scene.createObject(animal.name() + "Prey", routes);
            target.transform().setPosition({standXZ.x, heightAt(s, standXZ), standXZ.y});
            // The prey point is on the ground beneath the stand and is the predator's whole route;
            // points listed in the layout for it are not used here.
            patrol.points.push_back(target);
            // The hunter's eye is 4.6 m above the ground, so the trigger has to reach up to the
            // stand. It is centred at the animal's full height and half a length forward, with a
            // radius of 4.5 m. It comes on top of the solid body box added above.
            animal.addComponent<engine::SphereCollider>(
                engine::SphereColliderDesc{.center = {0, size.height, size.length * 0.5f}, .radius = 4.5f, .isTrigger = true});
            animal.addComponent<game::collRex>();
        } else {
            int n = 0;
            for (Vec2 p : spot.route) patrol.points.push_back(routePoint(p, n++));
        }
        break;
    }
    case AnimalKind::Herd:
    case AnimalKind::HerdRunner: {
        animal.addComponent<engine::Animator>(engine::AnimatorDesc{.controller = animalController(spot.kind, species, prefix)});
        animal.addComponent<game::deathCall>();
        auto& herd = animal.addComponent<game::Patrol1>();
        int n = 0;
        for (Vec2 p : spot.route) herd.points.push_back(routePoint(p, n++));
        herd.Runner = spot.kind == AnimalKind::HerdRunner;
        // Both conditions are needed: a runner on a level without an escape zone keeps its
        // EscapePoint unset. The point gets the same position as the zone that buildLevels makes,
        // so reaching it brings the runner into the trigger.
        if (herd.Runner && level.escape) {
            const Vec2 e = level.toWorld({level.escape->x, level.escape->y});
            GameObject& escape = scene.createObject(animal.name() + "Escape", routes);
            escape.transform().setPosition({e.x, heightAt(s, e), e.y});
            herd.EscapePoint = escape;
        }
        break;
    }
    }
    return animal;
}

void buildLevels(Scene& scene, BuildState& s) {
    // Makes two parallel trees with one "Level" object per level in each: animals under Levels,
    // and route points, stand and escape zone under Routes. The stands must exist already from
    // buildPlayer, and the level manager from buildControllers, because the finished groups are
    // handed to it at the end.
    GameObject& levels = scene.createObject("Levels");
    GameObject& routes = scene.createObject("Routes");
    std::vector<Ref<GameObject>> groups(kLevelCount);
    s.routeGroups.assign(kLevelCount, {});
    engine::MeshBuilder water;
    // A disc of radius 1, shared by all the ponds and scaled to each zone's radius.
    water.cylinder(1, 1, 0.2f, 24, engine::Mat4(1), Vec4(0.2f, 0.4f, 0.6f, 0.7f));
    const auto waterMesh = water.build("escape water");
    for (const LevelLayout& level : s.layout.levels) {
        GameObject& group = scene.createObject("Level" + std::to_string(level.number), &levels.transform());
        // Built switched off, so a ground's animals do not all appear at once. The list of groups
        // goes to the level manager, with each group at its level's number.
        group.setActive(false);
        groups[static_cast<size_t>(level.number)] = group;
        GameObject& levelRoutes = scene.createObject("Level" + std::to_string(level.number), &routes.transform());
        s.routeGroups[static_cast<size_t>(level.number)] = levelRoutes;
        // A level's stand shows with its level only (with its routes, not among its animals): the
        // other levels' stands stood about the map as stray wooden frames. (The scene is still
        // being built, so nothing in it counts as active yet for a lookup by name.)
        const std::string standName = "Stand" + std::to_string(level.number);
        for (GameObject* o : scene.allObjects())
            if (o->name() == standName && !o->transform().parent()) {
                // The group was created just above and has not been moved, so the stand stays
                // where buildPlayer put it. The search ends right here, as there is one stand per
                // level and the tree has just been changed.
                o->transform().setParent(&levelRoutes.transform(), true);
                break;
            }
        // Counts from 0 again in each level, so an animal's name is unique within its level but
        // can occur again in another.
        int index = 0;
        for (const AnimalSpot& spot : level.animals) buildAnimal(scene, s, &group.transform(), level, spot, index++, &levelRoutes.transform());
        if (level.escape) {
            // The escape zone: the river crossing the runners make for.
            const Vec2 e = level.toWorld({level.escape->x, level.escape->y});
            GameObject& zone = scene.createObject("EscapeZone", &levelRoutes.transform());
            zone.setTag("GameOver");
            zone.transform().setPosition({e.x, heightAt(s, e), e.y});
            // The third value of the escape entry is the zone's radius. With a radius of 6 the
            // trigger is a box of 12 by 3 by 12 m standing on the ground, and the round pond just
            // touches the middle of its sides.
            const float r = level.escape->z;
            zone.addComponent<engine::BoxCollider>(engine::BoxColliderDesc{.center = {0, 1.5f, 0}, .size = {r * 2, 3, r * 2}, .isTrigger = true});
            GameObject& pond = scene.createObject("Water", &zone.transform());
            pond.transform().setLocalScale({r, 1, r});
            pond.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{
                .mesh = waterMesh,
                .material = std::make_shared<engine::Material>(engine::MaterialDesc{.name = "water", .shader = engine::ShaderKind::Transparent, .color = {1, 1, 1, 1}}),
                .castShadows = false});
        }
    }
    // The local list is moved out here, so it is empty of use afterwards. Later steps read the
    // groups from the manager, as the story step does.
    s.levels->Levels = std::move(groups);
}

// ---- 6. the level set-up of our scenes ---------------------------------------------------------

// What the level set-up needs of each level: the rifle's limits at its stand, its objective, and
// where the overview camera stands (behind the stand, looking at the middle of the animals).
std::vector<game::HuntLevelDetails> levelDetails(const BuildState& s) {
    // Indexed by level number like the other lists. Entries for levels that are not in this
    // ground's layout are left at their defaults, and present is set only for the ones found.
    std::vector<game::HuntLevelDetails> details(kLevelCount);
    for (const LevelLayout& level : s.layout.levels) {
        game::HuntLevelDetails& d = details[static_cast<size_t>(level.number)];
        d.present = true;
        // The layout lists the limits as left, right, up, down. The casts drop the fraction toward
        // zero, so 12.7 becomes 12 and -12.7 becomes -12.
        d.left = static_cast<int>(level.limits[0]);
        d.right = static_cast<int>(level.limits[1]);
        d.up = static_cast<int>(level.limits[2]);
        d.down = static_cast<int>(level.limits[3]);
        d.objective = level.objective;
        // Without animals there is no centre to look at, and the division below would be by zero.
        // Such a level still has its limits and objective, but no overview position.
        if (level.animals.empty()) continue;
        const Vec2 behind = level.toWorld({0, -6});
        Vec2 centre{0};
        for (const AnimalSpot& a : level.animals) centre += level.toWorld(a.at);
        // A plain average of the world positions: animals at (10, 40) and (20, 60) give (15, 50).
        centre /= static_cast<float>(level.animals.size());
        d.hasOverview = true;
        // The camera is 8 m above the ground, well over the stand's deck at 3 m, and looks down at
        // a point 1 m above the ground.
        d.overviewFrom = {behind.x, heightAt(s, behind) + 8, behind.y};
        d.overviewAt = {centre.x, heightAt(s, centre) + 1, centre.y};
    }
    return details;
}

void buildControllers(Scene& scene, BuildState& s) {
    // The main controllers sit together on this one object. Later build steps depend on that: they
    // reach the level set-up and the HUD through the controller's game object.
    GameObject& scripts = scene.createObject("Scripts");
    auto& controller = scripts.addComponent<game::gameHandler>();
    auto& playScreen = scripts.addComponent<game::PlayScreenController>();
    auto& levels = scripts.addComponent<game::LevelsOnOffMAnager>();
    auto& positions = scripts.addComponent<game::PlayerPositionHandler>();
    // The saved sound choice holds in the hunt too, and the player's volumes.
    scripts.addComponent<game::SoundHelper>();
    scripts.addComponent<game::SoundMix>();
    s.controller = controller;
    s.playScreen = playScreen;
    s.levels = levels;

    controller.Totaltime = s.table.times();
    controller.Bullets = s.table.bullets();
    controller.GameWinCoins = s.table.rewards();
    controller.PlayerCom1 = s.player;
    controller.PlayerCom2 = s.rifles;
    controller.PlayerPos = s.playerPos;
    controller.PlayerWihWeapon = s.rifleRigs;
    controller.PSC = playScreen;
    positions.PLayer = s.player;
    positions.PlayerSpawnPoint = s.spawns;

    GameObject& manager = scene.createObject("LevelManager");
    manager.setActive(false);
    controller.LevelManager = manager;

    // The widgets need the two controllers to exist, and nearly everything below is wired to the
    // widgets, so this call has to stay between the two.
    s.ui = buildHuntUi(scene, controller, playScreen);
    addHuntHudExtras(scene, s.ui, controller);
    placeHuntAds(scene, controller, s.ui);
    controller.ScopImgs = s.ui.zoomImage;

    // The first-shot alert.
    GameObject& alert = scene.createObject("AlertSound");
    controller.AlertedSound = alert.addComponent<engine::AudioSource>();
    controller.AlertedClip = soundEffect("alert");

    // Sounds.
    GameObject& sounds = scene.createObject("SoundManager");
    sounds.addComponent<engine::AudioSource>();
    auto& sm = sounds.addComponent<game::SoundManager>();
    sm.PressButtonClip = soundEffect("buttonClick");
    sm.ShootSound = soundEffect("shot");
    sm.DeerrDeathSound = soundEffect("animalDeath");
    sm.HeadShot = soundEffect("headHit");
    sm.BodyShot = soundEffect("bodyHit");
    sm.AttackSound = soundEffect("dinoAttack");
    sm.playerdieSound = soundEffect("playerDeath");
    sm.ReloadSound = soundEffect("reload");
    // These three sounds get sources of their own, so that one can start without cutting off
    // another that is still playing.
    sm.DinoAttack = scene.createObject("DinoAttack", &sounds.transform()).addComponent<engine::AudioSource>();
    sm.PlayerDiee = scene.createObject("PlayerDie", &sounds.transform()).addComponent<engine::AudioSource>();
    sm.ReloadSource = scene.createObject("Reload", &sounds.transform()).addComponent<engine::AudioSource>();

    // The rifles' widgets and the look.
    for (auto& rig : s.rifleRigs) {
        // The argument true includes inactive objects. All the rigs are still switched off at this
        // point, so without it nothing would be found and the next line would go through a null
        // pointer.
        auto* shooting = rig->getComponentInChildren<game::PlayerShooting>(true);
        shooting->PlayScreenCtrl = playScreen;
        shooting->ZoomSlider = s.ui.zoomSlider;
        shooting->BulletHolder = s.ui.fireButton;
        shooting->bullets = s.ui.bulletImages;
        shooting->Aim = s.ui.aim;
        shooting->CrossHairNormal = s.ui.crossHairNormal;
        shooting->CrossHairDetected = s.ui.crossHairDetected;
    }
    // Mouse, keyboard and controller, before the look so its turns are limited in the same frame.
    auto& desktop = scripts.addComponent<game::DesktopControls>();
    desktop.Controller = controller;
    desktop.PlayScreen = playScreen;
    desktop.ZoomSlider = s.ui.zoomSlider;
    desktop.FireButton = s.ui.fireButton;
    desktop.HipCamera = s.mainCamera->getComponent<engine::Camera>();
    if (auto* normal = s.ui.crossHairNormal->getComponent<engine::Image>()) desktop.Crosshairs.push_back(normal);
    auto& look = s.player->addComponent<game::PlayerLook>();
    desktop.Look = look;
    look.PlayScreenCtrl = playScreen;
    look.ZoomSlider = s.ui.zoomSlider;

    GameObject& launcher = scene.createObject("BulletScript");
    launcher.setTag("BulletScript");
    // The bullet's model is named and not built here. The name must match the prefab registered as
    // "BulletModel".
    auto& bullet = launcher.addComponent<game::CreateBullet>();
    bullet.PlayScreenCtrl = playScreen;
    bullet.Aim = s.ui.aim;
    bullet.BulletModel = "BulletModel";

    auto& setup = scripts.addComponent<game::HuntLevelSetup>();
    // The limits, objectives and overview positions can be worked out now because they need only
    // the layout and the terrain. The set-up's routes follow in a later step, once buildLevels has
    // made them.
    setup.levels = levelDetails(s);
    setup.limit = s.playerPos->getComponent<game::PlayerLookLimit>();
    setup.objective = s.ui.objectiveText;
    setup.overview = s.overview;
    setup.player = s.player;
    setup.tutorialDone = s.ui.tutorialDone;

    // What the screen shows in each moment: the cameras' own pictures, messages, one panel.
    auto& hud = scripts.addComponent<game::HuntHud>();
    hud.Controller = controller;
    hud.PlayScreen = playScreen;
    hud.Launcher = bullet;
    hud.Modals = s.ui.modals;
    hud.BulletsLeft = s.ui.bulletsLeft;
    // Keeps the order of rifleRigs, so the same index means the same rifle here. The search
    // includes inactive objects for the same reason as above.
    for (auto& rig : s.rifleRigs) hud.Rifles.push_back(rig->getComponentInChildren<game::PlayerShooting>(true));
}

} // namespace

// ---- 7. build steps and prefabs ------------------------------------------------------------------

void buildHuntScene(engine::SceneBuild& build, const Environment& environment) {
    // Steps may run after this function has returned, so each holds the state through a shared
    // pointer, and the environment is copied into it. The height function given to the story keeps
    // the state alive for as long as it is held.
    auto state = std::make_shared<BuildState>();
    state->environment = environment;
    state->look = lookOf(environment.index);
    Scene& scene = build.scene();
    loadData(*state); // a bad file stops the build here, before anything is made
    const std::shared_ptr<const StoryTable> story = loadStory(); // so does a bad story file
    // The order matters. The ground comes first, since everything is placed by its height. The
    // player comes before the controllers that refer to it, and the controllers before the levels
    // that fill in their lists.
    build.step([&scene, state] { buildWorld(scene, *state); });
    build.step([&scene, state] { buildPlayer(scene, *state); });
    build.step([&scene, state] { buildHuntWeather(scene, state->environment.index); });
    build.step([&scene, state] { buildControllers(scene, *state); });
    build.step([&scene, state, story] {
        buildLevels(scene, *state);
        buildHuntSpawners(scene, state->environment, state->layout);
        // The route groups and kill cameras come into being in buildLevels, after the components
        // that use them, so they are handed over here. Doing this before that call would pass on
        // empty lists.
        if (auto* setup = state->controller->gameObject().getComponent<game::HuntLevelSetup>()) setup->routes = state->routeGroups;
        if (auto* hud = state->controller->gameObject().getComponent<game::HuntHud>()) hud->KillCameras = state->killCameras;
        buildHuntStory(scene, *story,
                       {state->environment, state->layout, state->table, *state->controller, state->ui, state->levels->Levels,
                        [state](Vec2 xz) { return heightAt(*state, xz); }});
    });
    build.step([&scene, state] { buildHuntVehicle(scene, state->environment); });
    // Comes last because the bake takes the scene as it finds it: the vehicle and the stands have
    // to be in place by then.
    addHuntNavigationStep(build);
}

GameObject& addHuntAnimal(engine::Engine& engine, int environment, Transform* group, const LevelLayout& level,
                          const AnimalSpot& spot, int index, Transform* routes) {
    // Adds one animal to a scene that is already up, using the same code as the level build. The
    // terrain is looked up in the running engine in place of the one from the build steps, and the
    // caller supplies the group, level and routes.
    BuildState s;
    s.environment.index = environment;
    s.look = lookOf(environment);
    s.terrain = engine.findObjectOfType<engine::Terrain>();
    return buildAnimal(engine.activeScene(), s, group, level, spot, index, routes);
}

GameObject& buildSpawnableAnimal(Scene& scene, int environment, int kind, Transform* parent) {
    BuildState s;
    s.environment.index = environment;
    s.look = lookOf(environment);
    s.terrain = scene.engine().findObjectOfType<engine::Terrain>();
    // Counts across scenes for the whole run, so names of spawned animals do not repeat. The first
    // one is built with index 0, and since the counter has moved on by then, its final name ends
    // in "Spawned1".
    static int serial = 0;
    LevelLayout level;
    // The kind is cast without a check, so the caller must pass the number of an existing
    // AnimalKind. The heading of 180 cancels the half turn that buildAnimal adds. The route is
    // empty, and there is no parent for route points either.
    const AnimalSpot spot{.kind = static_cast<AnimalKind>(kind), .at = {0, 0}, .heading = 180, .route = {}};
    // Builds at the default level's own origin point, so whoever spawns the animal has to move it
    // to its place afterwards.
    GameObject& animal = buildAnimal(scene, s, parent, level, spot, serial++, nullptr);
    animal.setName(std::string(animalKindName(spot.kind)) + "Spawned" + std::to_string(serial));
    return animal;
}

void registerHuntPrefabs(engine::Engine& engine) {
    // Ties the names used as strings in buildPlayer and buildControllers to the functions that
    // make the objects. They have to be registered before the first shot asks for one of them by
    // name.
    engine.registerPrefab("BulletModel", [](Scene& scene, Transform* parent) -> GameObject& {
        return art::buildBullet(scene, parent);
    });
    engine.registerPrefab("Blood", [](Scene& scene, Transform* parent) -> GameObject& { return buildBlood(scene, parent); });
    engine.registerPrefab("BulletIcon", [](Scene& scene, Transform* parent) -> GameObject& {
        GameObject& icon = scene.createObject("BulletIcon", parent);
        icon.addComponent<engine::UiRect>(engine::anchoredAt({0.5f, 0.15f}, {0, 0}, {24, 48}));
        // Not a raycast target, so the icon does not take clicks or touches meant for the controls
        // beneath it.
        icon.addComponent<engine::Image>(engine::ImageDesc{.color = {0.95f, 0.75f, 0.3f, 1}, .sprite = "bullet", .raycastTarget = false});
        return icon;
    });
}

} // namespace content
