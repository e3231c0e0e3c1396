#pragma once
// Whether a renderer shows in a camera's view: its world bounding box lies at least partly inside
// the camera's view frustum (the box tested against the six frustum planes). Occlusion is not
// considered.
#include "engine/render/Bounds.h"

namespace engine {
class Camera;
class MeshRenderer;
} // namespace engine

namespace game {

class CameraEx {
public:
    static bool IsObjectVisible(const engine::Camera& camera, const engine::MeshRenderer& renderer);
    static bool IsObjectVisible(const engine::Camera& camera, const engine::Bounds& worldBounds);
};

} // namespace game
