// The pickup in the hunt scenes.
//
//   1. sounds of the engine and the tyres
//   2. the pickup: body, wheels, views, lights, driver, zones, markers
//   3. the widgets: walking stick, driving controls, the drive and get-out buttons
//   4. the build step (the drive's level set-up is game/driving/HuntDriveSetup)
#include "content/scenes/HuntVehicle.h"

#include "content/scenes/HuntHunter.h"

#include <cmath>
#include <stdexcept>

#include "content/DrivingTable.h"
#include "content/LevelTable.h"
#include "content/art/Gear.h"
#include "content/art/Hunters.h"
#include "content/art/Materials.h"
#include "content/scenes/Models.h"
#include "content/scenes/Widgets.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/Renderers.h"
#include "engine/ui/TouchControls.h"
#include "game/driving/CarShop.h"
#include "game/driving/HuntDriveSetup.h"
#include "game/driving/HunterWalk.h"
#include "game/driving/LookAtCamera.h"
#include "game/driving/PedalTriggers.h"
#include "game/driving/PickupFeedback.h"
#include "game/driving/PickupFollowCamera.h"
#include "game/driving/PlayersControles.h"
#include "game/driving/SelectCharStyled.h"
#include "game/driving/car.h"
#include "game/driving/controleHnadler.h"
#include "game/hunt/LevelsOnOffMAnager.h"
#include "game/hunt/gameHandler.h"
#include "game/shooting/PlayerLook.h"
#include "game/state/GameManager.h"
#include "game/util/Scene.h"

