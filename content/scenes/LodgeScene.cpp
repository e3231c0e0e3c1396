// The lodge and its showcase room.
//
//   1. the lodge's building blocks: ground, props, animals
//   2. the lodge scene: the gallery (a reticle moved by drag, FIRE, bullet time, the thermal scope)
//   3. the showcase room and the menu's entry
#include "content/scenes/LodgeScene.h"

#include "content/art/Animals.h"
#include "content/art/Effects.h"
#include "content/scenes/Models.h"
#include "content/scenes/Sounds.h"
#include "content/scenes/DesktopUi.h" // focus ring and ways back
#include "content/scenes/Widgets.h"
#include "engine/anim/Anim.h"
#include "engine/anim/ProceduralClips.h"
#include "engine/audio/Audio.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"
#include "game/animals/DeerDamageManager.h"
#include "game/animals/DieIDle.h"
#include "game/animals/IdleDeerDamage.h"
#include "game/animals/RunOnShoot.h"
#include "game/animals/navemeshmanager.h"
#include "game/animals/ondino.h"
#include "game/loading/AsynLoadingScreen.h"
#include "game/loading/LoadingScreen.h"
#include "game/loading/MiniGameIndex.h"
#include "game/loading/SceneSwitch.h"
#include "game/menus/Item_Selecter.h"
#include "game/menus/SoundManager.h"
#include "game/menus/UnclokingLevels.h"
#include "game/menus/levelSelection.h"
#include "game/shooting/ActionCamera.h"
#include "game/shooting/BulletTravel.h"
#include "game/shooting/LodgeGallery.h"
#include "game/shooting/ThermalCamView.h"
#include "game/shooting/moveGun.h"
#include "game/state/LevelCatalogue.h"
#include "game/util/Scene.h"
#include "game/util/DisableObject.h"
#include "game/util/REMOVErOOT.h"
#include "game/util/RotateMe.h"
#include "game/util/RotationScript.h"
#include "game/util/UiHIderShow.h"
#include "game/util/destroyAfter.h"
#include "game/util/enableobject.h"
#include "game/util/ffSelf.h"
#include "game/util/offSelf.h"
#include "game/util/rotaTion.h"
#include "game/util/startAfterTime.h"

namespace content {

using engine::Quat;
using engine::Ref;
using engine::Vec3;
using engine::Vec4;
using engine::anchoredAt;

namespace {

// ---- 1. building blocks -----------------------------------------------------------------------------

GameObject& prop(Scene& scene, Transform* parent, const char* name, Vec3 at, engine::MeshBuilder& mesh, engine::Color color) {
    // The one name serves the object, its mesh and its material, so a second prop of the same name
    // would share all three names. Callers paint their shapes in the mesh builder and pass white
    // here, which keeps the material's own colour out of the way.
    GameObject& o = scene.createObject(name, parent);
    o.transform().setLocalPosition(at);
    o.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = mesh.build(name), .material = litMaterial(name, color)});
    return o;
}

// Lays a flat 80 m square of ground in two parts: a terrain of zero heights and a thin box that is
// drawn. The two are sized separately, so a change to one extent has to be made in the other as
// well.
void buildGround(Scene& scene) {
    // 33 samples a side make 32 cells of 2.5 m over the 80 m, and the height list must hold 33 *
    // 33 = 1089 values to match the resolution.
    const int n = 33;
    std::vector<float> heights(static_cast<size_t>(n * n), 0.0f);
    engine::Terrain& t = engine::createTerrain(scene, engine::TerrainDesc{.size = {80, 80}, .resolution = n, .heights = heights});
    // A terrain runs from its corner, so the shift by -40 brings the middle of the square to the
    // world's origin. The drawn box is a component of the same object and is placed at local (40,
    // 0, 40), which puts its centre at the origin too.
    t.transform().setPosition({-40, 0, -40});
    t.gameObject().addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{
        .mesh = [] { engine::MeshBuilder b; b.box({80, 0.02f, 80}, engine::place({40, 0, 40})); return b.build("lodge ground"); }(),
        .material = litMaterial("lodge ground", {0.36f, 0.55f, 0.24f, 1})});
}

