#pragma once
// Camera flights for cut-scenes: a smooth path through points (a Catmull-Rom spline, travelled
// at an even speed along its length), eased in time, with where the camera looks along the way.
//
//   auto& flight = camera.addComponent<engine::CameraFlight>(engine::CameraFlightDesc{
//       .path = {.points = {high, middle, stand}, .lookAt = {ground}, .duration = 6}});
//   flight.onFinished.add([] { /* show the briefing */ });
//
// The flight moves its own object's transform (put it on the cut-scene camera). It starts when the
// object becomes active, runs on the game clock unless told otherwise, and ends once: at the end of
// the path, or at once when skipped (a tap, a click or a key press with skipOnTap, or skip()).
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/Event.h"

namespace engine {

enum class Easing : uint8_t {
    Linear,
    EaseIn,    // starts slowly
    EaseOut,   // ends slowly
    EaseInOut, // both (smoothstep): a cut-scene's usual choice
};
// Eased progress for t in 0..1 (clamped); 0 and 1 map to themselves.
float ease(Easing easing, float t);

struct CameraPathDesc {
    std::vector<Vec3> points{}; // world positions the camera passes through, in order; at least 2
    // Where the camera looks: one point per path point (blended along the same curve), or a single
    // point for the whole flight; empty looks ahead along the path.
    std::vector<Vec3> lookAt{};
    float duration = 5;         // seconds, > 0
    Easing easing = Easing::EaseInOut;
};

class CameraPath {
public:
    struct Pose {
        Vec3 position{0};
        Vec3 target{0, 0, 1}; // a point the camera looks at
    };

    // A path with fewer than two points, or a duration that is not above zero, is logged and
    // holds at its first point (or the origin).
    explicit CameraPath(CameraPathDesc desc = {});

    bool valid() const { return m_valid; }
    float duration() const { return m_desc.duration; }
    float length() const { return m_length; } // metres along the curve
    // The pose `seconds` into the flight (clamped to 0..duration).
    Pose at(float seconds) const;
    // The pose at an eased fraction 0..1 of the length.
    Pose atFraction(float fraction) const;

private:
    Vec3 curve(const std::vector<Vec3>& points, float u) const; // u in 0..segments
    float segmentParameter(float distance) const;               // distance -> u

    CameraPathDesc m_desc;
    bool m_valid = false;
    std::vector<float> m_cumulative; // arc length at each sample
    float m_length = 0;
};

struct CameraFlightDesc {
    CameraPathDesc path{};
    bool realClock = false; // true: runs on while the game clock is stopped
    bool skipOnTap = true;  // a tap, click or key press ends the flight at once
};

class CameraFlight final : public Behaviour {
public:
    explicit CameraFlight(CameraFlightDesc desc = {});

    const CameraPath& path() const { return m_path; }
    float elapsed() const { return m_elapsed; }
    bool finished() const { return m_finished; }
    bool wasSkipped() const { return m_skipped; }
    // Ends the flight now at the path's last pose (nothing when it has ended).
    void skip();

    // Invoked once, when the flight ends (at its end or skipped).
    Event<> onFinished{"CameraFlight.onFinished"};

protected:
    void onEnable() override;
    void update() override;

private:
    void place(const CameraPath::Pose& pose);
    void finish(bool skipped);

    CameraFlightDesc m_desc;
    CameraPath m_path;
    float m_elapsed = 0;
    bool m_finished = false;
    bool m_skipped = false;
};

} // namespace engine