namespace content {

using engine::anchoredAt;
using engine::Quat;
using engine::Ref;
using engine::Vec3;
using engine::Vec4;

namespace {

constexpr float kWheelTop = 0.665f;   // suspension tops: the axles settle at the wheel radius
// The wheel hangs between 0.665 and 0.665 - 0.35 = 0.315 above the pickup's origin. With gravity
// near 9.81 each wheel bears about 1500 * 9.81 / 4 = 3680, which presses a spring of 35000 in by
// about 0.105 and leaves the axle at about 0.42. A change to mass, spring or travel therefore
// changes how high the body rides.
constexpr float kTravel = 0.35f;
constexpr float kMass = 1500;
// Fixed slots in the engine's table of layers. zoneLayer and vehicleLayer give them their names on
// use, so nothing else may claim 10 or 12.
constexpr int kZoneLayer = 10;
constexpr int kVehicleLayer = 12;

// ---- 1. sounds -----------------------------------------------------------------------------------

std::shared_ptr<const engine::AudioClip> engineClip() {
    // The clip is computed at the first call and then shared by all later ones; the static pointer
    // keeps it alive until the program ends.
    static const auto clip = [] {
        // One second of a low four-cylinder drone: whole cycles of every harmonic, so it loops clean.
        constexpr int rate = 22050;
        std::vector<int16_t> samples(rate);
        for (int i = 0; i < rate; ++i) {
            const float t = static_cast<float>(i) / rate;
            float v = 0;
            const float base = 2 * 3.14159265f * 55 * t;
            v += 0.55f * std::sin(base) + 0.25f * std::sin(2 * base + 0.3f) + 0.12f * std::sin(4 * base + 1.1f);
            // Half the base is 27.5 Hz, which does not fit a whole number of cycles into the
            // second. The 7 Hz factor does, and it is zero at both ends, so the product meets
            // itself at the seam without a jump. A throb rate that is not a whole number would
            // bring a click into the loop.
            v += 0.08f * std::sin(2 * 3.14159265f * 7 * t) * std::sin(base * 0.5f); // a slow throb
            // The four amplitudes add up to 0.55 + 0.25 + 0.12 + 0.08 = 1, so the clamp is only a
            // guard for later changes. Scaling by 20000 stays well under the 16-bit limit of
            // 32767.
            samples[size_t(i)] = static_cast<int16_t>(std::clamp(v, -1.0f, 1.0f) * 20000);
        }
        return engine::AudioClip::create({.name = "pickupEngine", .sampleRate = rate, .samples16 = std::move(samples)});
    }();
    return clip;
}

std::shared_ptr<const engine::AudioClip> skidClip() {
    static const auto clip = [] {
        // Hissing squeal: noise pushed through a narrow resonance near 900 Hz.
        constexpr int rate = 22050;
        // Half a second of sound, 11025 samples.
        std::vector<int16_t> samples(rate / 2);
        uint32_t seed = 12345;
        float y1 = 0, y2 = 0;
        // w is the resonance as an angle per sample, about 0.256 radians. r sets how narrow it is,
        // here roughly 100 Hz wide, and must stay below 1: at 1 the filter would ring on without
        // fading, and above it the output would grow without limit.
        const float w = 2 * 3.14159265f * 900 / rate, r = 0.985f;
        for (auto& s : samples) {
            // A small generator with a fixed seed, so the squeal is the same in every run. Its
            // overflow is intended, as unsigned arithmetic wraps. Dropping the low 8 bits, the
            // least random ones, leaves 24, which the next line maps to a range from -1 to just
            // under 1.
            seed = seed * 1664525u + 1013904223u;
            const float noise = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
            const float y = noise * 0.08f + 2 * r * std::cos(w) * y1 - r * r * y2;
            // The older output must be moved on before y1 is overwritten, or both would hold the
            // newest sample and the resonance would be lost.
            y2 = y1;
            y1 = y;
            s = static_cast<int16_t>(std::clamp(y * 0.6f, -1.0f, 1.0f) * 20000);
        }
        return engine::AudioClip::create({.name = "pickupSkid", .sampleRate = rate, .samples16 = std::move(samples)});
    }();
    return clip;
}

// Returns the first object with exactly this name, or null. It walks through all the objects of
// the scene, which is fine while building but too slow for every frame. Callers decide whether a
// missing object is an error.
GameObject* findNamed(Scene& scene, std::string_view name) {
    for (GameObject* o : scene.allObjects())
        if (o->name() == name) return o;
    return nullptr;
}

// Names the slot only if it does not have the right name yet, so it can be called as often as
// needed. Another name already in that slot is replaced.
int zoneLayer() {
    if (engine::layerName(kZoneLayer) != drive::kLayer) engine::setLayerName(kZoneLayer, drive::kLayer);
    return kZoneLayer;
}

int vehicleLayer() {
    if (engine::layerName(kVehicleLayer) != drive::kVehicleLayer) engine::setLayerName(kVehicleLayer, drive::kVehicleLayer);
    return kVehicleLayer;
}

// ---- 2. the pickup ---------------------------------------------------------------------------------

struct PickupParts {
    // What the build step needs from the finished rig in order to connect it to the widgets, the
    // setup and the switch.
    Ref<GameObject> root;
    Ref<game::car> vehicle;
    Ref<GameObject> driveZone, marker;
};

// The plate reaches from y 0 up to 0.9, and the cone is turned over and set 0.35 lower, half its
// height, so that it continues downward from the plate's lower edge. The origin is thus where the
// two meet, not the tip.
engine::MeshPtr markerMesh(Vec4 colour) {
    engine::MeshBuilder b(true);
    // A downward arrow plate: faces +z, so a billboard turns it to the camera.
    b.box({0.7f, 0.9f, 0.06f}, engine::place({0, 0.45f, 0}), colour);
    b.cone(0.6f, 0.7f, 4, engine::place({0, -0.35f, 0}, {180, 45, 0}), colour);
    return b.build("drive marker");
}

// Builds the model first, because the wheels, the steering wheel and the back lights are then
// looked up in it by name; one that is not found is left out without an error. The drive button
// must exist already, since the zone around the pickup keeps it. The rig comes back at rest, with
// its car component disabled and its body kinematic.
PickupParts buildPickupRig(Scene& scene, const VehicleEntry& v, int hunter, GameObject& driveButton) {
    PickupParts parts;
    GameObject& root = art::buildPickup(scene, nullptr, Vec4(v.paint, 1));
    root.setName(drive::kPickup);
    root.setTag("PlayerPickup"); // the parking zone watches for it
    parts.root = root;
    Transform* t = &root.transform();
    // The body and its suspension rays see the vehicle layer's partners (see game::HuntDriveSetup).
    root.setLayer(vehicleLayer());

    GameObject& chassis = scene.createObject("Chassis", t);
    chassis.setLayer(vehicleLayer());
    // The box spans y 0.5 to 1.5, so its underside stays half a unit off the ground and the
    // wheels, not the box, carry the pickup.
    chassis.addComponent<engine::BoxCollider>(engine::BoxColliderDesc{.center = {0, 1.0f, 0}, .size = {1.9f, 1.0f, 5.2f}});
    // The collider is on this child and the body on the root, so both carry the tag: whichever of
    // the two a zone looks at, it finds the pickup.
    chassis.setTag("PlayerPickup");
    auto& body = root.addComponent<engine::Rigidbody>(engine::RigidbodyDesc{.mass = kMass, .isKinematic = true, .angularDrag = 0.5f});
    (void)body;

    auto& c = root.addComponent<game::car>();
    parts.vehicle = c;
    c.maxTorque = v.maxTorque;
    c.Cdrag = v.drag;
    // The rifleman is in control when the hunt opens: the pickup waits on its parking brake (see
    // game::HuntDriveSetup), not reading the controls.
    c.setEnabled(false);
    GameObject& com = scene.createObject("CentreOfMass", t);
    // Near the bottom of the chassis box instead of at its middle height of 1, which makes the
    // pickup harder to roll over in a bend.
    com.transform().setLocalPosition({0, 0.55f, 0.2f});
    c.centerOfMass = com;

    // These five arrays are read with the same n, so their order must agree. For n = 2 they give
    // RR, WheelBR, the place {0.85, kWheelTop, -1.6}, WheelRearRight and wheelRR: the model writes
    // B for the back wheels where the car writes R.
    const char* corner[] = {"FR", "FL", "RR", "RL"};
    const char* model[] = {"WheelFR", "WheelFL", "WheelBR", "WheelBL"};
    const Vec3 at[] = {{0.85f, kWheelTop, 1.6f}, {-0.85f, kWheelTop, 1.6f}, {0.85f, kWheelTop, -1.6f}, {-0.85f, kWheelTop, -1.6f}};
    Ref<engine::WheelCollider>* colliders[] = {&c.WheelFrontRight, &c.WheelFrontLeft, &c.WheelRearRight, &c.WheelRearLeft};
    Ref<GameObject>* models[] = {&c.wheelFR, &c.wheelFL, &c.wheelRR, &c.wheelRL};
    for (int n = 0; n < 4; ++n) {
        GameObject& w = scene.createObject(std::string("WheelCollider") + corner[n], t);
        w.transform().setLocalPosition(at[n]);
        *colliders[n] = w.addComponent<engine::WheelCollider>(engine::WheelColliderDesc{
            .radius = art::kPickupWheelRadius, .suspensionDistance = kTravel, .suspensionSpring = 35000, .suspensionDamper = 4500,
            .friction = 1.6f});
        // The collider and the visible wheel are separate objects. If the model has no wheel of
        // this name, the collider still carries the pickup and the car's reference stays empty.
        if (Transform* m = t->find(model[n])) *models[n] = m->gameObject();
    }
    Transform* steering = t->find("Body/SteeringWheel");
    if (steering) c.steerWheel = steering->gameObject();
    for (const char* light : {"Body/BackLightL", "Body/BackLightR"})
        if (Transform* l = t->find(light)) c.backLights.push_back(l->gameObject());

    // Views: behind the pickup (the follow camera), the driver's seat, high above.
    struct View {
        const char* name;
        Vec3 at, lookAt;
    };
    // Places and targets are in the pickup's own space. The order here is the order in the car's
    // cams list, so moving a row changes the index of its view.
    const View views[] = {{"ChaseView", {0, 3.4f, -9.0f}, {0, 1.2f, 3}},
                          {"CabView", {0.4f, 1.72f, 0.25f}, {0.4f, 1.45f, 8}},
                          {"HighView", {-6, 11, -13}, {0, 0.5f, 4}}};
    for (const View& view : views) {
        GameObject& o = scene.createObject(view.name, t);
        o.transform().setLocalPosition(view.at);
        o.transform().setRotation(engine::quatFromEulerDegrees({0, 0, 0}));
        // lookAt takes a point in the world, so the target is converted first, and the position
        // must be set before, as the direction depends on it. ChaseView looks from height 3.4 to
        // 1.2 over a distance of 12, about 10 degrees downward.
        o.transform().lookAt(root.transform().transformPoint(view.lookAt));
        c.cams.push_back(o);
    }

    // The driver: the hunter the player picked, in the right-hand seat, his hands on the wheel.
    GameObject& driver = scene.createObject("Driver", &root.transform());
    // The same x of 0.4 as CabView, so the cab camera looks out from the driver's seat. Move the
    // two together.
    driver.transform().setLocalPosition({0.4f, 1.0f, 0.0f});
    art::buildHunter(scene, hunter, &driver.transform(), true);
    if (steering) {
        // As children of the steering wheel the hands turn with it. A model without a steering
        // wheel gets no hands, and the car's reference to them stays empty.
        GameObject& hands = scene.createObject("Hands", &steering->gameObject().transform());
        engine::MeshBuilder b(true);
        for (float s : {-1.0f, 1.0f}) b.box({0.08f, 0.1f, 0.12f}, engine::place({s * 0.17f, 0.02f, 0}), {0.86f, 0.68f, 0.55f, 1});
        hands.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = b.build("driver hands"), .material = art::material(art::Look::Solid)});
        c.hands = hands;
    }