// The lodge's life: a windmill, a weather vane, a ceiling fan in the porch, smoke from the chimney.
void buildProps(Scene& scene) {
    // The yard stays at the origin, so the local positions given to its children below are also
    // world positions. It also carries the timer that starts the smoke.
    GameObject& yard = scene.createObject("Yard");
    engine::MeshBuilder tower(true);
    // The cylinder is built about its middle, so lifting it by 4.5, half of its height of 9, sets
    // its foot on the ground and its top at 9, where the sails' hub goes.
    tower.cylinder(1.2f, 0.6f, 9, 6, engine::place({0, 4.5f, 0}), Vec4(0.55f, 0.42f, 0.3f, 1));
    prop(scene, &yard.transform(), "Windmill", {-14, 0, 22}, tower, {1, 1, 1, 1});
    // The sails turn about the hub's right axis, which points at the yard.
    GameObject& hub = scene.createObject("Sails", &yard.transform());
    // The hub sits level with the tower's top and 1 m nearer to the viewer than the tower's axis
    // (z 21 against 22), so that the sails turn in front of the tower and not through it.
    hub.transform().setLocalPosition({-14, 9, 21});
    hub.transform().setLocalEulerAngles({0, 90, 0});
    engine::MeshBuilder sails(true);
    // The right-hand placement acts first: each 5 m sail is raised by 2.5 so that its inner end
    // lies on the hub, then turned by 0, 90, 180 or 270 degrees. In the opposite order all four
    // would be centred 2.5 above the hub instead of spreading around it.
    for (int i = 0; i < 4; ++i) sails.box({0.1f, 5, 0.8f}, engine::place({0, 0, 0}, {90.0f * i, 0, 0}) * engine::place({0, 2.5f, 0}), Vec4(0.9f, 0.88f, 0.8f, 1));
    hub.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = sails.build("sails"), .material = litMaterial("sails", {1, 1, 1, 1})});
    hub.addComponent<game::RotateMe>().Speed = 45;

    engine::MeshBuilder pole;
    pole.cylinder(0.06f, 0.06f, 6, 6, engine::place({0, 3, 0}), Vec4(0.3f, 0.3f, 0.3f, 1));
    prop(scene, &yard.transform(), "FlagPole", {8, 0, 18}, pole, {1, 1, 1, 1});
    GameObject& vane = scene.createObject("Vane", &yard.transform());
    vane.transform().setLocalPosition({8, 6, 18});
    engine::MeshBuilder arrow(true);
    // The arrow is pushed 0.3 forward on its pivot: 1.4 long, it reaches from -0.4 behind the pole
    // to 1.0 ahead, so its long end shows which way it points.
    arrow.box({0.08f, 0.5f, 1.4f}, engine::place({0, 0, 0.3f}), Vec4(0.85f, 0.2f, 0.15f, 1));
    vane.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = arrow.build("vane"), .material = litMaterial("vane", {1, 1, 1, 1})});
    auto& turn = vane.addComponent<game::rotaTion>();
    turn.RotaeAxis = {0, 1, 0};
    turn.Speed = 12;

    GameObject& fan = scene.createObject("PorchFan", &yard.transform());
    fan.transform().setLocalPosition({-4, 3.2f, 6});
    fan.transform().setLocalEulerAngles({90, 0, 0}); // its forward points down: it turns about the vertical
    engine::MeshBuilder blades(true);
    // Built as the sails are: each blade is moved out by half of its 1.4 m length and then turned
    // by 0, 120 or 240 degrees about the local forward axis, the one that the object's 90 degree
    // tilt makes vertical.
    for (int i = 0; i < 3; ++i) blades.box({0.2f, 1.4f, 0.03f}, engine::place({0, 0, 0}, {0, 0, 120.0f * i}) * engine::place({0, 0.7f, 0}), Vec4(0.4f, 0.28f, 0.16f, 1));
    fan.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = blades.build("fan"), .material = litMaterial("fan", {1, 1, 1, 1})});
    fan.addComponent<game::RotationScript>();

    // The chimney's smoke is lit a moment after the lodge opens and drifts free of the chimney.
    engine::MeshBuilder chimney(true);
    chimney.box({1, 3, 1}, engine::place({0, 1.5f, 0}), Vec4(0.45f, 0.4f, 0.38f, 1));
    // The chimney's mesh rises from 0 to 3 above its own origin, and that origin is at height 3,
    // so its top is at 6. The smoke, a child at local height 3.2, starts 0.2 above the top.
    GameObject& stack = prop(scene, &yard.transform(), "Chimney", {-8, 3, 10}, chimney, {1, 1, 1, 1});
    GameObject& smoke = scene.createObject("Smoke", &stack.transform());
    smoke.transform().setLocalPosition({0, 3.2f, 0});
    // A pitch of -90 points the emitter's forward straight up, the opposite of the fan's 90.
    smoke.transform().setLocalEulerAngles({-90, 0, 0});
    // The dust effect is taken as a base and turned from a single burst into a steady plume: the
    // bursts go, looping and a rate come in. At 6 particles a second living 5 seconds, about 30
    // are in the air at once. The slightly negative gravity makes them rise.
    auto smokeDesc = art::dustEffect();
    smokeDesc.looping = true;
    smokeDesc.rateOverTime = 6;
    smokeDesc.bursts.clear();
    smokeDesc.startLifetime = 5;
    smokeDesc.gravity = -0.02f;
    smoke.addComponent<engine::ParticleSystem>(smokeDesc);
    smoke.addComponent<game::REMOVErOOT>();
    // The smoke is switched off only after it is complete, and the timer that refers to it sits on
    // the yard, which stays active. On the smoke itself the timer would be inactive along with it.
    smoke.setActive(false);
    auto& late = yard.addComponent<game::startAfterTime>();
    late.effects = {smoke};
    late.Time = 2;
}

// Builds the raptor's two-state machine: Idle by default, and the trigger "Dead" blends into the
// death clip in 0.15 s. No transition leads back, so a fallen animal stays down. The clips take
// the prefix "Model/" because the Animator sits on the target's root, above the model whose parts
// they move.
std::shared_ptr<engine::AnimatorController> dinoController(art::Species species) {
    auto c = engine::AnimatorController::create("lodge dino");
    c->addTrigger("Dead");
    c->addState({.name = "Idle", .clip = art::animalClip(species, "Idle", "Model/")});
    c->addState({.name = "Dead", .clip = art::animalClip(species, "Death", "Model/")});
    c->setDefaultState("Idle");
    c->addTransition({.from = "Idle", .to = "Dead", .conditions = {{.parameter = "Dead"}}, .duration = 0.15f});
    return c;
}

// A gallery target: the model, a box to hit, a kill camera (child 2, as the death components expect).
GameObject& target(Scene& scene, Transform* parent, const char* name, art::Species species, Vec3 at, float yaw) {
    // Puts together what the targets have in common; the caller then adds the animation and the
    // death component that suit the animal. The tag and the collider go on the root, the object
    // that is returned, and not on the model beneath it.
    GameObject& animal = scene.createObject(name, parent);
    animal.transform().setPosition(at);
    animal.transform().setEulerAngles({0, yaw, 0});
    animal.setTag("Opponent");
    art::buildAnimal(scene, species, &animal.transform());
    const art::AnimalSize size = art::animalSize(species);
    // The box takes its proportions from the species: half as wide as the animal is high, and as
    // long as the animal. Its centre at 0.55 of the height lifts it a little: for a height of 2 it
    // reaches from 0.1 to 2.1, clear of the ground.
    animal.addComponent<engine::BoxCollider>(engine::BoxColliderDesc{.center = {0, size.height * 0.55f, 0}, .size = {size.height * 0.5f, size.height, size.length}});
    // Voice has no components here, but it takes the place between the model and the kill camera.
    // Another child created before KillCam would shift the camera away from index 2.
    scene.createObject("Voice", &animal.transform());
    GameObject& cam = scene.createObject("KillCam", &animal.transform());
    // The offset is local, so it turns with the animal's yaw and the camera keeps its place beside
    // the body. It has to be set before lookAt, which aims from the current position at a world
    // point half-way up the animal.
    cam.transform().setLocalPosition({size.length * 1.2f, size.height * 1.3f, size.length * 0.7f});
    cam.addComponent<engine::Camera>(engine::CameraDesc{.fieldOfView = 45, .depth = 3});
    cam.transform().lookAt(at + Vec3(0, size.height * 0.5f, 0));
    // The camera has depth 3, above the view, the rifle's view and the thermal scope, so it must
    // start switched off or it would cover the gallery from the beginning.
    cam.setActive(false);
    return animal;
}

