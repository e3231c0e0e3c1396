#pragma once
// The pickup's vehicle controller: engine torque from the "Vertical" axis, steering that narrows
// with speed, a quadratic drag that caps the top speed, the hand brake ("Jump" or the on-screen
// brake button) and the parking brake below 1 km/h, brake lights through the materials'
// "_TintColor", wheel models that follow the physics wheels, a steering-wheel model that follows
// the steering with a jitter growing with speed, and camera views cycled with the key C (the
// player's car-view key, read from the settings when the car wakes) or the on-screen view button.
//
// Per frame (while `controlled`): the view switch, then throttle and steering. Per physics step:
// the speed, the brakes (which override the frame's throttle), the drag, the wheel models and the
// brake lights. The wheel models are placed once more after the frame's physics, so they never
// trail the body by a step. Speeds are km/h, torques N*m, angles degrees; frame times are the game clock's.
//
// The drag works against the motion: forwards it is subtracted from the throttle torque, in
// reverse it is added, so a pickup rolling backwards is slowed by it as one rolling forwards is.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"

namespace game {

class car : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    using WheelRef = engine::Ref<engine::WheelCollider>;

    car();

    // Scene-set, with their construction values.
    bool controlled = true;
    bool fourWheelDrive = false;
    ObjectRef centerOfMass;             // its local position becomes the body's centre of mass
    ObjectRef steerWheel;               // the steering-wheel model in the cab
    float steerAngle = 0;               // tuning value the controller does not read
    std::vector<ObjectRef> cams;        // camera views, cycled in order
    std::vector<ObjectRef> backLights;  // brake lights; each has a MeshRenderer with "_TintColor"
    ObjectRef hands;                    // the driver's hands, shown in view 1 only
    engine::Color color{1, 0, 0, 0.5f}; // brake-light tint; r, g, b from back light 0 at creation
    float Cdrag = 0.2f;
    float Fdrag = 0;                    // Cdrag x speed^2, N*m
    float maxTorque = 1000;
    float maxBrakeTorque = 1000;
    float MaxWheelRotateAngle = 14;     // tuning value the controller does not read
    float lowestSpeedAtSteer = 45;      // m/s at which the steering has narrowed to highSpeedSteerAngle
    float lowSpeedSteerAngle = 32;
    float highSpeedSteerAngle = 1;
    float torque = 0;                   // motor torque of the last frame
    float steerWheelAngle = 0;
    float steerWheelRotateFactor = 1;   // per second
    bool braked = false;
    WheelRef WheelFrontRight, WheelFrontLeft, WheelRearRight, WheelRearLeft;
    ObjectRef wheelFR, wheelFL, wheelRR, wheelRL; // the visible wheels, paired by corner
    float speed = 0;                    // km/h, never negative
    float oldAngle = 0, newAngle = 0;
    float timer = 0;
    float angleChangeTimer = 0;
    float steerwheelOffset = 0;
    int i = 0;                          // current view in `cams`
    engine::Quat rot{1, 0, 0, 0};       // rest orientation of the steering wheel
    bool ISBtnPressed = false;
    bool isCameSwitchCall = false;

    // The steering angle of the front wheels set in the last frame (degrees; for effects).
    float frontSteerAngle() const { return m_frontSteer; }

    void BreakeDown() { ISBtnPressed = true; }
    void BreakeUp() { ISBtnPressed = false; }
    void CameDown() { isCameSwitchCall = true; }
    void CameUp() { isCameSwitchCall = false; }
    // A tap on the view button: one view on. (The switch it causes also ends the request, so a
    // tap that lands after the frame's clock has moved, or while the game clock stands still,
    // still steps one view only.)
    void BtnSwitchCame();
    void invoking() { isCameSwitchCall = false; }

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void awake() override;
    void update() override;
    void fixedUpdate() override;
    void lateUpdate() override;

private:
    void CameraSwitch();
    void control();
    void SteerWheelControl();
    void HandBrake();
    void WheelOffset(const ObjectRef& model, const WheelRef& collider);
    void forEachWheel(bool front, bool rear, void (*apply)(engine::WheelCollider&, float), float value);
    engine::Rigidbody* body();
    float travelSign();

    float m_frontSteer = 0;
    bool m_tapPending = false;
    bool m_warnedViews = false;
    engine::Key m_viewKey = engine::Key::C; // the player's key for the next view (C by default)
    bool m_warnedLights = false;
};

} // namespace game
