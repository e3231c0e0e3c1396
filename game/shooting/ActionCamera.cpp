// ActionCamera
//   1. creation, start, scene checks
//   2. every frame: the stepped sequence and the final part
//   3. the spawn routine
//   4. the end of the sequence and the return of the normal cameras
#include "game/shooting/ActionCamera.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "game/hunt/LevelsOnOffMAnager.h"
#include "game/shooting/BulletTravel.h"
#include "game/state/GameManager.h"
#include "game/util/Scene.h"

namespace game {

namespace {
constexpr engine::Vec3 kSpawnScale{0.15f};
constexpr float kSpawnPause = 0.0015f;   // game seconds
constexpr float kParticlesPause = 0.1f;  // game seconds
constexpr float kSpawnSpeed = 10;
constexpr float kJumpSpeed = 5;
constexpr float kNearShot = 40;          // fromDistance up to this takes the "maxi" threshold
constexpr float kLastPartSeconds = 1;

// Keeps the blend factors for glm::mix within 0 to 1: a long frame of 0.2 s at speed 10 gives 2,
// which would carry the camera past its target, and is cut to 1.
float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

engine::Camera* cameraOf(const engine::Ref<engine::GameObject>& object) {
    return object ? object->getComponent<engine::Camera>() : nullptr;
}
} // namespace

// ---- 1. creation, start, scene checks ----------------------------------------------------------

ActionCamera::ActionCamera() {
    // invoke and startRoutine find their targets by these names, so the strings used in
    // LastStepActionCam, CameraReset and ActionCameraSetup must match them.
    registerOp("ActionCamCalling", [this] { ActionCamCalling(); });
    registerOp("ResetValue", [this] { ResetValue(); });
    registerOp("CameraReset", [this] { CameraReset(); });
    registerOp("OffObject", [this] { OffObject(); });
    registerOp("OnObject", [this] { OnObject(); });
    registerOp("ActionCameraSetup", [this] { ActionCameraSetup(); });
    registerOp("LastStepActionCam", [this] { LastStepActionCam(); });
    registerOp("LastPartFalseFunc", [this] { LastPartFalseFunc(); });
    registerOp("CameDelay", [this] { CameDelay(); });
    registerRoutine("Spawnbullet", [this] { return Spawnbullet(); });
}

void ActionCamera::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "Bullet (prefab)", !Bullet.empty() && engine().hasPrefab(Bullet));
    check.require(*this, "Camera (with a camera)", cameraOf(Camera) != nullptr);
    check.require(*this, "gunViewCamera", gunViewCamera);
    check.require(*this, "BulletInstTransform", BulletInstTransform);
    check.require(*this, "cameraInstTransform", cameraInstTransform);
    check.require(*this, "actioncamsettings (at least 6 steps)", actioncamsettings.size() >= size_t(kJumpStep));
}

void ActionCamera::start() {
    // Both are reported and the sequence goes on without them.
    if (!MainCamera) engine::logError("Assign the Main camera in inspector");
    if (!CanvasObj) engine::logError("Assign the Canvas in inspector");
}

void ActionCamera::ActionCamCalling() { StartActionCamera = true; }

engine::GameObject* ActionCamera::liveBullet() const {
    engine::GameObject* b = bullet.get();
    return b && !b->isDestroyed() ? b : nullptr;
}

// Turns the 1-based step into an index, so step 6 reads entry 5. Callers must handle null, and
// ActionCameraSetup does so by calling ResetValue.
const ActionCamSettings* ActionCamera::step(int oneBased) {
    if (oneBased >= 1 && size_t(oneBased) <= actioncamsettings.size()) return &actioncamsettings[size_t(oneBased - 1)];
    engine::logError("ActionCamera on '{}': the step table has {} steps, step {} is missing; the sequence ends",
                     gameObject().path(), actioncamsettings.size(), oneBased);
    return nullptr;
}

void ActionCamera::faceBullet() {
    engine::GameObject* b = liveBullet();
    if (b && Camera) Camera->transform().lookAt(b->transform().position());
}

void ActionCamera::setBulletScale(engine::Vec3 scale) {
    if (engine::GameObject* b = liveBullet()) b->transform().setLocalScale(scale);
}