// Sets up three targets, each dying through a different component, and the walking dog. The grazer
// and the runner play clips through Animation, the raptor through an Animator; a death component
// has to be paired with the kind of player it was given here.
void buildAnimals(Scene& scene) {
    GameObject& range = scene.createObject("Range");
    // A grazing deer that cycles its idle clips; shot, it falls and its colliders go off.
    GameObject& grazer = target(scene, &range.transform(), "Grazer", art::Species::Deer, {-6, 0, 24}, 70);
    auto& anim = grazer.addComponent<engine::Animation>();
    auto idle = art::animalClip(art::Species::Deer, "Idle", "Model/");
    auto eat = art::animalClip(art::Species::Deer, "Eat", "Model/");
    // The clip is kept in a variable because it is used three times: added to the Animation, named
    // as the death clip, and given an event below. Everyone holds the same clip, so the event is
    // there whichever way it is started.
    auto death = art::animalClip(art::Species::Deer, "Death", "Model/");
    // The clips that IdleDeerDamage gets below are these same three. A clip added to its list of
    // random ones should be added to the Animation here as well, since that is the player on this
    // animal.
    for (auto& c : {idle, eat, death}) anim.addClip(c);
    auto& idleDeer = grazer.addComponent<game::IdleDeerDamage>();
    idleDeer.DeathAnim = death;
    idleDeer.randomAnims = {idle, eat};
    idleDeer.IsUsingRandomAnims = true;
    grazer.addComponent<game::DeerDamageManager>();
    // The death clip switches the colliders off as the deer goes down.
    death->event(0.05f, "DisablingCmponent");

    // The runner follows the same pattern with less: its death clip goes both to the Animation and
    // to RunOnShoot, so the two must stay the same clip.
    GameObject& runner = target(scene, &range.transform(), "Runner", art::Species::Bison, {5, 0, 28}, -60);
    auto& runAnim = runner.addComponent<engine::Animation>();
    auto fall = art::animalClip(art::Species::Bison, "Death", "Model/");
    runAnim.addClip(art::animalClip(art::Species::Bison, "Idle", "Model/"));
    runAnim.addClip(fall);
    runner.addComponent<game::RunOnShoot>().Death1 = fall;

    // At z = 34 the raptor is the furthest target, and its yaw of 180 turns it to face the viewer,
    // who stands at z = 0 and looks along +z.
    GameObject& dino = target(scene, &range.transform(), "Raptor", art::Species::Raptor, {0, 0, 34}, 180);
    auto& animator = dino.addComponent<engine::Animator>(engine::AnimatorDesc{.controller = dinoController(art::Species::Raptor)});
    dino.addComponent<game::DieIDle>().Anim = animator;

    // The lodge's dog walks its round of the yard.
    GameObject& dog = scene.createObject("Dog");
    dog.transform().setPosition({-10, 0, 8});
    // The dog is the deer's model at 0.45 of its size. The scale is set on the model and not on
    // the dog object, so the agent's radius and height keep the metres they are given below.
    GameObject& dogModel = art::buildAnimal(scene, art::Species::Deer, &dog.transform());
    dogModel.transform().setLocalScale(Vec3(0.45f));
    auto& agent = dog.addComponent<engine::NavMeshAgent>(engine::NavMeshAgentDesc{.speed = 1.6f, .radius = 0.4f, .height = 0.8f});
    auto& walker = dog.addComponent<game::navemeshmanager>();
    walker.agent = agent;
    int n = 0;
    // The first point is where the dog already stands, and the list goes round the yard corner by
    // corner. The points hang under the range, not under the dog: as its children they would move
    // along with it and could never be reached.
    for (Vec3 at : {Vec3{-10, 0, 8}, Vec3{10, 0, 8}, Vec3{12, 0, 16}, Vec3{-12, 0, 16}}) {
        GameObject& point = scene.createObject("DogPoint" + std::to_string(n++), &range.transform());
        point.transform().setPosition(at);
        walker.WayPonints.push_back(point);
    }
}

// The trophy of the furthest hunt: the model of the highest unlocked level's quarry.
void buildTrophy(Scene& scene, Transform* parent) {
    // Builds a trophy for every level up front, all hidden, under one stand. The stand holds the
    // position; the holders below it stay at its origin, so whichever is shown appears in the same
    // spot.
    GameObject& stand = scene.createObject("Trophy", parent);
    stand.transform().setPosition({9, 0.5f, 10});
    auto& trophy = stand.addComponent<game::ondino>();
    // Dinos[level - 1]: the dinosaur of each hunt, by its place in its hunting ground: raptors early
    // on, then the great predator, then the horned one.
    const game::LevelCatalogue& catalogue = game::LevelCatalogue::current();
    // The list is looked up by level - 1, so each level from 1 on must add exactly one holder, in
    // order. Leaving one out would shift the trophies of all later levels.
    for (int level = 1; level <= catalogue.lastLevel(); ++level) {
        // The place counts from 0 within the level's own hunting ground. If a ground began at
        // level 11, level 15 would give 15 - 11 = 4.
        const int inSeries = level - catalogue.firstLevel(catalogue.environmentOf(level));
        // Places 0 to 3 give the raptor, 4 to 9 the Rex, 10 to 14 the Triceratops, and anything
        // from 15 on the bison, so a ground with more levels still gets a trophy.
        const art::Species species = inSeries < 4 ? art::Species::Raptor : inSeries < 10 ? art::Species::Rex
                                     : inSeries < 15 ? art::Species::Triceratops : art::Species::Bison;
        GameObject& holder = scene.createObject("Trophy" + std::to_string(level), &stand.transform());
        GameObject& model = art::buildAnimal(scene, species, &holder.transform());
        model.transform().setLocalScale(Vec3(species == art::Species::Rex ? 0.18f : 0.35f));
        holder.setActive(false);
        trophy.Dinos.push_back(holder);
    }
}

