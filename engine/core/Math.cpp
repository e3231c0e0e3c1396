/*
 * Converts between Euler angles and quaternions, and blends or rotates positions and rotations.
 * Both Euler functions must keep the same order, roll about z first, then x, then y, or angles
 * would not survive a round trip. Degenerate input such as a zero-length vector or axis takes its
 * own branch, which avoids dividing by zero.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine {

Quat quatFromEulerDegrees(Vec3 degrees) {
    const Vec3 r = glm::radians(degrees);
    const Quat qx = glm::angleAxis(r.x, kRight);
    const Quat qy = glm::angleAxis(r.y, kUp);
    const Quat qz = glm::angleAxis(r.z, kForward);
    return qy * qx * qz;
}

namespace {
float wrapDegrees(float d) {
    // fmod keeps the sign, so -450 becomes -90 here and 270 below.
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    // Values a hair below 360 come from rounding; report them as 0.
    if (d > 359.9995f) d = 0;
    return d;
}
} // namespace

Vec3 eulerDegreesFromQuat(Quat q) {
    // R = Ry * Rx * Rz; glm matrices are column-major: m[column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Rounding can push the element just past 1, where asin would give NaN.
    const float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sinX), y, z;
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: roll folds into yaw.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z))};
}

// Direction and length are blended apart: halfway from (2, 0, 0) to (0, 4, 0) lies at 45 degrees
// with length 3.
Vec3 slerpPosition(Vec3 from, Vec3 to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float fromLength = glm::length(from), toLength = glm::length(to);
    if (fromLength < 1e-6f || toLength < 1e-6f) return from + (to - from) * t;
    const Vec3 a = from / fromLength, b = to / toLength;
    const float length = fromLength + (toLength - fromLength) * t;
    const float angle = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
    if (angle < 1e-5f) return glm::normalize(a + (b - a) * t) * length;
    Vec3 axis = glm::cross(a, b);
    if (glm::length(axis) < 1e-6f) {
        // Opposite directions: every great arc is as short; take one through a fixed perpendicular.
        axis = glm::cross(a, std::abs(a.y) < 0.9f ? kUp : kRight);
    }
    return (glm::angleAxis(angle * t, glm::normalize(axis)) * a) * length;
}

Quat slerpRotation(Quat from, Quat to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // q and -q are the same rotation; flipping the sign picks the shorter arc.
    if (glm::dot(from, to) < 0) to = -to;
    return glm::normalize(glm::slerp(from, to, t));
}

Quat rotationAbout(Vec3 axis, float degrees) {
    const float length = glm::length(axis);
    // Written as a negated test so that a NaN length also gives the identity.
    if (!(length > 1e-9f) || !std::isfinite(degrees)) return Quat(1, 0, 0, 0);
    return glm::angleAxis(glm::radians(degrees), axis / length);
}

Vec3 rotateAboutPoint(Vec3 point, Vec3 pivot, Vec3 axis, float degrees) {
    return pivot + rotationAbout(axis, degrees) * (point - pivot);
}

} // namespace engine
