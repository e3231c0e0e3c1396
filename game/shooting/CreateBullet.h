#pragma once
// The bullet launcher (on the object tagged "BulletScript"): replays every resolved shot in slow
// motion. FireBullet stops the game clock, spawns the bullet model at the rifle and shows it from
// the bullet camera (the camera of the object tagged "BulletCam"), moves it on the real clock --
// 2 real seconds out of the barrel, then Distance / 30 real seconds to the hit point -- and on
// arrival restarts the game clock, raises EnemyHit for the shooting component, and hands the view
// back to the play screen 0.5 game seconds later ("BulletCamDeactivated").
//
// What the camera shows: the bullet's flight runs along the line of sight from the launch point,
// which lies beside the rifle (the eye). When the active rifle has a muzzle (an active object
// tagged "WeaponMuzzle"), the visible model leaves that muzzle at once, moves out of it in slow
// motion while the flight is still in the barrel phase, and joins the line of flight on the way to
// the hit point; the bullet camera rides with the visible model. Without a muzzle the model is
// shown on the line of flight. The timings and the flight itself are the same either way.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/render/Camera.h"

namespace game {

class PlayScreenController;

class CreateBullet : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    CreateBullet();

    ObjectRef Bullet;                       // the live bullet instance, empty when none
    ObjectRef Model;                        // its child named "Model": the visible, spinning model
    engine::Ref<engine::Camera> BulletCam;  // looked up at start
    bool IsFired = false;
    double StartTime = 0;                   // real seconds: start of the current flight phase
    engine::Vec3 StartPos{0};               // 0.6 units ahead of the launch point, world
    engine::Vec3 TargetPos{0};              // the hit point, world
    engine::Ref<PlayScreenController> PlayScreenCtrl; // scene-set
    int State = 0;                          // 1 leaving the barrel, 2 flying to the target, 3 arrived
    engine::Vec3 BulletInitialPos{0};       // 0.8 units behind the launch point, world
    float Distance = 0;                     // launch point to hit point
    float StartToTargetTime = 0;            // Distance / 10
    static bool EnemyHit;                   // set on arrival; read and cleared by PlayerShooting
    ObjectRef Aim;                          // scene-set: the crosshair, hidden during the flight
    std::string BulletModel;                // scene-set: prefab with a child named "Model"
    ObjectRef Muzzle;                       // found at each shot: the active rifle's muzzle, if any
    float MuzzleRunOut = 2.0f;              // metres the visible bullet leaves the muzzle by in the barrel phase

    void FireBullet(engine::Vec3 StartPosition, engine::Vec3 TargetPosition, engine::Quat Rot);

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void start() override;
    void update() override;

private:
    void Finished();
    void spinModel();
    engine::Transform* bulletTransform() const;
    // A bullet-local point in world space (the live bullet's, or the flight pose without one).
    engine::Vec3 toWorld(engine::Vec3 local) const;
    void moveBullet(engine::Vec3 position);
    // Where the visible model is drawn while the flight stands at `flight` (world).
    engine::Vec3 shownAt(engine::Vec3 flight, float leaveShare, float flightShare) const;
    void placeCamera(engine::Vec3 shown, engine::Vec3 local);
    void showModelAt(engine::Vec3 world);

    // The flight pose, kept so that a missing bullet model still flies (and restarts the clock).
    engine::Vec3 m_position{0};
    engine::Quat m_rotation{1, 0, 0, 0};
    bool m_fromMuzzle = false;
    engine::Vec3 m_muzzle{0};   // where the visible model starts
    engine::Vec3 m_runOut{0};   // where it stands when the barrel phase ends
};

} // namespace game