// Offsets are measured from the canvas's top left corner with y growing downwards. The row along
// the top uses a step of 220: a button of 200 and a gap of 20, hence x = 20, 240, 460 and 680.
GameObject& lodgeButton(Scene& scene, Transform* parent, const char* name, Vec2 at, const char* caption, std::function<void()> onClick,
                        Vec2 size = {200, 64}) {
    return button(scene, parent, name, anchoredAt({0, 0}, at, size), caption, std::move(onClick), palette::kButtonDark, 22).gameObject();
}

} // namespace

// ---- 2. the lodge --------------------------------------------------------------------------------

void buildLodgeScene(engine::SceneBuild& build) {
    // Builds the lodge in three steps: the world and its animals, then cameras, rifle and widgets,
    // and last the trophy and the navigation mesh. The bake has to stay last, because it works on
    // the ground and objects that the earlier steps have put in the scene.
    Scene& scene = build.scene();
    build.step([&scene] {
        GameObject& sun = scene.createObject("Sun");
        sun.transform().setEulerAngles({40, 30, 0});
        sun.addComponent<engine::Light>();
        scene.createObject("Sky").addComponent<engine::RenderSettings>();
        buildGround(scene);
        buildProps(scene);
        buildAnimals(scene);
        GameObject& sounds = scene.createObject("SoundManager");
        sounds.addComponent<engine::AudioSource>();
        auto& sm = sounds.addComponent<game::SoundManager>();
        sm.PressButtonClip = soundEffect("buttonClick");
        sm.ShootSound = soundEffect("shot");
    });
    // All of this is one step because its parts are wired to each other through local variables:
    // the gallery needs the reticle and the camera, the action camera needs the muzzle and the
    // canvas. Callbacks run long after these locals are gone, so they must hold a Ref by value and
    // not capture by reference.
    build.step([&scene] {
        // The gallery's cameras: the view, the rifle's view (hidden during bullet time), the
        // action camera and the thermal scope.
        GameObject& view = scene.createObject("LodgeCamera");
        view.setTag("MainCamera");
        view.transform().setPosition({0, 1.7f, 0});
        view.transform().lookAt({0, 1.2f, 28});
        // The lodge's cameras are stacked by depth: the view 0, the rifle's view 1, the thermal
        // scope 2, the targets' kill cameras 3 and the action camera 4. A new camera has to find
        // its place in this order.
        auto& camera = view.addComponent<engine::Camera>(engine::CameraDesc{.fieldOfView = 50, .farClip = 300, .depth = 0});
        view.addComponent<engine::AudioListener>();
        GameObject& gunView = scene.createObject("GunView", &view.transform());
        // Clearing only the depth keeps the main view's picture and draws the rifle's view over
        // it; a colour clear would wipe out what lies beneath.
        gunView.addComponent<engine::Camera>(engine::CameraDesc{.fieldOfView = 30, .farClip = 300, .depth = 1, .clear = engine::CameraClear::DepthOnly});
        gunView.setActive(false);
        GameObject& actionCam = scene.createObject("ActionCam");
        // The near plane is drawn in to 0.02 because this camera follows a bullet 9 cm long from
        // about a metre away or little more.
        actionCam.addComponent<engine::Camera>(engine::CameraDesc{.fieldOfView = 40, .nearClip = 0.02f, .farClip = 300, .depth = 4});
        actionCam.setActive(false);
        GameObject& thermal = scene.createObject("ThermalScope", &view.transform());
        // As a child of the view the scope shares its position and direction, and its field of
        // view is the same 50 degrees the view starts with, so targets appear in the same place.
        // Its solid background replaces the normal picture completely.
        thermal.addComponent<engine::Camera>(engine::CameraDesc{.fieldOfView = 50, .farClip = 300, .depth = 2,
                                                                .clear = engine::CameraClear::SolidColor, .background = {0.05f, 0.02f, 0.12f, 1}});
        thermal.addComponent<game::ThermalCamView>().NormalCam = camera;
        thermal.setActive(false);

        // The reticle, 10 m ahead of the view, moved across it by a drag.
        GameObject& reticle = scene.createObject("Reticle");
        // This reads the view's forward, so it must come after the view has been aimed. The view
        // drops 0.5 over 28 m, so 10 m out the reticle is about 0.18 below eye level, near height
        // 1.52. It is not a child of the view: moveGun moves it in the world.
        reticle.transform().setPosition(view.transform().position() + view.transform().forward() * 10.0f);
        engine::MeshBuilder ring;
        ring.box({0.3f, 0.03f, 0.01f});
        ring.box({0.03f, 0.3f, 0.01f});
        reticle.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = ring.build("reticle"), .material = unlitMaterial("reticle", {1, 0.2f, 0.1f, 1}), .castShadows = false});
        reticle.addComponent<game::moveGun>().speed = 6;

        // A little to the right of, below and ahead of the eye. It is used twice, as the starting
        // point of the bullet and of the camera that follows it.
        GameObject& muzzle = scene.createObject("Muzzle", &view.transform());
        muzzle.transform().setLocalPosition({0.2f, -0.2f, 0.5f});
        // The component gets an object of its own because ActionCam, the camera it controls,
        // starts inactive. The bullet and its particles are given as prefab names, which must
        // match those in registerLodgePrefabs to the letter.
        auto& action = scene.createObject("ActionCamera").addComponent<game::ActionCamera>();
        action.Bullet = "LodgeBullet";
        action.BulletParticles = "LodgeMuzzle";
        action.MainCamera = view;
        action.Camera = actionCam;
        action.gunViewCamera = gunView;
        action.BulletInstTransform = muzzle;
        action.cameraInstTransform = muzzle;
        // The same distance as from the view at z = 0 to the furthest target, the raptor at z =
        // 34. Moving the targets further out means looking at this value again.
        action.ShotDistance = 34;
        // Bullet time in six steps: out of the barrel, slow, slower, the long glide, the approach, the strike.
        action.actioncamsettings = {
            {.Stepdistance = 5, .SteptimeScale = 0.6f, .StepCamDistance = {0.3f, 0.2f, -1}, .StepBulletScale = Vec3(1), .FieldOfView = 50, .BulletSpeed = 20},
            {.Stepdistance = 15, .SteptimeScale = 0.3f, .StepCamDistance = {0.6f, 0.2f, -0.8f}, .StepBulletScale = Vec3(1.5f), .FieldOfView = 45, .BulletSpeed = 14},
            {.Stepdistance = 35, .SteptimeScale = 0.15f, .StepCamDistance = {1, 0.3f, 0}, .StepBulletScale = Vec3(2), .FieldOfView = 40, .BulletSpeed = 10},
            {.Stepdistance = 60, .SteptimeScale = 0.1f, .StepCamDistance = {0.4f, 0.5f, 0.8f}, .StepBulletScale = Vec3(2), .FieldOfView = 35, .BulletSpeed = 10},
            {.Stepdistance = 85, .SteptimeScale = 0.2f, .StepCamDistance = {-0.6f, 0.3f, -1}, .StepBulletScale = Vec3(1.5f), .FieldOfView = 40, .BulletSpeed = 12},
            {.Stepdistance = 100, .SteptimeScale = 0.4f, .StepCamDistance = {0, 0.4f, -1.5f}, .StepBulletScale = Vec3(1), .FieldOfView = 45, .BulletSpeed = 16},
        };
        action.lastStepDistanceMini = 2;
        action.lastStepDistanceMaxi = 6;

        // The widgets.
        GameObject& canvasObject = scene.createObject("LodgeCanvas");
        canvasObject.addComponent<engine::Canvas>();
        Transform* root = &canvasObject.transform();
        action.CanvasObj = canvasObject;
        GameObject& hud = widget(scene, root, "GalleryControls", engine::fillParent());
        auto& gallery = canvasObject.addComponent<game::LodgeGallery>();
        gallery.reticle = reticle;
        gallery.camera = camera;
        gallery.score = label(scene, &hud.transform(), "Score", anchoredAt({0.5f, 0}, {0, 40}, {600, 40}), "", 28, palette::kGold);
        GameObject& missed = label(scene, root, "Missed", anchoredAt({0.5f, 0.5f}, {0, -120}, {400, 60}), "MISSED", 40, palette::kWarning).gameObject();
        missed.addComponent<game::ffSelf>().offtime = 1;
        // Starts hidden and is handed to the gallery, so the word is not on the screen when the
        // lodge opens.
        missed.setActive(false);
        gallery.missed = missed;
        GameObject& welcome = label(scene, root, "Welcome", anchoredAt({0.5f, 0.5f}, {0, -200}, {1000, 60}),
                                    "Drag to move the reticle, FIRE to shoot, BULLET TIME to follow the shot", 26).gameObject();
        welcome.addComponent<game::offSelf>().destroyTimer = 5;

        // The right-hand column has gaps of 16: THERMAL covers 400 to 464, BULLET TIME 480 to 544
        // and FIRE, which is taller, 560 to 660. The operations are given to callOp as text, so
        // renaming a method means changing the string here too; the compiler won't notice.
        GameObject& fire = lodgeButton(scene, &hud.transform(), "Fire", {1040, 560}, "FIRE", callOp(gallery, "Fire"), {200, 100});
        GameObject& bulletTime = lodgeButton(scene, &hud.transform(), "BulletTime", {1040, 480}, "BULLET TIME", callOp(action, "ActionCamCalling"));
        // The thermal scope: while it is on, a label says so and the gallery's score gives way.
        GameObject& thermalOn = label(scene, root, "ThermalOn", anchoredAt({0, 0}, {40, 100}, {300, 40}), "THERMAL", 28, palette::kGold).gameObject();
        thermalOn.setActive(false);
        // The label is switched by two opposite objects: enableobject sits on the scope and
        // DisableObject on ThermalOff, both pointing at the same label. Just one of the two should
        // be active at a time.
        thermal.addComponent<game::enableobject>().onOBJ = thermalOn;
        GameObject& thermalOff = scene.createObject("ThermalOff");
        thermalOff.addComponent<game::DisableObject>().DisObj = thermalOn;
        lodgeButton(scene, &hud.transform(), "Thermal", {1040, 400}, "THERMAL",
                    [t = Ref<GameObject>(thermal), off = Ref<GameObject>(thermalOff)] {
                        if (t && off) {
                            // The new state is read from the scope itself, so there is no separate
                            // flag to get out of step. The first press finds the scope off, turns
                            // it on and turns ThermalOff off; the second does the reverse.
                            const bool on = !t->activeSelf();
                            t->setActive(on);
                            off->setActive(!on);
                        }
                    });
        // "Hide controls": the gallery's buttons give way to a zoom slider for the view.
        GameObject& zoom = widget(scene, root, "LodgeZoom", anchoredAt({0, 0.5f}, {30, 0}, {60, 360}));
        // The slider's value is the field of view in degrees, passed straight to the camera: 20 is
        // the strongest zoom, 60 the widest view. It starts at 50 to match the camera, so the
        // picture doesn't jump at the first touch.
        auto& zoomSlider = zoom.addComponent<engine::Slider>(engine::SliderDesc{.minValue = 20, .maxValue = 60, .value = 50, .direction = engine::SliderDirection::BottomToTop});
        zoomSlider.onValueChanged.add([c = Ref<engine::Camera>(camera)](float v) { if (c) c->setFieldOfView(v); });
        zoom.setActive(false);
        auto& hider = canvasObject.addComponent<game::UiHIderShow>();
        // The HIDE CONTROLS button is left out of this list and hangs on the canvas root, so it
        // stays on the screen and can bring the others back.
        hider.Ui = {fire, bulletTime};
        hider.Slider = zoom;
        lodgeButton(scene, root, "HideControls", {1040, 20}, "HIDE CONTROLS", callOp(hider, "HIdeShowUI"));

        // The store: scopes and ammunition, each bought once with coins.
        GameObject& store = panel(scene, root, "Store", palette::kPanel);
        auto& items = store.addComponent<game::Item_Selecter>();
        items.keyPrefix = "LodgeItem";
        items.isShowItemName = items.isShowItemPrice = true;
        items.ItemName_Text = label(scene, &store.transform(), "ItemName", anchoredAt({0.5f, 0.3f}, {0, 0}, {600, 50}), "", 36);
        items.GunPrice_Text = label(scene, &store.transform(), "ItemPrice", anchoredAt({0.5f, 0.3f}, {0, 60}, {600, 40}), "", 28, palette::kGold);
        items.CurrentCoins_Text = label(scene, &store.transform(), "StoreCoins", anchoredAt({1, 0}, {-160, 40}, {300, 40}), "", 28, palette::kGold);
        items.IteBuyInfo_Text = label(scene, &store.transform(), "BuyInfo", anchoredAt({0.5f, 0.7f}, {0, 0}, {700, 40}), "", 26, palette::kWarning);
        items.IteBuyInfo_Text->gameObject().setActive(false);
        const struct {
            const char* name;
            int price;
        } wares[] = {{"4x HUNTING SCOPE", 400}, {"8x LONG-RANGE SCOPE", 900}, {"SOFT-POINT AMMUNITION", 250}, {"MATCH AMMUNITION", 600}};
        // A new row in the table above is enough for a new ware. All wares share one tube shape,
        // so only the name and the price tell them apart.
        for (const auto& w : wares) {
            engine::MeshBuilder b(true);
            b.cylinder(0.05f, 0.07f, 0.5f, 10, engine::place({0, 0, 0}, {90, 0, 0}), Vec4(0.2f, 0.2f, 0.22f, 1));
            // The models belong to the world and not to the canvas, hence no parent: they are
            // placed 3 m ahead of the viewer and to the left. Each is switched off here so that
            // the four, all at the same spot, don't show together.
            GameObject& model = prop(scene, nullptr, w.name, {-2, 1.5f, 3}, b, {1, 1, 1, 1});
            model.setActive(false);
            items.Items.push_back({.Item = model, .Item_Name = w.name, .ItemDetailPanel = {}, .Price = w.price, .isBought = false});
        }
        items.BuyButton = button(scene, &store.transform(), "Buy", anchoredAt({0.5f, 0.55f}, {0, 0}, {220, 70}), "BUY", callOp(items, "BuyItem")).gameObject();
        // OWNED has exactly the place and size of BUY, so only one of the two may be visible. It
        // is a plain label without a click of its own.
        items.SelectButton = label(scene, &store.transform(), "Owned", anchoredAt({0.5f, 0.55f}, {0, 0}, {220, 70}), "OWNED", 30, palette::kGold).gameObject();
        button(scene, &store.transform(), "PrevItem", anchoredAt({0.5f, 0.55f}, {-260, 0}, {100, 70}), "<", callOp(items, "ViewPreviousCharacter"), palette::kButtonDark);
        button(scene, &store.transform(), "NextItem", anchoredAt({0.5f, 0.55f}, {260, 0}, {100, 70}), ">", callOp(items, "ViewNextCharacter"), palette::kButtonDark);
        button(scene, &store.transform(), "CloseStore", anchoredAt({0.5f, 0.85f}, {0, 0}, {220, 64}), "CLOSE",
               [s = Ref<GameObject>(store)] { game::hide(s); }, palette::kButtonDark);
        lodgeButton(scene, root, "OpenStore", {20, 20}, "STORE", [s = Ref<GameObject>(store)] { game::show(s); });

        // The gallery's rounds: only as many open as the lodge's own progress allows.
        GameObject& rounds = panel(scene, root, "Rounds", palette::kPanel);
        auto& locks = rounds.addComponent<game::UnclokingLevels>();
        for (int i = 0; i < 3; ++i) {
            GameObject& entry = button(scene, &rounds.transform(), "Round" + std::to_string(i + 1), anchoredAt({0.5f, 0.4f}, {-260.0f + 260 * i, 0}, {220, 120}),
                                       "ROUND " + std::to_string(i + 1), [r = Ref<GameObject>(rounds)] { game::hide(r); }).gameObject();
            // The lock fills the whole button and is its child, so it lies over it and has its own
            // click: tapping a locked round asks the UnclokingLevels component instead of closing
            // the panel. Once the lock is gone, the round's button beneath can be reached.
            GameObject& lock = image(scene, &entry.transform(), "Lock", engine::fillParent(), {0, 0, 0, 0.7f}, "lock", true).gameObject();
            lock.addComponent<engine::Button>().onClick.add([l = Ref<game::UnclokingLevels>(locks)] { if (l) l->call("LevelUnlocking"); });
            // The locks are added in the order of the rounds, so index 0 belongs to round 1. The
            // first round has a lock like the others.
            locks.LockedObjects.push_back(lock);
        }
        // Created after the round buttons, so it is drawn above them, and as a child of the panel
        // it disappears when the rounds are closed.
        GameObject& lockedBox = panel(scene, &rounds.transform(), "LockedDialogue", {0, 0, 0, 0.85f});
        label(scene, &lockedBox.transform(), "Text", anchoredAt({0.5f, 0.45f}, {0, 0}, {800, 60}), "Clear the earlier rounds first", 32);
        button(scene, &lockedBox.transform(), "Ok", anchoredAt({0.5f, 0.6f}, {0, 0}, {200, 64}), "OK", callOp(locks, "LockedDialogueHiding"));
        locks.LockedDialouge = lockedBox;
        lodgeButton(scene, root, "OpenRounds", {240, 20}, "ROUNDS", [r = Ref<GameObject>(rounds)] { game::show(r); });

        // The board of the first hunts: two pages, started through an asynchronous loading screen.
        GameObject& loading = panel(scene, root, "AsyncLoading", {0.02f, 0.03f, 0.02f, 1});
        auto& loader = loading.addComponent<game::AsynLoadingScreen>();
        // Its slots start hunts 1 to 3, each in the hunt scene the level catalogue gives it.
        const game::LevelCatalogue& catalogue = game::LevelCatalogue::current();
        // The loader has three hunt slots, and the board below offers exactly three hunts. A
        // fourth button would need a slot of its own, not just a wider loop.
        loader.GamePlaySceneName1 = catalogue.sceneOf(1);
        loader.GamePlaySceneName2 = catalogue.sceneOf(2);
        loader.GamePlaySceneName3 = catalogue.sceneOf(3);
        loader.LoadingSceneMainMenu = "mainMenu";
        label(scene, &loading.transform(), "Title", anchoredAt({0.5f, 0.4f}, {0, 0}, {800, 70}), "LOADING", 52);
        GameObject& fill = widget(scene, &loading.transform(), "Fill", anchoredAt({0.5f, 1}, {0, -120}, {800, 30}));
        loader.LoadingImage = fill.addComponent<engine::Image>(engine::ImageDesc{.color = palette::kGold, .fillAmount = 0});
        loader.LoadingPercentageText = label(scene, &loading.transform(), "Percent", anchoredAt({0.5f, 1}, {0, -70}, {300, 40}), "0%", 30);
        GameObject& board = panel(scene, root, "HuntBoard", palette::kPanel);
        auto& pages = board.addComponent<game::levelSelection>();
        // Called once for each page, so every page gets its own controller with the same two
        // states. The trigger names have to stay equal to the ones levelSelection uses.
        auto pageController = [] {
            auto c = engine::AnimatorController::create("board page");
            c->addTrigger("ShowLevelPanel");
            c->addTrigger("HideLevelPanel");
            c->addState({.name = "Shown"});
            c->addState({.name = "Hidden"});
            c->addTransition({.from = "Hidden", .to = "Shown", .conditions = {{.parameter = "ShowLevelPanel"}}});
            c->addTransition({.from = "Shown", .to = "Hidden", .conditions = {{.parameter = "HideLevelPanel"}}});
            return c;
        };
        for (int page = 0; page < 2; ++page) {
            GameObject& p = widget(scene, &board.transform(), "Page" + std::to_string(page + 1), engine::fillParent());
            p.addComponent<engine::Animator>(engine::AnimatorDesc{.controller = pageController()});
            (page == 0 ? pages.LevelPanel1 : pages.LevelPanel2) = p;
        }
        for (int level = 1; level <= 3; ++level) {
            // The button hangs on LevelPanel1, which the loop above has just set, so the pages
            // must be created first. The level is captured by value and goes along as the
            // argument; the x offsets come out as -260, 0 and 260 for levels 1 to 3.
            GameObject& entry = button(scene, &pages.LevelPanel1->transform(), "Hunt" + std::to_string(level),
                                       anchoredAt({0.5f, 0.4f}, {-260.0f + 260 * (level - 1), 0}, {220, 120}), "HUNT " + std::to_string(level),
                                       [p = Ref<game::levelSelection>(pages), level] { if (p) p->call("LevelSelect", level); }).gameObject();
            GameObject& lock = image(scene, &entry.transform(), "Lock", engine::fillParent(), {0, 0, 0, 0.7f}, "lock", true).gameObject();
            // One lock for each hunt, in order, so index level - 1 belongs to the level. Unlike
            // the rounds' locks, these get no click of their own.
            pages.LockImages.push_back(lock);
        }
        label(scene, &pages.LevelPanel2->transform(), "More", anchoredAt({0.5f, 0.4f}, {0, 0}, {900, 60}),
              "The other hunts open from the menu's level selection", 28);
        pages.PreviousButton = button(scene, &board.transform(), "BoardPrev", anchoredAt({0.5f, 0.75f}, {-200, 0}, {120, 64}), "<", callOp(pages, "PreviousLevel"), palette::kButtonDark);
        pages.NextButton = button(scene, &board.transform(), "BoardNext", anchoredAt({0.5f, 0.75f}, {200, 0}, {120, 64}), ">", callOp(pages, "NextLevel"), palette::kButtonDark);
        button(scene, &board.transform(), "CloseBoard", anchoredAt({0.5f, 0.88f}, {0, 0}, {200, 64}), "CLOSE", [b = Ref<GameObject>(board)] { game::hide(b); }, palette::kButtonDark);
        // The board doesn't load a hunt itself: it is given the loading panel, whose component
        // holds the scene names set above.
        pages.LoadAsynScreen = loading;
        lodgeButton(scene, root, "OpenBoard", {460, 20}, "HUNTS", [b = Ref<GameObject>(board)] { game::show(b); });

        // Through the door: the showcase room, after a short timed loading screen.
        GameObject& door = panel(scene, root, "ShowcaseLoading", {0.02f, 0.03f, 0.02f, 1});
        auto& timed = door.addComponent<game::LoadingScreen>();
        timed.LoadingSceneName = kShowcaseScene;
        timed.maxtime = 1.5f;
        timed.LoadingText = label(scene, &door.transform(), "Percent", anchoredAt({0.5f, 1}, {0, -70}, {300, 40}), "0 %", 30);
        GameObject& doorFill = widget(scene, &door.transform(), "Fill", anchoredAt({0.5f, 1}, {0, -120}, {800, 30}));
        timed.SliderImg = doorFill.addComponent<engine::Image>(engine::ImageDesc{.color = palette::kGold, .fillAmount = 0});
        lodgeButton(scene, root, "Showcase", {680, 20}, "TROPHY ROOM", [d = Ref<GameObject>(door)] { game::show(d); });
        // Back to the menu by way of the start scene.
        auto& back = canvasObject.addComponent<game::MiniGameIndex>();
        lodgeButton(scene, root, "Back", {20, 640}, "BACK", callOp(back, "LoadScene"));
        // The loading screens cover everything.
        loading.transform().setSiblingIndex(root->childCount());
        // The child count is one past the last index, so each call moves its panel to the end,
        // where it is drawn on top. The door comes second and ends up above the other. A widget
        // added to the root after this would lie over both.
        door.transform().setSiblingIndex(root->childCount());
        addFocusRing(scene);
        addLodgeBackWays(scene);
    });
    build.step([&scene] {
        buildTrophy(scene, nullptr);
        // The radius of 0.4 is the one the dog's agent was given; if one changes, the other should
        // follow, or the dog will be sent through gaps that don't fit it.
        scene.engine().subsystem<engine::NavMeshWorld>().build(scene, engine::NavBakeSettings{.cellSize = 0.5f, .agentRadius = 0.4f});
    });
}

