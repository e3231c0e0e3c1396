#pragma once
// One step of the action camera's bullet-time sequence (see ActionCamera).
#include "engine/core/Math.h"

namespace game {

struct ActionCamSettings {
    float Stepdistance = 0;               // percent of ShotDistance; the step is left past it
    float SteptimeScale = 0;              // game clock time scale during the step
    engine::Vec3 StepCamDistance{0};      // camera offset from the bullet, world axes
    engine::Vec3 StepBulletScale{0};      // bullet scale during the step
    int FieldOfView = 60;                 // degrees the camera's field of view moves towards
    float BulletSpeed = 10;               // units per game second
    float CamMoveSpeed = 10;              // camera follow factor per game second
    float CamFOVSpeed = 10;               // field-of-view change factor per game second
    bool isLookAt = true;                 // the camera turns to face the bullet each frame
};

} // namespace game
