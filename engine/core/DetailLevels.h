#pragma once
// Level of detail for systems that may update far things less often (animation, navigation).
//
// The viewpoints are the cameras that draw this frame: the renderer publishes them. Distance is
// measured as the camera's zoom shows it (a scope that magnifies four times brings an animal at
// 160 m to 40 m), to the nearest viewpoint. Within `nearDistance` something is updated every frame;
// each doubling of the distance beyond doubles its interval, up to `maxInterval` frames. With no
// viewpoint at all (headless tools, tests without a camera) everything counts as near.
//
//   DetailLevels& detail = engine.subsystem<DetailLevels>();
//   const int every = detail.updateInterval(transform().position()); // 1, 2, 4 or 8 frames
//
// A viewpoint may also carry its view's frustum: something outside every frustum (by more than a
// margin) is off screen, and a system may hold its look there (animation holds the pose):
//
//   if (!detail.isOnScreen(transform().position(), detail.settings().offScreenMargin)) ...
//
// What a system may skip on a far object is its own business (the animation of a looping clip,
// the crowd steering of a walking agent); anything the game can observe (clip events, a shot's
// hit, an arrival) must come out the same, at most a few frames later for far objects.
//
// Catching up: what a system holds off screen must be brought up to date before anyone looks at
// it otherwise. A query that must see things as they are (physics, before a ray) calls
// catchUp(from, to); the system that holds them (animation) writes what it held for everything
// within offScreenMargin of that segment.
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace engine {

struct Viewpoint {
    Vec3 position{0};
    float zoom = 1; // how much larger than a 60-degree view shows things: tan(30°) / tan(fov / 2)
    // The view's frustum (a perspective view from `position`). Without one (tanHalfHeight 0) the
    // viewpoint counts as seeing everything.
    Vec3 forward{0, 0, 1};   // unit: where the view looks
    Vec3 up{0, 1, 0};        // unit, at right angles to forward
    float tanHalfHeight = 0; // tan(vertical field of view / 2); 0: no frustum
    float aspect = 1;        // width / height. [Limit: > 0]
    float farClip = 1e9f;    // metres
};

struct DetailSettings {
    bool enabled = true;       // false: every interval is 1
    float nearDistance = 40;   // metres (as zoomed) within which everything updates every frame. [Limit: > 0]
    int maxInterval = 8;       // frames. [Limit: 1..64]
    bool holdOffScreen = true; // false: nothing counts as off screen
    float offScreenMargin = 12; // metres a model (and its shadow) may reach from its origin. [Limit: >= 0]
};

class DetailLevels final : public Subsystem {
public:
    explicit DetailLevels(Engine& engine);

    // Frames between updates for something at `position`: 1, 2, 4, ... up to maxInterval.
    int updateInterval(Vec3 position);
    // The zoomed distance to the nearest viewpoint; +infinity when there is none.
    float viewDistance(Vec3 position);
    // False when a sphere of `radius` metres around `position` is outside every viewpoint's
    // frustum; true with no viewpoint at all, with one without a frustum, or holdOffScreen off.
    bool isOnScreen(Vec3 position, float radius);

    // The catch-up of what is held off screen near the segment from `from` to `to` (see the
    // header comment): one source, set by the system that holds things. True when it moved
    // something.
    using CatchUpSource = std::function<bool(Vec3 from, Vec3 to, float reach)>;
    void setCatchUpSource(CatchUpSource source) { m_catchUp = std::move(source); }
    bool catchUp(Vec3 from, Vec3 to) { return m_catchUp && m_catchUp(from, to, m_settings.offScreenMargin); }

    // Fills the list with this frame's viewpoints; asked at most once a frame.
    using ViewpointSource = std::function<void(std::vector<Viewpoint>&)>;
    void setViewpointSource(ViewpointSource source);
    const std::vector<Viewpoint>& viewpoints();

    const DetailSettings& settings() const { return m_settings; }
    void setSettings(DetailSettings settings); // out-of-range numbers are clamped, with a log line

private:
    void refresh();

    Engine& m_engine;
    DetailSettings m_settings{};
    ViewpointSource m_source{};
    CatchUpSource m_catchUp{};
    std::vector<Viewpoint> m_viewpoints{};
    uint64_t m_refreshedFrame = ~uint64_t{0};
};

// The zoom of a perspective view of vertical field `fieldOfViewDegrees` (60 degrees: 1).
float viewZoom(float fieldOfViewDegrees);

} // namespace engine