// ---- 3. the showcase room and the menu's entry ----------------------------------------------------

void buildShowcaseScene(engine::SceneBuild& build) {
    // The room is built in one step, with no navigation mesh, since nothing in it walks: four
    // models turn before a fixed camera.
    Scene& scene = build.scene();
    build.step([&scene] {
        GameObject& view = scene.createObject("ShowcaseCamera");
        view.setTag("MainCamera");
        view.transform().setPosition({0, 2.2f, -9});
        view.transform().lookAt({0, 1, 0});
        view.addComponent<engine::Camera>(engine::CameraDesc{.fieldOfView = 45, .clear = engine::CameraClear::SolidColor, .background = {0.08f, 0.07f, 0.06f, 1}});
        GameObject& sun = scene.createObject("Sun");
        sun.transform().setEulerAngles({45, 20, 0});
        sun.addComponent<engine::Light>();
        int i = 0;
        for (art::Species s : {art::Species::Deer, art::Species::Bison, art::Species::Raptor, art::Species::Triceratops}) {
            GameObject& plinth = scene.createObject(std::string(art::speciesName(s)) + "Plinth");
            // The plinths stand 4 m apart at x = -6, -2, 2 and 6, centred on the point the camera
            // looks at. A fifth species would land at 10 and put the row off centre.
            plinth.transform().setPosition({-6.0f + 4 * i++, 0, 0});
            GameObject& model = art::buildAnimal(scene, s, &plinth.transform());
            model.transform().setLocalScale(Vec3(s == art::Species::Triceratops || s == art::Species::Bison ? 0.6f : 1));
            // The spin is on the plinth and the scale on the model below it, so the reduced
            // Triceratops and bison turn about the same upright axis as the others.
            auto& spin = plinth.addComponent<game::rotaTion>();
            spin.RotaeAxis = {0, 1, 0};
            spin.Speed = 25;
        }
        GameObject& canvasObject = scene.createObject("ShowcaseCanvas");
        canvasObject.addComponent<engine::Canvas>();
        label(scene, &canvasObject.transform(), "Title", anchoredAt({0.5f, 0}, {0, 60}, {900, 70}), "THE TROPHY ROOM", 48, palette::kGold);
        // The room closes after a while and the menu returns.
        canvasObject.addComponent<game::SceneSwitch>().time = 20;
    });
}