    // The zone around the pickup that offers the drive to the hunter on foot.
    GameObject& zone = scene.createObject("DriveZone", t);
    // A trigger, so it stops nobody. Around a body of 1.9 by 5.2 it reaches 2.55 units out at the
    // sides and 1.65 at the front and back.
    zone.addComponent<engine::BoxCollider>(engine::BoxColliderDesc{.center = {0, 1.5f, 0}, .size = {7, 3, 8.5f}, .isTrigger = true});
    zone.addComponent<game::controleHnadler>().ControleButton = driveButton;
    parts.driveZone = zone;

    // Engine and tyres.
    GameObject& engineObject = scene.createObject("EngineSound", t);
    engineObject.transform().setLocalPosition({0, 0.9f, 1.8f});
    auto& engineSource = engineObject.addComponent<engine::AudioSource>(
        engine::AudioSourceDesc{.clip = engineClip(), .volume = 0.5f, .loop = true, .spatialBlend = 0.6f});
    GameObject& skidObject = scene.createObject("SkidSound", t);
    auto& skidSource = skidObject.addComponent<engine::AudioSource>(
        engine::AudioSourceDesc{.clip = skidClip(), .volume = 0.6f, .loop = true, .spatialBlend = 0.6f});
    // The speed label is still missing here; buildHuntVehicle hands it over once the rig and the
    // widgets are both there.
    auto& feedback = root.addComponent<game::PickupFeedback>();
    feedback.vehicle = c;
    feedback.engineSound = engineSource;
    feedback.skidSound = skidSource;

