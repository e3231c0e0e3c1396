#include "game/driving/LookAtCamera.h"

namespace game {

void LookAtCamera::awake() {
    if (!lookAtCamera) lookAtCamera = engine::Camera::main();
    if (lookOnlyOnAwake && lookAtCamera) face();
}

void LookAtCamera::start() {
    // Cameras built in the same batch are enabled after this object's awake.
    if (!lookAtCamera) lookAtCamera = engine::Camera::main();
    if (lookOnlyOnAwake && !m_faced && lookAtCamera) face();
}

void LookAtCamera::update() {
    if (!lookOnlyOnAwake && lookAtCamera) face();
}

void LookAtCamera::face() {
    m_faced = true;
    transform().lookAt(lookAtCamera->transform().position(), engine::kUp);
}

} // namespace game