// Registers the two prefabs that the lodge's action camera asks for by name. This has to happen
// before the first shot; the functions given here run later, once for each copy, so they must not
// depend on anything local to this call.
void registerLodgePrefabs(engine::Engine& engine) {
    engine.registerPrefab("LodgeBullet", [](Scene& scene, Transform* parent) -> GameObject& {
        GameObject& bullet = scene.createObject("LodgeBullet", parent);
        GameObject& model = scene.createObject("Model", &bullet.transform());
        engine::MeshBuilder b(true);
        // The tapered cylinder is built upright and laid along the forward axis by the 90 degree
        // turn. It sits on a child, so the bullet's own axes and its physics are not affected by
        // that turn.
        b.cylinder(0.02f, 0.005f, 0.09f, 8, engine::place({0, 0, 0}, {90, 0, 0}), Vec4(0.8f, 0.6f, 0.25f, 1));
        model.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = b.build("lodge bullet"), .material = litMaterial("brass", {1, 1, 1, 1}), .castShadows = false});
        // The collider's radius is four times the widest drawn one (0.08 against 0.02), so a shot
        // that looks like a near graze still counts as a hit.
        bullet.addComponent<engine::SphereCollider>(engine::SphereColliderDesc{.radius = 0.08f});
        // Without gravity the bullet keeps a straight line, so it goes where it was aimed, however
        // much bullet time stretches the flight.
        bullet.addComponent<engine::Rigidbody>(engine::RigidbodyDesc{.mass = 0.01f, .useGravity = false});
        auto& travel = bullet.addComponent<game::BulletTravel>();
        travel.BloodPAaarticles = "Blood";
        // The same speed as in the first of the bullet-time steps, so the flight begins without a
        // jump.
        travel.BulletSpeed = 20;
        travel.DestroyTime = 8;
        return bullet;
    });
    engine.registerPrefab("LodgeMuzzle", [](Scene& scene, Transform* parent) -> GameObject& {
        GameObject& puff = scene.createObject("LodgeMuzzle", parent);
        puff.addComponent<engine::ParticleSystem>(art::muzzleFlashEffect());
        // Each shot creates a new puff, so each one has to remove itself or they would pile up
        // over a long visit.
        puff.addComponent<game::destroyAfter>().destroyTime = 1;
        return puff;
    });
}

