/*
 * Turns position and orientation by the same angle, so the pivot keeps its place in the view; 90
 * degrees per second over 0.02 s gives 1.8 degrees.
 */
#include "game/driving/cameraRotate.h"

#include "engine/core/Engine.h"

namespace game {

void cameraRotate::update() {
    if (!roteAround) return;
    const float degrees = engine().clock().deltaTime() * angle;
    const engine::Vec3 pivot = roteAround->transform().position();
    engine::Transform& self = transform();
    self.setPositionAndRotation(engine::rotateAboutPoint(self.position(), pivot, engine::kUp, degrees),
                                engine::rotationAbout(engine::kUp, degrees) * self.rotation());
}

} // namespace game
