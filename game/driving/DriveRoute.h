#pragma once
// Where a level's drive runs: the hunter sets out on foot beside the pickup, drives it to the
// parking place by his stand and gets out there. Positions are in the stand's own frame.
#include <vector>

#include "engine/core/Math.h"

namespace game {

struct DriveRoute {
    int level = 0;
    engine::Vec2 start{0};   // metres [right, forward] of the stand: where the hunter sets out
    engine::Vec3 pickup{0};  // metres right, metres forward, heading in degrees relative to the stand's yaw
    engine::Vec2 parking{0}; // metres [right, forward] of the stand: the parking zone's centre
};

// The route of `level` in `routes`, or nullptr when the level has no drive. The pointer lives as
// long as the vector is left unchanged.
inline const DriveRoute* findDriveRoute(const std::vector<DriveRoute>& routes, int level) {
    for (const DriveRoute& r : routes)
        if (r.level == level) return &r;
    return nullptr;
}

} // namespace game
