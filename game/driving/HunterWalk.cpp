/*
 * Walks the hunter by integrating input into a heading and a position. The heading is kept as its
 * own number, so pitch and roll are dropped on the first moving frame.
 */
#include "game/driving/HunterWalk.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace game {

void HunterWalk::onEnable() { heading = transform().eulerAngles().y; }

void HunterWalk::update() {
    const float dt = engine().clock().deltaTime();
    if (dt <= 0) return;
    const engine::Input& input = engine().subsystem<engine::Input>();
    heading += input.axis(engine::Input::kHorizontal) * turnSpeed * dt;
    const engine::Quat facing = engine::quatFromEulerDegrees({0, heading, 0});
    engine::Vec3 position = transform().position() + facing * engine::kForward * (input.axis(engine::Input::kVertical) * walkSpeed * dt);
    // Sampled after the step, so the eye height fits the new spot.
    if (engine::Terrain* t = ground.get()) position.y = t->sampleHeight(position) + eyeHeight;
    transform().setPositionAndRotation(position, facing);
}

} // namespace game
