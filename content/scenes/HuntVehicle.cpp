// The pickup in the hunt scenes.
//
//   1. sounds of the engine and the tyres
//   2. the level set-up of a drive: where the pickup waits, where the hunter sets out, arriving
//   3. the pickup: body, wheels, views, lights, driver, zones, markers
//   4. the widgets: walking stick, driving controls, the drive and get-out buttons
//   5. the build step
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
constexpr float kTravel = 0.35f;
constexpr float kMass = 1500;
constexpr int kZoneLayer = 10;
constexpr int kVehicleLayer = 12;

// ---- 1. sounds -----------------------------------------------------------------------------------

std::shared_ptr<const engine::AudioClip> engineClip() {
    static const auto clip = [] {
        // One second of a low four-cylinder drone: whole cycles of every harmonic, so it loops clean.
        constexpr int rate = 22050;
        std::vector<int16_t> samples(rate);
        for (int i = 0; i < rate; ++i) {
            const float t = static_cast<float>(i) / rate;
            float v = 0;
            const float base = 2 * 3.14159265f * 55 * t;
            v += 0.55f * std::sin(base) + 0.25f * std::sin(2 * base + 0.3f) + 0.12f * std::sin(4 * base + 1.1f);
            v += 0.08f * std::sin(2 * 3.14159265f * 7 * t) * std::sin(base * 0.5f); // a slow throb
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
        std::vector<int16_t> samples(rate / 2);
        uint32_t seed = 12345;
        float y1 = 0, y2 = 0;
        const float w = 2 * 3.14159265f * 900 / rate, r = 0.985f;
        for (auto& s : samples) {
            seed = seed * 1664525u + 1013904223u;
            const float noise = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
            const float y = noise * 0.08f + 2 * r * std::cos(w) * y1 - r * r * y2;
            y2 = y1;
            y1 = y;
            s = static_cast<int16_t>(std::clamp(y * 0.6f, -1.0f, 1.0f) * 20000);
        }
        return engine::AudioClip::create({.name = "pickupSkid", .sampleRate = rate, .samples16 = std::move(samples)});
    }();
    return clip;
}

GameObject* findNamed(Scene& scene, std::string_view name) {
    for (GameObject* o : scene.allObjects())
        if (o->name() == name) return o;
    return nullptr;
}

int zoneLayer() {
    if (engine::layerName(kZoneLayer) != drive::kLayer) engine::setLayerName(kZoneLayer, drive::kLayer);
    return kZoneLayer;
}

int vehicleLayer() {
    if (engine::layerName(kVehicleLayer) != drive::kVehicleLayer) engine::setLayerName(kVehicleLayer, drive::kVehicleLayer);
    return kVehicleLayer;
}

} // namespace

// ---- 2. the level set-up of a drive ----------------------------------------------------------------

// Sets the running level's drive up when the hunt scene starts: the pickup at its trailhead, the
// hunter on foot beside it, the parking zone and the stand where he gets out. Where the level has
// no drive (or the player owns no vehicle) the pickup and its widgets stay away and the hunt
// starts on the stand as usual.
class HuntDriveSetup : public engine::Behaviour {
public:
    HuntDriveSetup() { registerOp("ArriveAtStand", [this] { ArriveAtStand(); }); }

    std::shared_ptr<const DrivingTable> table;
    int vehicle = -1; // the vehicle built into the scene, -1 for none
    Ref<GameObject> pickup, parkingZone, walkControls, driveButton, getOutButton, parkingMarker;
    Ref<game::PlayersControles> controls;
    Ref<game::HunterWalk> walk;
    Ref<game::PlayerLook> look;
    Ref<GameObject> player;
    std::vector<Ref<GameObject>> spawns; // by level number

    bool driving() const { return m_drive; }

