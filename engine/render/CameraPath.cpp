/*
 * Moves a transform along a smooth curve through given points, at a pace set by time and easing
 * and not by point spacing. CameraPath measures the curve once in its constructor; at() then turns
 * seconds into an eased share of the length, that into a curve parameter, and that into a position
 * and target. CameraFlight advances the clock each update, places the transform, and ends once, by
 * time, tap or skip().
 */
#include "engine/render/CameraPath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace engine {

namespace {
// Used both to build the length table and to read it back in segmentParameter, so the two must
// agree.
constexpr int kSamplesPerSegment = 48;

// Passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the tangents there.
Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}
} // namespace

// Maps 0..1 onto 0..1 with the ends fixed. At t = 0.25, EaseIn gives 0.0625, EaseOut 0.4375 and
// EaseInOut about 0.156.
float ease(Easing easing, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (easing) {
    case Easing::Linear: return t;
    case Easing::EaseIn: return t * t;
    case Easing::EaseOut: return 1 - (1 - t) * (1 - t);
    case Easing::EaseInOut: return t * t * (3 - 2 * t);
    }
    return t;
}

CameraPath::CameraPath(CameraPathDesc desc) : m_desc(std::move(desc)) {
    const bool finite = std::all_of(m_desc.points.begin(), m_desc.points.end(), [](Vec3 p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    });
    if (m_desc.points.size() < 2 || !finite || !(m_desc.duration > 0)) {
        // A description with no points and the default duration counts as "no path" and is not
        // reported.
        if (!m_desc.points.empty() || m_desc.duration != CameraPathDesc{}.duration)
            logError("camera path: needs two or more finite points and a duration above 0 (got {} points, {} s)",
                     m_desc.points.size(), m_desc.duration);
        // Finite points are kept even on an invalid path, since atFraction still uses the first as
        // a fixed position.
        if (!finite) m_desc.points.clear();
        // Keeps the division in at() defined.
        if (!(m_desc.duration > 0)) m_desc.duration = 1;
        return;
    }
    m_valid = true;
    const int segments = static_cast<int>(m_desc.points.size()) - 1;
    const int samples = segments * kSamplesPerSegment;
    // Entry i holds the length up to sample i, with entry 0 at zero: three points make 2 segments,
    // 96 samples and 97 entries. The values never decrease, which the binary search in
    // segmentParameter relies on.
    m_cumulative.assign(static_cast<size_t>(samples) + 1, 0.0f);
    Vec3 previous = m_desc.points.front();
    for (int i = 1; i <= samples; ++i) {
        const Vec3 p = curve(m_desc.points, static_cast<float>(i) / kSamplesPerSegment);
        m_cumulative[static_cast<size_t>(i)] = m_cumulative[static_cast<size_t>(i - 1)] + glm::length(p - previous);
        previous = p;
    }
    m_length = m_cumulative.back();
}

Vec3 CameraPath::curve(const std::vector<Vec3>& points, float u) const {
    const int last = static_cast<int>(points.size()) - 1;
    u = std::clamp(u, 0.0f, static_cast<float>(last));
    // The last point belongs to the end of the last segment: with four points, u = 3 gives segment
    // 2 and t = 1. Needs at least two points.
    const int segment = std::min(static_cast<int>(u), last - 1);
    const float t = u - static_cast<float>(segment);
    const auto point = [&](int i) { return points[static_cast<size_t>(std::clamp(i, 0, last))]; };
    // The end points are doubled, so the curve starts and ends on them.
    return catmullRom(point(segment - 1), point(segment), point(segment + 1), point(segment + 2), t);
}

// Inverts the length table, so equal distances take equal shares of the path however unevenly the
// points are spaced. With entries 0, 2, 6 and distance 3, i is 2 and within is 0.25, giving 1.25 /
// 48.
float CameraPath::segmentParameter(float distance) const {
    if (m_length <= 0) return 0;
    distance = std::clamp(distance, 0.0f, m_length);
    const auto it = std::lower_bound(m_cumulative.begin(), m_cumulative.end(), distance);
    // Distance 0 finds entry 0; starting at 1 keeps i - 1 in range.
    const size_t i = static_cast<size_t>(std::max<std::ptrdiff_t>(1, it - m_cumulative.begin()));
    const float a = m_cumulative[i - 1];
    const float b = m_cumulative[std::min(i, m_cumulative.size() - 1)];
    const float within = b > a ? (distance - a) / (b - a) : 0.0f;
    return (static_cast<float>(i - 1) + within) / kSamplesPerSegment;
}

