/*
 * Drives the pickup from the player's input. In update, CameraSwitch picks the view, then control
 * turns the vertical axis into motor torque and SteerWheelControl turns the horizontal one into
 * front wheel angles and a turn of the cab's steering wheel. On the physics step, fixedUpdate
 * measures the speed in km/h, lets HandBrake set or free the brakes, then derives the drag that
 * control applies on later frames. While controlled is false the input is ignored, but the wheel
 * models and brake lights are still updated.
 */
#include "game/driving/car.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "game/menus/PlayerSettings.h"
#include "game/util/Scene.h"

namespace game {

namespace {
constexpr float kReverseGearSpeed = 20; // km/h: pulling back above this gives no torque
constexpr const char* kTint = "_TintColor";

// Plain functions, because forEachWheel takes a function pointer.
void setMotor(engine::WheelCollider& w, float v) { w.setMotorTorque(v); }
void setBrake(engine::WheelCollider& w, float v) { w.setBrakeTorque(v); }
void setSteer(engine::WheelCollider& w, float v) { w.setSteerAngle(v); }

engine::MeshRenderer* lightRenderer(const car::ObjectRef& light) {
    return light ? light->getComponent<engine::MeshRenderer>() : nullptr;
}
} // namespace

car::car() {
    registerOp("BreakeDown", [this] { BreakeDown(); });
    registerOp("BreakeUp", [this] { BreakeUp(); });
    registerOp("CameDown", [this] { CameDown(); });
    registerOp("CameUp", [this] { CameUp(); });
    registerOp("BtnSwitchCame", [this] { BtnSwitchCame(); });
    registerOp("invoking", [this] { invoking(); });
}

void car::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "Rigidbody", gameObject().getComponent<engine::Rigidbody>() != nullptr);
    check.require(*this, "WheelFrontRight", WheelFrontRight);
    check.require(*this, "WheelFrontLeft", WheelFrontLeft);
    check.require(*this, "WheelRearRight", WheelRearRight);
    check.require(*this, "WheelRearLeft", WheelRearLeft);
    check.require(*this, "steerWheel", steerWheel);
    check.require(*this, "cams", !cams.empty());
    check.require(*this, "backLights", !backLights.empty());
}

engine::Rigidbody* car::body() { return gameObject().getComponent<engine::Rigidbody>(); }

void car::BtnSwitchCame() {
    isCameSwitchCall = true;
    // Marks the request as a single tap, so CameraSwitch clears it after one change of view.
    m_tapPending = true;
    invoke("invoking", 0.001f);
}

void car::awake() {
    m_viewKey = PlayerSettings::load(engine().prefs()).key(PlayerAction::ChangeView);
    if (engine::Rigidbody* rb = body(); rb && centerOfMass) rb->setCenterOfMass(centerOfMass->transform().localPosition());
    if (engine::MeshRenderer* light = backLights.empty() ? nullptr : lightRenderer(backLights[0])) {
        const engine::Color tint = light->material().getColor(kTint);
        // Only the colour channels are taken; HandBrake sets the alpha to show braking.
        color.r = tint.r;
        color.g = tint.g;
        color.b = tint.b;
    } else {
        engine::logWarning("car on '{}': no brake light 0 with a renderer; the brake lights keep their tint", gameObject().path());
        m_warnedLights = true;
    }
    if (steerWheel) rot = steerWheel->transform().rotation();
    hide(hands);
    // Starts at 1, so view 0 is left as the scene has it.
    for (size_t n = 1; n < cams.size(); ++n) hide(cams[n]);
}

void car::update() {
    if (!controlled) return;
    CameraSwitch();
    control();
}

void car::CameraSwitch() {
    engine::Camera* main = engine::Camera::main();
    if (!main) {
        engine::logInfo("please add a camera to the scene with tag 'MainCamera' ");
        return;
    }
    const int views = static_cast<int>(cams.size());
    if (views == 0) {
        if (!m_warnedViews) engine::logWarning("car on '{}': no camera views to switch", gameObject().path());
        m_warnedViews = true;
        return;
    }
    // A view index set out of range in the scene counts as view 0.
    if (i < 0 || i >= views) i = 0;
    const engine::Input& input = engine().subsystem<engine::Input>();
    if ((m_viewKey != engine::Key::Unknown && input.keyDown(m_viewKey)) || isCameSwitchCall) {
        if (engine::GameObject* view = cams[static_cast<size_t>(i)].get()) view->setActive(false);
        i += 1;
        // With 3 views the order is 0, 1, 2, 0.
        if (i >= views) i = 0;
        if (engine::GameObject* view = cams[static_cast<size_t>(i)].get()) view->setActive(true);
        // The hands belong to the cab, view 1, and are hidden in the others.
        setShown(hands, i == 1);
        if (m_tapPending) {
            isCameSwitchCall = false;
            m_tapPending = false;
        }
    }
    // Repeated each frame, because PickupFollowCamera leaves the camera alone in view 1.
    if (i == 1)
        if (engine::GameObject* cab = cams[1].get())
            main->transform().setPositionAndRotation(cab->transform().position(), cab->transform().rotation());
}

// Gives -1 only when the velocity points against the forward axis; standing still counts as
// forwards.
float car::travelSign() {
    engine::Rigidbody* rb = body();
    if (!rb) return 1;
    return glm::dot(rb->velocity(), transform().forward()) < 0 ? -1.0f : 1.0f;
}