// Adds the way into the lodge to the menu. The loading panel goes on the canvas root and only the
// button on the main panel, so the loading screen can cover the whole menu and doesn't vanish if
// the main panel is hidden.
void addLodgeEntry(Scene& scene, Transform* mainPanel, Transform* root) {
    GameObject& loading = panel(scene, root, "LodgeLoading", {0.02f, 0.03f, 0.02f, 1});
    auto& loader = loading.addComponent<game::AsynLoadingScreen>();
    // Only the first slot is filled, because the button below calls only "GamePlay1". The loader
    // is the component the lodge uses for its hunts, here with a single destination.
    loader.GamePlaySceneName1 = kLodgeScene;
    label(scene, &loading.transform(), "Title", anchoredAt({0.5f, 0.4f}, {0, 0}, {800, 70}), "TO THE LODGE", 52);
    GameObject& fill = widget(scene, &loading.transform(), "Fill", anchoredAt({0.5f, 1}, {0, -120}, {800, 30}));
    loader.LoadingImage = fill.addComponent<engine::Image>(engine::ImageDesc{.color = palette::kGold, .fillAmount = 0});
    loader.LoadingPercentageText = label(scene, &loading.transform(), "Percent", anchoredAt({0.5f, 1}, {0, -70}, {300, 40}), "0%", 30);
    button(scene, mainPanel, "Lodge", anchoredAt({0.5f, 0.5f}, {0, 250}, {280, 70}), "THE LODGE", callOp(loader, "GamePlay1"), palette::kButtonDark, 26);
}

} // namespace content
