/*
 * Turns a position's distance and direction from the current viewpoints into an update interval
 * and an on-screen answer. The viewpoint list is shared by the queries: they go through refresh,
 * which asks the source at most once per frame number, so answers within a frame rest on the same
 * cameras. With no viewpoints, a position counts as near and on screen.
 */
#include "engine/core/DetailLevels.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"

namespace engine {

DetailLevels::DetailLevels(Engine& engine) : m_engine(engine) {}

float viewZoom(float fieldOfViewDegrees) {
    // The clamp keeps tan away from 0 and from its pole at 90 degrees. A 90-degree view gives
    // 0.577 / 1, a zoom of about 0.58.
    const float half = glm::radians(std::clamp(fieldOfViewDegrees, 1.0f, 179.0f)) * 0.5f;
    return std::tan(glm::radians(30.0f)) / std::tan(half);
}

void DetailLevels::setSettings(DetailSettings s) {
    if (!(s.nearDistance > 0)) {
        logWarning("detail levels: nearDistance {} is not above 0; using 40", s.nearDistance);
        s.nearDistance = 40;
    }
    if (s.maxInterval < 1 || s.maxInterval > 64) {
        const int fixed = std::clamp(s.maxInterval, 1, 64);
        logWarning("detail levels: maxInterval {} is outside [1, 64]; using {}", s.maxInterval, fixed);
        s.maxInterval = fixed;
    }
    if (!(s.offScreenMargin >= 0)) {
        logWarning("detail levels: offScreenMargin {} is not 0 or more; using 12", s.offScreenMargin);
        s.offScreenMargin = 12;
    }
    m_settings = s;
}

void DetailLevels::setViewpointSource(ViewpointSource source) {
    m_source = std::move(source);
    // No frame has this number, so the new source is asked at the next query even in a frame
    // already refreshed.
    m_refreshedFrame = ~uint64_t{0};
}

void DetailLevels::refresh() {
    const uint64_t frame = m_engine.clock().frameCount();
    if (frame == m_refreshedFrame) return;
    // Set before the source runs, so a source that queries this object does not recurse.
    m_refreshedFrame = frame;
    m_viewpoints.clear();
    if (m_source) m_source(m_viewpoints);
}

const std::vector<Viewpoint>& DetailLevels::viewpoints() {
    refresh();
    return m_viewpoints;
}

float DetailLevels::viewDistance(Vec3 position) {
    refresh();
    float nearest = std::numeric_limits<float>::infinity();
    for (const Viewpoint& v : m_viewpoints) {
        const Vec3 d = position - v.position;
        nearest = std::min(nearest, std::sqrt(glm::dot(d, d)) / std::max(v.zoom, 1e-3f));
    }
    return nearest;
}

bool DetailLevels::isOnScreen(Vec3 position, float radius) {
    if (!m_settings.holdOffScreen) return true;
    refresh();
    if (m_viewpoints.empty()) return true;
    radius = std::max(radius, 0.0f);
    // A NaN position passes no test below that would leave it out: it counts as on screen.
    for (const Viewpoint& v : m_viewpoints) {
        if (!(v.tanHalfHeight > 0)) return true;
        const Vec3 d = position - v.position;
        const float depth = glm::dot(d, v.forward);
        if (depth < -radius || depth > v.farClip + radius) continue;
        // Each side plane passes through the eye; a sphere is inside it while its centre is less
        // than `radius` beyond it.
        const float tanHalfWidth = v.tanHalfHeight * std::max(v.aspect, 1e-3f);
        const float up = std::abs(glm::dot(d, v.up));
        const float side = std::abs(glm::dot(d, glm::cross(v.up, v.forward)));
        // The limit is the half-height at this depth plus the radius slanted to the plane: with
        // tanHalfHeight 0.5, depth 10 and radius 2, a centre up to 5 + 2 * 1.118 = 7.24 from the
        // axis still counts.
        if (up - depth * v.tanHalfHeight > radius * std::sqrt(1 + v.tanHalfHeight * v.tanHalfHeight)) continue;
        if (side - depth * tanHalfWidth > radius * std::sqrt(1 + tanHalfWidth * tanHalfWidth)) continue;
        return true;
    }
    return false;
}

int DetailLevels::updateInterval(Vec3 position) {
    if (!m_settings.enabled || m_settings.maxInterval <= 1) return 1;
    refresh();
    if (m_viewpoints.empty()) return 1;
    const float distance = viewDistance(position);
    if (!(distance > m_settings.nearDistance)) return 1; // NaN positions stay near too
    int interval = 1;
    // With nearDistance 40, a distance of 100 passes bands 40 and 80 and stops at 160: interval 4.
    // A maxInterval of 6 lets the loop reach 8, and the min below cuts it to 6.
    for (float band = m_settings.nearDistance; distance > band && interval < m_settings.maxInterval; band *= 2)
        interval *= 2;
    return std::min(interval, m_settings.maxInterval);
}

} // namespace engine
