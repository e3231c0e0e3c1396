/*
 * Both overloads end in one frustum test; the renderer form only supplies the box.
 */
#include "game/util/CameraEx.h"

#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"

namespace game {

bool CameraEx::IsObjectVisible(const engine::Camera& camera, const engine::MeshRenderer& renderer) {
    return IsObjectVisible(camera, renderer.worldBounds());
}

// The box must already be in world space, as no object transform is applied here.
bool CameraEx::IsObjectVisible(const engine::Camera& camera, const engine::Bounds& worldBounds) {
    return camera.frustum().intersects(worldBounds);
}

} // namespace game
