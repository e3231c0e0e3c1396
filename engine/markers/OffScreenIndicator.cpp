// Off-screen indicator: its component and the placement of the arrow on the screen edge.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/markers/Markers.h"

namespace engine {

namespace {

constexpr float kMaxEdgeMargin = 0.45f;

float clampMargin(float fraction, const OffScreenIndicator* owner) {
    if (!(fraction >= 0 && fraction <= kMaxEdgeMargin)) { // NaN fails both tests
        if (owner)
            logWarning("OffScreenIndicator on '{}': edge margin {} outside 0..{}, clamped",
                       owner->gameObject().path(), fraction, kMaxEdgeMargin);
        return std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, kMaxEdgeMargin);
    }
    return fraction;
}

constexpr float kRadiansToDegrees = 57.29577951308232f;

} // namespace

OffScreenIndicator::OffScreenIndicator(OffScreenIndicatorDesc desc) : m_desc(std::move(desc)) {
    // No object yet: a bad margin in the description is clamped silently here and reported by the
    // first setter call, if any.
    m_desc.edgeMargin = clampMargin(m_desc.edgeMargin, nullptr);
}

void OffScreenIndicator::setEdgeMargin(float fraction) {
    m_desc.edgeMargin = clampMargin(fraction, this);
}

IndicatorPlacement placeIndicator(Vec3 viewport, float edgeMargin) {
    edgeMargin = clampMargin(edgeMargin, nullptr);
    IndicatorPlacement out;
    const bool inFront = viewport.z > 0;
    if (inFront && viewport.x >= 0 && viewport.x <= 1 && viewport.y >= 0 && viewport.y <= 1) {
        out.onScreen = true;
        out.position = Vec2{viewport.x, viewport.y};
        return out;
    }
    Vec2 direction{viewport.x - 0.5f, viewport.y - 0.5f};
    // Behind the camera the projection comes out mirrored through the centre.
    if (!inFront) direction = -direction;
    if (std::abs(direction.x) < 1e-6f && std::abs(direction.y) < 1e-6f) direction = Vec2{0, -1};
    const float half = 0.5f - edgeMargin;
    const float scale = half / std::max(std::abs(direction.x), std::abs(direction.y));
    out.position = Vec2{0.5f} + direction * scale;
    out.angleDegrees = std::atan2(direction.y, direction.x) * kRadiansToDegrees;
    return out;
}

std::vector<IndicatorView> collectOffScreenIndicators(const Engine& engine,
                                                      const std::function<Vec3(Vec3)>& worldToViewport) {
    std::vector<IndicatorView> out;
    if (!worldToViewport) return out;
    for (OffScreenIndicator* indicator : engine.findObjectsOfType<OffScreenIndicator>()) {
        if (!indicator->isShown()) continue;
        const Vec3 world = indicator->transform().position();
        IndicatorPlacement placement = placeIndicator(worldToViewport(world), indicator->edgeMargin());
        if (placement.onScreen && !indicator->showOnScreen()) continue;
        out.push_back(IndicatorView{Ref<OffScreenIndicator>(indicator), placement, indicator->look()});
    }
    return out;
}

} // namespace engine