CameraPath::Pose CameraPath::atFraction(float fraction) const {
    Pose pose;
    if (!m_valid) {
        if (!m_desc.points.empty()) pose.position = m_desc.points.front();
        pose.target = pose.position + kForward;
        if (m_desc.lookAt.size() == 1) pose.target = m_desc.lookAt.front();
        return pose;
    }
    const float u = segmentParameter(std::clamp(fraction, 0.0f, 1.0f) * m_length);
    pose.position = curve(m_desc.points, u);
    // One look-at point per path point follows a curve of its own, read at the same u so both pass
    // matching points together. With any other count only the first is used, as a fixed target.
    if (m_desc.lookAt.size() == m_desc.points.size()) {
        pose.target = curve(m_desc.lookAt, u);
    } else if (!m_desc.lookAt.empty()) {
        pose.target = m_desc.lookAt.front();
    } else {
        // Ahead along the path; at the very end, on along the last stretch.
        const float last = static_cast<float>(m_desc.points.size() - 1);
        const Vec3 ahead = curve(m_desc.points, std::min(u + 0.05f, last));
        // If the point ahead is within 0.1 mm, the difference is too short to give a direction.
        const Vec3 direction = glm::length(ahead - pose.position) > 1e-4f
                                   ? ahead - pose.position
                                   : m_desc.points.back() - m_desc.points[m_desc.points.size() - 2];
        pose.target = pose.position + glm::normalize(direction);
    }
    return pose;
}

CameraPath::Pose CameraPath::at(float seconds) const {
    // Easing applies to distance: with EaseIn over 4 s, 2 s is a quarter of the length. Times past
    // the end hold the final pose, as ease() clamps.
    return atFraction(ease(m_desc.easing, seconds / m_desc.duration));
}

// ---- the flight --------------------------------------------------------------------------------

CameraFlight::CameraFlight(CameraFlightDesc desc) : m_desc(desc), m_path(std::move(desc.path)) {}

void CameraFlight::onEnable() {
    // Sets the pose at once instead of waiting for the next update; re-enabling resumes from
    // m_elapsed, and a finished flight leaves the transform alone.
    if (!m_finished) place(m_path.at(m_elapsed));
}

void CameraFlight::skip() { finish(true); }

void CameraFlight::update() {
    if (m_finished) return;
    // Checked before time advances, so a tap in the frame that would have ended the flight still
    // counts as a skip.
    if (m_desc.skipOnTap) {
        const Input& input = engine().subsystem<Input>();
        bool tapped = input.anyKeyDown();
        for (const Touch& touch : input.touches()) tapped = tapped || touch.phase == TouchPhase::Began;
        if (tapped) {
            finish(true);
            return;
        }
    }
    const Clock& clock = engine().clock();
    m_elapsed += m_desc.realClock ? clock.unscaledDeltaTime() : clock.deltaTime();
    if (m_elapsed >= m_path.duration()) {
        finish(false);
        return;
    }
    place(m_path.at(m_elapsed));
}

void CameraFlight::place(const CameraPath::Pose& pose) {
    transform().setPosition(pose.position);
    // A target on top of the position gives no direction, so the previous rotation stays.
    if (glm::length(pose.target - pose.position) > 1e-4f) transform().lookAt(pose.target);
}

void CameraFlight::finish(bool skipped) {
    if (m_finished) return;
    // Set before the callback runs, so a handler that calls skip() returns at once and onFinished
    // fires a single time.
    m_finished = true;
    m_skipped = skipped;
    // A skipped flight also jumps to the end pose, so handlers find the transform in the same
    // place either way.
    m_elapsed = m_path.duration();
    place(m_path.at(m_elapsed));
    onFinished.invoke();
}

} // namespace engine