void ActionCamera::setMainCamera(bool on) {
    engine::GameObject* main = MainCamera.get();
    if (!main) return;
    if (auto* camera = main->getComponent<engine::Camera>()) camera->setEnabled(on);
    if (auto* listener = main->getComponent<engine::AudioListener>()) listener->setEnabled(on);
}

void ActionCamera::OffObject() {
    for (const ObjectRef& o : DisableObjects) hide(o);
}

void ActionCamera::OnObject() {
    for (const ObjectRef& o : DisableObjects) show(o);
}

// ---- 2. every frame ------------------------------------------------------------------------------

void ActionCamera::update() {
    if (StartActionCamera) ActionCameraSetup();

    // Looked up after ActionCameraSetup, which may have spawned the bullet or, through ResetValue,
    // dropped it.
    BulletTravel* travel = liveBullet() ? bulletTravel.get() : nullptr;
    if (travel && travel->isLastPartActive) {
        StartActionCamera = false;
        LastStepActionCam();
    }
    travel = liveBullet() ? bulletTravel.get() : nullptr;
    // ResetValue clears the bullet reference, so an expired bullet ends the sequence once and not
    // again on the next frame. DestroyTime is 0 by default, so the prefab has to set a positive
    // life.
    if (DestroyBullet && travel && travel->DestroyTime <= 0) ResetValue();
}

void ActionCamera::ActionCameraSetup() {
    if (!liveBullet()) {
        // The routine runs up to its first wait inside this call, so the new bullet, or a cleared
        // StartActionCamera after a failed spawn, can already be seen on the next line.
        startRoutine("Spawnbullet");
        if (!StartActionCamera) return; // the spawn failed and ended the sequence
    }
    BulletTravel* travel = liveBullet() ? bulletTravel.get() : nullptr;
    Traveldistance = travel ? travel->Distance : 0;

    const ActionCamSettings* current = step(CurrentStep);
    if (!current) {
        ResetValue();
        return;
    }
    const int steps = int(actioncamsettings.size());
    const float fromDistance = travel ? travel->fromDistance : 0;
    // Stepdistance is a percentage: with ShotDistance 50 and Stepdistance 20 the step is left once
    // the bullet is more than 10 units out. At most one change of step happens per frame.
    if (Traveldistance > ShotDistance * current->Stepdistance / 100) {
        // The threshold picked in Spawnbullet decides the route. If it is below fromDistance the
        // steps are walked in order, up to the last but one: with 6 entries, 5 is the highest
        // reached this way. If it is above, the sequence jumps straight to step 6, and when the
        // two are equal the current step stays.
        if (CurrentStep < steps - 1 && lastDistanceRemaingCheck < fromDistance) {
            ++CurrentStep;
            faceBullet();
            current = &actioncamsettings[size_t(CurrentStep - 1)];
            setBulletScale(current->StepBulletScale);
        } else if (CurrentStep < steps && lastDistanceRemaingCheck > fromDistance) {
            CurrentStep = kJumpStep;
            current = step(CurrentStep);
            if (!current) {
                ResetValue();
                return;
            }
            if (travel) travel->BulletSpeed = kJumpSpeed;
            hide(ActionGun);
            faceBullet();
            setBulletScale(current->StepBulletScale);
        }
    }

    const float dt = engine().clock().deltaTime();
    engine().clock().setTimeScale(current->SteptimeScale);
    CamPoistion = current->StepCamDistance;
    engine::GameObject* b = liveBullet();
    if (Camera && b) {
        engine::Transform& cam = Camera->transform();
        // Each frame closes a share of the remaining gap: 0.02 s at CamMoveSpeed 10 covers 20
        // percent, so the camera trails the bullet and eases in. dt is game time, so slow motion
        // slows the camera too.
        cam.setPosition(glm::mix(cam.position(), b->transform().position() + CamPoistion, clamp01(dt * current->CamMoveSpeed)));
        if (current->isLookAt) faceBullet();
    }
    if (CurrentStep > 2) hide(ActionGun);
    if (travel) travel->BulletSpeed = current->BulletSpeed;
    setBulletScale(current->StepBulletScale);
    if (engine::Camera* view = cameraOf(Camera))
        view->setFieldOfView(glm::mix(view->fieldOfView(), float(current->FieldOfView), clamp01(dt * current->CamFOVSpeed)));
}

