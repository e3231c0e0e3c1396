/*
 * Turns axis or drag input into a step of fixed speed, then limits the result in viewport space
 * and converts it back to a world position.
 */
#include "game/shooting/moveGun.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

namespace game {

void moveGun::update() {
    const engine::Input& input = engine().subsystem<engine::Input>();
    float horizontal = input.axis(engine::Input::kHorizontal);
    float vertical = input.axis(engine::Input::kVertical);
    if (input.touchCount() > 0 && input.touches()[0].phase == engine::TouchPhase::Moved) {
        horizontal = input.touches()[0].deltaPosition.x;
        vertical = -input.touches()[0].deltaPosition.y; // window pixels grow downwards
    }
    // Also protects normalize() below, which would divide by zero on an empty vector.
    if (horizontal == 0 && vertical == 0) return;

    engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        // Without a view there is nothing to keep the body inside; it stays where it is.
        if (!m_warnedCamera) {
            engine::logError("moveGun on '{}': no enabled camera tagged \"MainCamera\"", gameObject().path());
            m_warnedCamera = true;
        }
        return;
    }
    engine::Transform& body = rb ? rb->transform() : transform();
    // Only the direction of the input counts. A drag of (3, 4) becomes (0.6, 0.8); at speed 100
    // and a 0.02 s frame the step is (1.2, 1.6), 2 units long.
    const engine::Vec3 step =
        glm::normalize(engine::Vec3(horizontal, vertical, 0)) * speed * engine().clock().deltaTime();
    engine::Vec3 viewport = camera->worldToViewportPoint(body.position() + step);
    // Only x and y are limited; z keeps the depth needed for the way back.
    viewport.x = std::clamp(viewport.x, 0.04f, 0.96f);
    viewport.y = std::clamp(viewport.y, 0.07f, 0.93f);
    body.setPosition(camera->viewportToWorldPoint(viewport));
}

} // namespace game
