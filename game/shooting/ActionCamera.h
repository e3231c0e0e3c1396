#pragma once
// The stepped bullet-time sequence: started from the scene (ActionCamCalling, or
// StartActionCamera set in the scene), it spawns a physical bullet (BulletTravel) at the muzzle,
// switches from the main and rifle cameras to the action camera, and walks a table of steps
// chosen by the distance the bullet has flown. Each step sets the game clock's time scale, the
// camera's offset and field of view, and the bullet's speed and scale. A contact or the end of the
// bullet's life ends the sequence (ResetValue); the normal cameras return ActionCameTime game
// seconds later ("CameDelay").
//
// The step table needs at least 6 entries (the sequence can jump to step 6); a table that runs out
// ends the sequence with an error.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/shooting/ActionCamSettings.h"

namespace game {

class BulletTravel;

class ActionCamera : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    static constexpr int kJumpStep = 6;

    ActionCamera();

    // Scene-set, with run-time state between.
    std::string Bullet;                  // prefab: the physical bullet carrying BulletTravel
    ObjectRef MainCamera;                // its camera and audio listener go off during the sequence
    ObjectRef Camera;                    // the action camera's object
    ObjectRef gunViewCamera;             // hidden during the sequence
    std::string BulletParticles;         // prefab: the effect at the muzzle
    ObjectRef BulletInstTransform;       // muzzle point: position and rotation of the bullet
    ObjectRef cameraInstTransform;       // first position of the action camera
    engine::Vec3 CamPoistion{0};         // camera offset from the bullet in the current step
    bool StartActionCamera = false;      // while true the stepped sequence runs every frame
    ObjectRef bullet;                    // the live bullet
    engine::Ref<BulletTravel> bulletTravel;
    float ShotDistance = 50;             // what the steps' percentages refer to
    float Traveldistance = 0;            // the bullet's Distance, copied each frame
    int CurrentStep = 1;                 // 1-based index into actioncamsettings
    ObjectRef CanvasObj;                 // only tested for presence
    std::vector<ObjectRef> DisableObjects;
    ObjectRef ActionGun;                 // hidden from step 3 on and on a jump to step 6
    bool DestroyBullet = true;           // end the sequence when the bullet's life runs out
    float ActionCameTime = 1;            // game seconds from the end to the normal cameras
    std::vector<ActionCamSettings> actioncamsettings;
    float lastStepDistanceMini = 0, lastStepDistanceMaxi = 0;
    engine::Vec3 LastCamPosition{0};     // camera drift of the final part
    float CamFoV = 40;                   // field of view of the final part
    float CamFOVSpeed = 1;
    float CamMoveSpeed = 10;

    void ActionCamCalling();
    void ResetValue();
    void CameraReset();
    void OffObject();
    void OnObject();
    void ActionCameraSetup();
    void LastStepActionCam();
    void LastPartFalseFunc();
    void CameDelay();

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void start() override;
    void update() override;

private:
    engine::Routine Spawnbullet();
    engine::GameObject* liveBullet() const;
    const ActionCamSettings* step(int oneBased);
    void faceBullet();
    void setBulletScale(engine::Vec3 scale);
    void setMainCamera(bool on);

    float lastDistanceRemaingCheck = 0;
};

} // namespace game