void ActionCamera::LastStepActionCam() {
    const float dt = engine().clock().deltaTime();
    if (Camera) {
        engine::Transform& cam = Camera->transform();
        const engine::Vec3 p = cam.position();
        // The target moves along with the camera, so this is a steady drift and not an approach: a
        // share of 0.2 adds a fifth of LastCamPosition per call.
        cam.setPosition(glm::mix(p, p + LastCamPosition, clamp01(dt * CamMoveSpeed)));
    }
    if (engine::Camera* view = cameraOf(Camera))
        view->setFieldOfView(glm::mix(view->fieldOfView(), CamFoV, clamp01(CamFOVSpeed)));
    // update() calls this method on every frame of the final part, so the timer is requested
    // repeatedly; LastPartFalseFunc cancels what is still pending when the first one fires.
    invoke("LastPartFalseFunc", kLastPartSeconds);
}

void ActionCamera::LastPartFalseFunc() {
    if (BulletTravel* travel = bulletTravel.get()) travel->isLastPartActive = false;
    cancelInvoke("LastPartFalseFunc");
}

// ---- 3. the spawn routine ------------------------------------------------------------------------

engine::Routine ActionCamera::Spawnbullet() {
    engine::GameObject* muzzle = BulletInstTransform.get();
    // Copied now because the muzzle may move during the pauses; the particles later use the same
    // point. Without a muzzle the component's own position and rotation serve.
    const engine::Vec3 at = muzzle ? muzzle->transform().position() : transform().position();
    const engine::Quat turn = muzzle ? muzzle->transform().rotation() : transform().rotation();
    engine::GameObject* spawned = engine().instantiate(Bullet, at, turn);
    if (!spawned) {
        // Without a bullet the sequence cannot run; spawning again every frame would only repeat
        // the failure.
        engine::logError("ActionCamera on '{}': bullet prefab '{}' could not be made; the sequence ends",
                         gameObject().path(), Bullet);
        StartActionCamera = false;
        co_return;
    }
    // Stored before the first wait: ActionCameraSetup looks for a live bullet each frame and would
    // spawn another one if this were still empty.
    bullet = spawned;
    spawned->transform().setLocalScale(kSpawnScale);
    bulletTravel = spawned->getComponent<BulletTravel>();
    if (!bulletTravel)
        engine::logError("ActionCamera on '{}': bullet prefab '{}' has no BulletTravel", gameObject().path(), Bullet);
    setMainCamera(false);
    hide(gunViewCamera);
    show(Camera);
    OffObject();
    if (Camera && cameraInstTransform) Camera->transform().setPosition(cameraInstTransform->transform().position());
    // Needs the camera's new position from the line above, since the direction to the bullet
    // depends on it.
    faceBullet();
    co_await engine::seconds(kSpawnPause);

    if (!BulletParticles.empty()) engine().instantiate(BulletParticles, at, engine::Quat{1, 0, 0, 0});
    if (BulletTravel* travel = bulletTravel.get()) travel->BulletSpeed = kSpawnSpeed;
    co_await engine::seconds(kParticlesPause);

    StartActionCamera = true;
    const float fromDistance = bulletTravel ? bulletTravel->fromDistance : 0;
    // A fromDistance of 40 still takes lastStepDistanceMaxi, while 41 takes lastStepDistanceMini.
    lastDistanceRemaingCheck = fromDistance <= kNearShot ? lastStepDistanceMaxi : lastStepDistanceMini;
}

// ---- 4. the end of the sequence ------------------------------------------------------------------

void ActionCamera::ResetValue() {
    // Comes before CameraReset because its delay counts game seconds: at a time scale of 0.1, one
    // game second would last ten real ones.
    engine().clock().setTimeScale(1);
    StartActionCamera = false;
    OnObject();
    if (engine::GameObject* b = bullet.get()) b->destroy();
    bullet.reset();
    CurrentStep = 1;
    GameManager::Instance().IsHitted = false;
    if (LevelsOnOffMAnager* levels = engine().findObjectOfType<LevelsOnOffMAnager>()) levels->OnAi();
    CameraReset();
}

void ActionCamera::CameraReset() { invoke("CameDelay", ActionCameTime); }

// Undoes the camera switch of Spawnbullet. ResetValue may have been called more than once before
// the delay ran out, so the remaining timers are cancelled.
void ActionCamera::CameDelay() {
    hide(Camera);
    show(gunViewCamera);
    setMainCamera(true);
    cancelInvoke("CameDelay");
}

} // namespace game
