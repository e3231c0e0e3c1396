// Minimap marker: its component and the projection of the world onto the map disc.
#include <cmath>

#include "engine/core/Log.h"
#include "engine/markers/Markers.h"

namespace engine {

namespace {

constexpr float kDegreesToRadians = 0.017453292519943295f;
constexpr float kRadiansToDegrees = 57.29577951308232f;

// Yaw of a direction about the vertical: 0 along +Z, 90 along +X.
float yawDegrees(Vec3 direction) {
    return std::atan2(direction.x, direction.z) * kRadiansToDegrees;
}

} // namespace

MinimapMarker::MinimapMarker(MinimapMarkerDesc desc) : m_desc(std::move(desc)) {}

Vec2 minimapPosition(const MinimapView& view, Vec3 world) {
    const float dx = world.x - view.centre.x;
    const float dz = world.z - view.centre.z;
    const float h = view.headingDegrees * kDegreesToRadians;
    const float c = std::cos(h), s = std::sin(h);
    // Turns the heading direction (sin h, cos h) onto the map's up axis.
    const Vec2 turned{dx * c - dz * s, dx * s + dz * c};
    return view.radius > 0 ? turned / view.radius : Vec2{0};
}

std::vector<MinimapBlip> collectMinimapBlips(const Engine& engine, const MinimapView& view) {
    std::vector<MinimapBlip> out;
    if (!(view.radius > 0)) {
        logWarning("minimap: view radius {} is not positive; nothing drawn", view.radius);
        return out;
    }
    for (MinimapMarker* marker : engine.findObjectsOfType<MinimapMarker>()) {
        if (!marker->isShown()) continue;
        const Transform& t = marker->transform();
        MinimapBlip blip{Ref<MinimapMarker>(marker), minimapPosition(view, t.position()), 0, false,
                         marker->look()};
        const float length = std::sqrt(blip.position.x * blip.position.x + blip.position.y * blip.position.y);
        if (length > 1) {
            if (!marker->clampToBorder()) continue;
            blip.position /= length;
            blip.onBorder = true;
        }
        // Map angles run counter-clockwise; a larger yaw turns clockwise seen from above.
        if (marker->rotateWithObject()) blip.rotationDegrees = view.headingDegrees - yawDegrees(t.forward());
        out.push_back(std::move(blip));
    }
    return out;
}

} // namespace engine