// Applies one setter to the chosen axles and skips wheels that are not set.
void car::forEachWheel(bool front, bool rear, void (*apply)(engine::WheelCollider&, float), float value) {
    for (const WheelRef* w : {&WheelFrontRight, &WheelFrontLeft, &WheelRearRight, &WheelRearLeft}) {
        const bool isFront = w == &WheelFrontRight || w == &WheelFrontLeft;
        if ((isFront ? front : rear) && *w) apply(**w, value);
    }
}

void car::control() {
    const engine::Input& input = engine().subsystem<engine::Input>();
    const float vertical = input.axis(engine::Input::kVertical);
    torque = maxTorque * vertical;
    // The speed has no sign, so this also cuts the drive when already reversing faster than the
    // limit, leaving only the drag.
    if (vertical < 0 && speed > kReverseGearSpeed) torque = 0;
    // Against the motion: subtracted going forwards, added going backwards.
    torque -= Fdrag * travelSign();
    forEachWheel(fourWheelDrive, true, setMotor, torque);
    SteerWheelControl();
}

void car::SteerWheelControl() {
    engine::Engine& e = engine();
    const float dt = e.clock().deltaTime();
    // The timer runs down to pick a new random wobble every 0.2 to 1 s or so. It scales with
    // speed, up to 20 degrees either way at 50 km/h, and moves only the steering wheel model, not
    // the road wheels.
    if (angleChangeTimer < 0) {
        steerwheelOffset = e.random().range(-0.4f, 0.4f) * speed;
        angleChangeTimer += e.random().range(0.2f, 1.0f);
    }
    // Speed is converted to m/s first: at 36 km/h with lowestSpeedAtSteer 20 the factor is 0.5,
    // halfway between the low-speed and high-speed angles.
    const float factor = lowestSpeedAtSteer > 0 ? std::clamp((speed / 3.6f) / lowestSpeedAtSteer, 0.0f, 1.0f) : 1.0f;
    const float horizontal = e.subsystem<engine::Input>().axis(engine::Input::kHorizontal);
    m_frontSteer = (lowSpeedSteerAngle + (highSpeedSteerAngle - lowSpeedSteerAngle) * factor) * horizontal;
    forEachWheel(true, false, setSteer, m_frontSteer);

    // The timer is set back to 0 below, so each frame covers a share of the remaining turn: 0.02 s
    // with a rotate factor of 5 gives a tenth.
    timer += dt * steerWheelRotateFactor;
    // The model turns ten times as far as the front wheels, 100 degrees for 10.
    const float target = m_frontSteer * 10 + steerwheelOffset;
    newAngle = oldAngle + (target - oldAngle) * std::clamp(timer, 0.0f, 1.0f);
    steerWheelAngle = newAngle;
    if (steerWheel) steerWheel->transform().setLocalRotation(rot * engine::rotationAbout(engine::kUp, steerWheelAngle));
    oldAngle = steerWheelAngle;
    timer = 0;
    angleChangeTimer -= dt;
}

void car::fixedUpdate() {
    if (controlled) {
        // Must come before HandBrake and the drag, which both use this speed; 10 m/s gives 36
        // km/h.
        if (engine::Rigidbody* rb = body()) speed = glm::length(rb->velocity()) * 3.6f;
        HandBrake();
    }
    Fdrag = Cdrag * speed * speed;
    WheelOffset(wheelFL, WheelFrontLeft);
    WheelOffset(wheelFR, WheelFrontRight);
    WheelOffset(wheelRL, WheelRearLeft);
    WheelOffset(wheelRR, WheelRearRight);
    for (const ObjectRef& light : backLights)
        if (engine::MeshRenderer* r = lightRenderer(light)) r->material().setColor(kTint, color);
}

void car::lateUpdate() {
    // The physics step moved the body after fixedUpdate placed the wheels: catch them up.
    WheelOffset(wheelFL, WheelFrontLeft);
    WheelOffset(wheelFR, WheelFrontRight);
    WheelOffset(wheelRL, WheelRearLeft);
    WheelOffset(wheelRR, WheelRearRight);
}

void car::HandBrake() {
    const engine::Input& input = engine().subsystem<engine::Input>();
    // The cast drops the fraction, so with no pedal input anything under 1 km/h counts as parked
    // and the brakes hold the pickup.
    const bool parking = input.axis(engine::Input::kVertical) == 0 && static_cast<int>(speed) == 0;
    if (input.button(engine::Input::kJump) || parking || ISBtnPressed) {
        braked = true;
        forEachWheel(fourWheelDrive, true, setBrake, maxBrakeTorque);
        // Clears the torque that control set, so the motor does not work against the brakes.
        forEachWheel(fourWheelDrive, true, setMotor, 0);
        color.a = 1;
    } else {
        braked = false;
        // Frees all four wheels whatever the drive, so no front brake stays on.
        forEachWheel(true, true, setBrake, 0);
        // Half alpha is the unbraked look; fixedUpdate copies this colour to the lights.
        color.a = 0.5f;
    }
}

// Copies the collider's world pose, suspension and spin included, to the visible wheel.
void car::WheelOffset(const ObjectRef& model, const WheelRef& collider) {
    if (!model || !collider) return;
    engine::Vec3 position;
    engine::Quat rotation;
    collider->worldPose(position, rotation);
    model->transform().setPositionAndRotation(position, rotation);
}

} // namespace game