    // The hunter has stepped out at his stand: the walk is over and the rifle's look takes the
    // stand's bearings.
    void ArriveAtStand() {
        if (!m_drive || m_arrived) return;
        m_arrived = true;
        if (walk) walk->setEnabled(false);
        game::hide(walkControls);
        if (controls) std::erase(controls->SniperControles, walkControls);
        game::hide(parkingMarker);
        if (game::PlayerLook* l = look.get(); l && controls && controls->PlayerPsition) {
            const engine::Vec3 euler = controls->PlayerPsition->transform().eulerAngles();
            l->OffsetX = euler.x;
            l->OffsetY = euler.y;
            l->PlayerXTargetAngle = 0;
            l->PlayerYTargetAngle = 0;
            l->LockMove(false);
        }
    }

protected:
    void start() override {
        const int level = game::GameManager::Instance().CurrentLevelNumber;
        const DriveEntry* d = table ? table->drive(level) : nullptr;
        GameObject* stand = level >= 0 && static_cast<size_t>(level) < spawns.size() ? spawns[size_t(level)].get() : nullptr;
        if (!d || vehicle < 0 || !stand) {
            for (const auto& o : {pickup, parkingZone, walkControls, driveButton, getOutButton, parkingMarker}) game::hide(o);
            if (walk) walk->setEnabled(false);
            if (controls) controls->setEnabled(false);
            return;
        }
        m_drive = true;
        // A new scene always opens with the hunter on foot, whatever mode the last scene ended in.
        game::GameManager::Instance().IsSniperControls = false;

        auto* terrain = engine().findObjectOfType<engine::Terrain>();
        const float yaw = stand->transform().eulerAngles().y;
        const engine::Vec3 at = stand->transform().position();
        auto world = [&](engine::Vec2 local, float lift) {
            const float r = glm::radians(yaw);
            const engine::Vec2 forward{std::sin(r), std::cos(r)}, right{std::cos(r), -std::sin(r)};
            const engine::Vec2 xz = engine::Vec2{at.x, at.z} + right * local.x + forward * local.y;
            const float ground = terrain ? terrain->sampleHeight({xz.x, 0, xz.y}) : 0;
            return engine::Vec3{xz.x, ground + lift, xz.y};
        };
        if (pickup) {
            // Dropped a hand's breadth above the ground, and parked: the body is free from the
            // start, on its parking brake, so it settles onto its springs and the slope while the
            // hunt opens (the flight to the stand, the preview). Held kinematic until the hunter
            // got in, it fell those centimetres then and reached 3.6 km/h, too fast for the parking
            // brake, and rolled off down the slope by itself.
            pickup->transform().setPositionAndRotation(world({d->pickup.x, d->pickup.y}, 0.05f),
                                                       engine::quatFromEulerDegrees({0, yaw + d->pickup.z, 0}));
            if (auto* body = pickup->getComponent<engine::Rigidbody>()) body->setKinematic(false);
            if (auto* c = pickup->getComponent<game::car>()) {
                for (engine::WheelCollider* w : {c->WheelRearLeft.get(), c->WheelRearRight.get()})
                    if (w) w->setBrakeTorque(c->maxBrakeTorque);
                if (c->fourWheelDrive)
                    for (engine::WheelCollider* w : {c->WheelFrontLeft.get(), c->WheelFrontRight.get()})
                        if (w) w->setBrakeTorque(c->maxBrakeTorque);
            }
        }
        if (parkingZone) {
            parkingZone->transform().setPositionAndRotation(world(d->parking, 0), engine::quatFromEulerDegrees({0, yaw, 0}));
        }
        if (player) {
            const engine::Vec3 start = world(d->start, walk ? walk->eyeHeight : 1.6f);
            const engine::Vec3 toPickup = world({d->pickup.x, d->pickup.y}, 0) - start;
            const float heading = glm::degrees(std::atan2(toPickup.x, toPickup.z));
            player->transform().setPositionAndRotation(start, engine::quatFromEulerDegrees({0, heading, 0}));
        }
        if (controls) controls->PlayerPsition = *stand;
        if (walk) {
            walk->ground = terrain;
            walk->setEnabled(true);
        }
        if (look) look->LockMove(true);
        // The hunter's own rig never sets off the parking zone: only the pickup does.
        auto& physics = engine().subsystem<engine::PhysicsWorld>();
        physics.setLayerCollision(zoneLayer(), ignoreRaycastLayer(), false);
        // The animals' bodies (on the hunter's layer, for the zones they set off) and their hit
        // zones are kinematic: they move where their walk puts them and push aside whatever dynamic
        // body stands there, as if a deer weighed more than the pickup. A herd whose route crosses
        // the parking place would shove the parked pickup off its brakes (by some 0.3 m as a deer
        // walked along its flank on the snow of level 21). They pass it by instead, and the
        // pickup's suspension rays do not stand on them.
        physics.setLayerCollision(vehicleLayer(), ignoreRaycastLayer(), false);
        physics.setLayerCollision(vehicleLayer(), possibleTargetLayer(), false);
    }

private:
    bool m_drive = false;
    bool m_arrived = false;
};

