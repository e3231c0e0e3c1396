#pragma once
// Orbits its camera about the vertical axis through `vehicleRoot`: a one-finger drag sets the
// orbit step (the finger's horizontal movement, clamped to 2 pixels, times cameraRotateSpeed) and
// narrows the field of view of `Cameraa` toward 50 degrees; with no finger (or several) the orbit
// eases back to a slow idle turn and the view widens toward 60. A finger resting without moving
// keeps both as they are.
//
// The step is degrees per frame, not per second: an idle camera with the defaults turns 0.1
// degrees each frame (6 degrees per second at 60 frames per second). Interpolation factors use
// the game clock's frame time.
#include "engine/core/Behaviour.h"
#include "engine/render/Camera.h"

namespace game {

class CamRotate : public engine::Behaviour {
public:
    float cameraRotateSpeed = 5;
    engine::Ref<engine::GameObject> vehicleRoot; // the orbit centre
    float x = 0;                                 // orbit step, degrees per frame
    float y = 0;                                 // not used
    engine::Ref<engine::Camera> Cameraa;         // its field of view breathes

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void update() override;
};

} // namespace game