    // A marker over the pickup that turns to whoever looks for it.
    GameObject& marker = scene.createObject("PickupMarker", t);
    marker.transform().setLocalPosition({0, 4.2f, 0});
    marker.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{
        .mesh = markerMesh({0.95f, 0.75f, 0.2f, 1}), .material = art::material(art::Look::Glow), .castShadows = false});
    marker.addComponent<game::LookAtCamera>();
    parts.marker = marker;
    return parts;
}

// ---- 3. the widgets --------------------------------------------------------------------------------

struct DriveWidgets {
    // The first four are kept as objects because they are shown and hidden; brake, view and cam
    // are kept as buttons because only their events are needed.
    Ref<GameObject> walk, driving, driveButton, getOutButton;
    Ref<engine::Label> speed;
    Ref<engine::Button> brake, view, cam;
};

// The buttons are made without an action, as the car and the switch they act on do not exist yet;
// buildHuntVehicle adds the actions at its end. The walking group starts visible and the driving
// group hidden. Both sticks use the lower left corner, so the groups must not be shown together.
DriveWidgets buildDriveWidgets(Scene& scene, Transform* playScreen) {
    DriveWidgets w;
    GameObject& walk = widget(scene, playScreen, drive::kWalkControls, engine::fillParent());
    GameObject& walkStick = widget(scene, &walk.transform(), "WalkStick", anchoredAt({0, 1}, {150, -150}, {220, 220}));
    walkStick.addComponent<engine::VirtualJoystick>(engine::VirtualJoystickDesc{.deadZone = 0.1f});
    label(scene, &walk.transform(), "WalkHint", anchoredAt({0.5f, 0}, {0, 120}, {900, 40}), "Walk to the pickup", 28);
    w.walk = walk;

    GameObject& driving = widget(scene, playScreen, drive::kDrivingControls, engine::fillParent());
    driving.setActive(false);
    Transform* d = &driving.transform();
    GameObject& stick = widget(scene, d, "DriveStick", anchoredAt({0, 1}, {160, -160}, {240, 240}));
    stick.addComponent<engine::VirtualJoystick>(engine::VirtualJoystickDesc{.deadZone = 0.08f});
    w.brake = button(scene, d, "BrakeButton", anchoredAt({1, 1}, {-60, -60}, {170, 130}), "BRAKE", nullptr, palette::kWarning, 30);
    w.view = button(scene, d, "ViewButton", anchoredAt({1, 1}, {-250, -60}, {130, 100}), "VIEW", nullptr, palette::kButtonDark, 26);
    w.cam = button(scene, d, "CamButton", anchoredAt({1, 1}, {-250, -180}, {130, 80}), "CAM", nullptr, palette::kButtonDark, 24);
    w.speed = label(scene, d, drive::kSpeedText, anchoredAt({0.5f, 1}, {0, -40}, {300, 60}), "0 km/h", 40, palette::kText);

    // The drive and get-out buttons share one place and belong to neither group, so switching the
    // groups does not touch them. Each is handed to the handler of its own zone, and both start
    // hidden.
    w.driveButton = button(scene, playScreen, drive::kDriveButton, anchoredAt({0.5f, 1}, {0, -170}, {260, 90}), "DRIVE", nullptr)
                        .gameObject();
    w.driveButton->setActive(false);
    w.getOutButton = button(scene, playScreen, drive::kGetOutButton, anchoredAt({0.5f, 1}, {0, -170}, {260, 90}), "GET OUT", nullptr)
                         .gameObject();
    w.getOutButton->setActive(false);
    w.driving = driving;
    return w;
}

} // namespace