namespace {

// ---- 3. the pickup ---------------------------------------------------------------------------------

struct PickupParts {
    Ref<GameObject> root;
    Ref<game::car> vehicle;
    Ref<GameObject> driveZone, marker;
};

engine::MeshPtr markerMesh(Vec4 colour) {
    engine::MeshBuilder b(true);
    // A downward arrow plate: faces +z, so a billboard turns it to the camera.
    b.box({0.7f, 0.9f, 0.06f}, engine::place({0, 0.45f, 0}), colour);
    b.cone(0.6f, 0.7f, 4, engine::place({0, -0.35f, 0}, {180, 45, 0}), colour);
    return b.build("drive marker");
}

PickupParts buildPickupRig(Scene& scene, const VehicleEntry& v, int hunter, GameObject& driveButton) {
    PickupParts parts;
    GameObject& root = art::buildPickup(scene, nullptr, Vec4(v.paint, 1));
    root.setName(drive::kPickup);
    root.setTag("PlayerPickup"); // the parking zone watches for it
    parts.root = root;
    Transform* t = &root.transform();
    // The body and its suspension rays see the vehicle layer's partners (see HuntDriveSetup::start).
    root.setLayer(vehicleLayer());

    GameObject& chassis = scene.createObject("Chassis", t);
    chassis.setLayer(vehicleLayer());
    chassis.addComponent<engine::BoxCollider>(engine::BoxColliderDesc{.center = {0, 1.0f, 0}, .size = {1.9f, 1.0f, 5.2f}});
    chassis.setTag("PlayerPickup");
    auto& body = root.addComponent<engine::Rigidbody>(engine::RigidbodyDesc{.mass = kMass, .isKinematic = true, .angularDrag = 0.5f});
    (void)body;

    auto& c = root.addComponent<game::car>();
    parts.vehicle = c;
    c.maxTorque = v.maxTorque;
    c.Cdrag = v.drag;
    // The rifleman is in control when the hunt opens: the pickup waits on its parking brake (see
    // HuntDriveSetup::start), not reading the controls.
    c.setEnabled(false);
    GameObject& com = scene.createObject("CentreOfMass", t);
    com.transform().setLocalPosition({0, 0.55f, 0.2f});
    c.centerOfMass = com;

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
    const View views[] = {{"ChaseView", {0, 3.4f, -9.0f}, {0, 1.2f, 3}},
                          {"CabView", {0.4f, 1.72f, 0.25f}, {0.4f, 1.45f, 8}},
                          {"HighView", {-6, 11, -13}, {0, 0.5f, 4}}};
    for (const View& view : views) {
        GameObject& o = scene.createObject(view.name, t);
        o.transform().setLocalPosition(view.at);
        o.transform().setRotation(engine::quatFromEulerDegrees({0, 0, 0}));
        o.transform().lookAt(root.transform().transformPoint(view.lookAt));
        c.cams.push_back(o);
    }

    // The driver: the hunter the player picked, in the right-hand seat, his hands on the wheel.
    GameObject& driver = scene.createObject("Driver", &root.transform());
    driver.transform().setLocalPosition({0.4f, 1.0f, 0.0f});
    art::buildHunter(scene, hunter, &driver.transform(), true);
    if (steering) {
        GameObject& hands = scene.createObject("Hands", &steering->gameObject().transform());
        engine::MeshBuilder b(true);
        for (float s : {-1.0f, 1.0f}) b.box({0.08f, 0.1f, 0.12f}, engine::place({s * 0.17f, 0.02f, 0}), {0.86f, 0.68f, 0.55f, 1});
        hands.addComponent<engine::MeshRenderer>(engine::MeshRendererDesc{.mesh = b.build("driver hands"), .material = art::material(art::Look::Solid)});
        c.hands = hands;
    }

    // The zone around the pickup that offers the drive to the hunter on foot.
    GameObject& zone = scene.createObject("DriveZone", t);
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

// ---- 4. the widgets --------------------------------------------------------------------------------

struct DriveWidgets {
    Ref<GameObject> walk, driving, driveButton, getOutButton;
    Ref<engine::Label> speed;
    Ref<engine::Button> brake, view, cam;
};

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

// ---- 5. the build step -------------------------------------------------------------------------------

void buildHuntVehicle(Scene& scene, const Environment& environment) {
    auto loaded = loadDrivingTable(dataFolder() / "driving.toml");
    if (!loaded) throw std::runtime_error(loaded.error);
    auto table = std::make_shared<const DrivingTable>(std::move(*loaded.table));
    // Every hunt shows the picked hunter where he stands, and in the kill camera's wide shot.
    if (GameObject* rifleman = findNamed(scene, "Player")) buildHuntHunter(scene, *rifleman);
    bool any = false;
    for (const DriveEntry& d : table->drives) any = any || (d.level >= environment.firstLevel && d.level <= environment.lastLevel);
    if (!any) return;

    GameObject* scripts = findNamed(scene, "Scripts");
    GameObject* canvas = findNamed(scene, "HuntCanvas");
    auto* controller = scripts ? scripts->getComponent<game::gameHandler>() : nullptr;
    auto* positions = scripts ? scripts->getComponent<game::PlayerPositionHandler>() : nullptr;
    if (!controller || !positions || !canvas || !controller->AfterObj || !controller->PlayerCom1)
        throw std::runtime_error("hunt scene \"" + scene.name() + "\": the pickup needs the Scripts controllers and the HuntCanvas");
    GameObject& player = *controller->PlayerCom1;
    Transform* playScreen = &controller->AfterObj->transform();

    int vehicle = game::CarShop::drivenVehicle();
    if (vehicle >= static_cast<int>(table->vehicles.size())) vehicle = -1;
    const int hunter = game::SelectCharStyled::currentChar;

    auto& setup = scripts->addComponent<HuntDriveSetup>();
    setup.table = table;
    setup.vehicle = vehicle;
    setup.player = player;
    setup.spawns = positions->PlayerSpawnPoint;
    setup.look = player.getComponent<game::PlayerLook>();
    if (vehicle < 0) return; // no pickup to drive: the hunts start on the stand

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
    cameraObject.setActive(false);

    // The parking place beside the stand, where the hunter gets out.
    GameObject& parking = scene.createObject(drive::kParkingZone);
    parking.setLayer(zoneLayer());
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
    controls.Sniper = player;
    // The running level's stand replaces this when the level starts.
    for (const Ref<GameObject>& spawn : positions->PlayerSpawnPoint)
        if (spawn && !controls.PlayerPsition) controls.PlayerPsition = spawn;
    controls.PickUpControles = {w.driving, cameraObject};
    controls.SniperControles = {w.walk, p.marker};
    for (const char* name : {"BulletBaseContainer", "ZoomSlider", "Aim", "TotalBullets", "RemainingBullets"})
        if (Transform* t = playScreen->find(name)) controls.SniperControles.push_back(t->gameObject());
    setup.controls = controls;

    auto& walk = player.addComponent<game::HunterWalk>();
    walk.setEnabled(false);
    setup.walk = walk;

    // Wiring: pedals and views through press and release, the switch, and the arrival.
    Ref<game::car> vehicleRef(c);
    w.brake->onPress.add(callOp(c, "BreakeDown"));
    w.brake->onRelease.add(callOp(c, "BreakeUp"));
    w.view->onPress.add(callOp(c, "CameDown"));
    w.view->onRelease.add(callOp(c, "CameUp"));
    w.cam->onClick.add(callOp(c, "BtnSwitchCame"));
    if (auto* feedback = p.root->getComponent<game::PickupFeedback>()) feedback->speedText = w.speed;
    w.driveButton->getComponent<engine::Button>()->onClick.add(callOp(controls, "ShiftControles"));
    engine::Button& getOut = *w.getOutButton->getComponent<engine::Button>();
    getOut.onClick.add(callOp(controls, "ShiftControles"));
    getOut.onClick.add(callOp(setup, "ArriveAtStand"));
    // The drive's buttons sit under the pause button and the panels that open over the play screen.
    (void)canvas;
}

} // namespace content
