/*
 * Turns touch input into an orbit step and a field of view, both eased by frame time, then swings
 * its own transform about the vehicle by that step. The step is kept in x between frames, so the
 * orbit goes on while a finger rests.
 */
#include "game/driving/CamRotate.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace game {

namespace {
// The clamp makes a long frame land on the target instead of overshooting it.
float lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
} // namespace

void CamRotate::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "vehicleRoot", vehicleRoot);
    check.require(*this, "Cameraa", Cameraa);
}

void CamRotate::update() {
    const float dt = engine().clock().deltaTime();
    const engine::Input& input = engine().subsystem<engine::Input>();
    engine::Camera* camera = Cameraa.get();
    if (input.touchCount() == 1) {
        const engine::Touch& touch = input.touches()[0];
        if (touch.phase == engine::TouchPhase::Moved) {
            // An 8 pixel drag counts as 2, so the target is 10 at the default speed; with a 0.02 s
            // frame the factor is 0.06 and x goes from 0 to 0.6.
            x = lerp(x, std::clamp(touch.deltaPosition.x, -2.0f, 2.0f) * cameraRotateSpeed, dt * 3);
            if (camera) {
                const float fov = std::clamp(camera->fieldOfView(), 50.0f, 60.0f);
                camera->setFieldOfView(lerp(fov, 50, dt));
            }
        }
    } else {
        x = lerp(x, cameraRotateSpeed * 0.02f, dt * 3);
        if (camera) camera->setFieldOfView(lerp(camera->fieldOfView(), 60, dt));
    }
    if (!vehicleRoot) return;
    const engine::Vec3 pivot = vehicleRoot->transform().position();
    engine::Transform& self = transform();
    // Position and rotation turn by the same angle, which keeps the vehicle at the same place in
    // the view.
    self.setPositionAndRotation(engine::rotateAboutPoint(self.position(), pivot, engine::kUp, x),
                                engine::rotationAbout(engine::kUp, x) * self.rotation());
}

} // namespace game