// ---- 4. the build step -------------------------------------------------------------------------------

void buildHuntVehicle(Scene& scene, const Environment& environment) {
    // The table is read in every hunt scene, even one without a drive, so a file that fails to
    // load stops the build of any of them.
    auto loaded = loadDrivingTable(dataFolder() / "driving.toml");
    if (!loaded) throw std::runtime_error(loaded.error);
    auto table = std::make_shared<const DrivingTable>(std::move(*loaded.table));
    // Every hunt shows the picked hunter where he stands, and in the kill camera's wide shot.
    if (GameObject* rifleman = findNamed(scene, "Player")) buildHuntHunter(scene, *rifleman);
    // Both ends of the scene's range count: in a scene for levels 5 to 9, an entry for level 9
    // brings in the pickup and one for level 10 does not. The hunter is built above this test, so
    // scenes without a drive have him too.
    bool any = false;
    for (const DriveEntry& d : table->drives) any = any || (d.level >= environment.firstLevel && d.level <= environment.lastLevel);
    if (!any) return;

    GameObject* scripts = findNamed(scene, "Scripts");
    GameObject* canvas = findNamed(scene, "HuntCanvas");
    auto* controller = scripts ? scripts->getComponent<game::gameHandler>() : nullptr;
    auto* positions = scripts ? scripts->getComponent<game::PlayerPositionHandler>() : nullptr;
    // All of these are checked before anything of the drive is built, so a scene lacking one of
    // them fails with its name in the message and not halfway through the wiring. The code below
    // uses the pointers without further tests.
    if (!controller || !positions || !canvas || !controller->AfterObj || !controller->PlayerCom1)
        throw std::runtime_error("hunt scene \"" + scene.name() + "\": the pickup needs the Scripts controllers and the HuntCanvas");
    GameObject& player = *controller->PlayerCom1;
    Transform* playScreen = &controller->AfterObj->transform();

    // An index past the end of the table counts as no pickup: with three vehicles, 2 stays 2 and 3
    // becomes -1. Any negative value means the same below.
    int vehicle = game::CarShop::drivenVehicle();
    if (vehicle >= static_cast<int>(table->vehicles.size())) vehicle = -1;
    const int hunter = game::SelectCharStyled::currentChar;

    // The setup is added even when there is no pickup, and knows that from its negative vehicle.
    // Fields it needs in that case must be filled before the return below; the rest can only be
    // filled after it.
    auto& setup = scripts->addComponent<game::HuntDriveSetup>();
    setup.drives = table->drives;
    setup.vehicle = vehicle;
    setup.player = player;
    setup.spawns = positions->PlayerSpawnPoint;
    setup.look = player.getComponent<game::PlayerLook>();
    if (vehicle < 0) return; // no pickup to drive: the hunts start on the stand
    setup.zoneLayer = zoneLayer();
    setup.vehicleLayer = vehicleLayer();
    setup.hunterLayer = ignoreRaycastLayer();
    setup.hitZoneLayer = possibleTargetLayer();

    // The widgets come before the rig, because the rig's drive zone needs the drive button. The
    // actions follow at the end, when both exist.
    DriveWidgets w = buildDriveWidgets(scene, playScreen);
    PickupParts p = buildPickupRig(scene, table->vehicles[size_t(vehicle)], hunter, *w.driveButton);
    game::car& c = *p.vehicle;
    setup.pickup = p.root;
    setup.walkControls = w.walk;
    setup.driveButton = w.driveButton;
    setup.getOutButton = w.getOutButton;

    // The driving camera follows the pickup while it is driven (it is one of the driving controls).
    GameObject& cameraObject = scene.createObject(drive::kDriveCamera);
    cameraObject.setTag("MainCamera");
    cameraObject.addComponent<engine::Camera>(engine::CameraDesc{.fieldOfView = 62, .nearClip = 0.1f, .farClip = 600, .depth = 0});
    cameraObject.addComponent<engine::AudioListener>();
    cameraObject.addComponent<game::PickupFollowCamera>().vehicle = c;
    // A controller's triggers are the pedals while the pickup is driven.
    cameraObject.addComponent<game::PedalTriggers>().vehicle = c;
    // Off until the switch to driving, so that it does not compete with the hunter's own camera
    // and listener. The follow camera and the pedal triggers sit on this object and rest along
    // with it.
    cameraObject.setActive(false);

    // The parking place beside the stand, where the hunter gets out.
    GameObject& parking = scene.createObject(drive::kParkingZone);
    parking.setLayer(zoneLayer());
    // At 9 by 11 it is much larger than the pickup's 1.9 by 5.2, so the driver need not park
    // exactly.
    parking.addComponent<engine::BoxCollider>(engine::BoxColliderDesc{.center = {0, 1.25f, 0}, .size = {9, 2.5f, 11}, .isTrigger = true});
    parking.addComponent<game::controleHnadler>().ControleButton = w.getOutButton;
    GameObject& flag = scene.createObject("ParkingMarker", &parking.transform());
    flag.transform().setLocalPosition({0, 3.5f, 0});
    flag.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{
        .mesh = markerMesh({0.35f, 0.85f, 0.4f, 1}), .material = art::material(art::Look::Glow), .castShadows = false});
    flag.addComponent<game::LookAtCamera>();
    setup.parkingZone = parking;
    setup.parkingMarker = flag;

    // The switch between the hunter on foot and the driver.
    auto& controls = scripts->addComponent<game::PlayersControles>();
    controls.PickUp = p.root;
    controls.Player = player;
    // The hunter who walks and the one who shoots are the same object here, though the switch has
    // a field for each.
    controls.Sniper = player;
    // The running level's stand replaces this when the level starts.
    for (const Ref<GameObject>& spawn : positions->PlayerSpawnPoint)
        if (spawn && !controls.PlayerPsition) controls.PlayerPsition = spawn;
    // The two lists are the sides of the switch. The driving camera counts as a driving control,
    // and the pickup's marker belongs to the side on foot, as the driver has no need to find the
    // pickup.
    controls.PickUpControles = {w.driving, cameraObject};
    // The shooting widgets are added below by the names buildHuntUi gives them. A name that finds
    // nothing is skipped without an error, so after a rename there that widget would no longer
    // follow the switch.
    controls.SniperControles = {w.walk, p.marker};
    for (const char* name : {"BulletBaseContainer", "ZoomSlider", "Aim", "TotalBullets", "RemainingBullets"})
        if (Transform* t = playScreen->find(name)) controls.SniperControles.push_back(t->gameObject());
    setup.controls = controls;

    auto& walk = player.addComponent<game::HunterWalk>();
    // Walking starts disabled, and the setup gets the component so that it can enable it for a
    // level that begins with a drive.
    walk.setEnabled(false);
    setup.walk = walk;

    // Wiring: pedals and views through press and release, the switch, and the arrival.
    Ref<game::car> vehicleRef(c);
    // Brake and view act for as long as they are held, so they need both the press and the
    // release; with only the first, the brake would never be let go. The camera button needs just
    // a click.
    w.brake->onPress.add(callOp(c, "BreakeDown"));
    w.brake->onRelease.add(callOp(c, "BreakeUp"));
    w.view->onPress.add(callOp(c, "CameDown"));
    w.view->onRelease.add(callOp(c, "CameUp"));
    w.cam->onClick.add(callOp(c, "BtnSwitchCame"));
    if (auto* feedback = p.root->getComponent<game::PickupFeedback>()) feedback->speedText = w.speed;
    w.driveButton->getComponent<engine::Button>()->onClick.add(callOp(controls, "ShiftControles"));
    engine::Button& getOut = *w.getOutButton->getComponent<engine::Button>();
    // Both buttons call the same ShiftControles, which therefore has to work in either direction.
    // Getting out also reports the arrival, and that listener is added second, after the one that
    // gives control back to the hunter.
    getOut.onClick.add(callOp(controls, "ShiftControles"));
    getOut.onClick.add(callOp(setup, "ArriveAtStand"));
    // The drive's buttons sit under the pause button and the panels that open over the play screen.
    (void)canvas;
}

} // namespace content
