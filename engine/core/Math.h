#pragma once
// Math types of the engine's API: metres, radians unless a name says degrees.
#define GLM_FORCE_RADIANS
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {
using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// Rotation from Euler angles in degrees (x pitch, y yaw, z roll), applied z, x, y as in most editors.
Quat quatFromEulerDegrees(Vec3 degrees);
// Euler angles in degrees in 0..360 of a rotation, the inverse of quatFromEulerDegrees.
Vec3 eulerDegreesFromQuat(Quat q);

// Spherical interpolation of two positions seen as vectors from the world origin: the direction
// turns along the great arc between them and the length changes linearly. `t` is clamped to
// 0..1 (0 gives `from`, 1 gives `to`). Opposite directions turn about an axis perpendicular to
// `from`; a zero vector at either end interpolates in a straight line.
Vec3 slerpPosition(Vec3 from, Vec3 to, float t);
// Spherical interpolation of orientations along the shorter arc, `t` clamped to 0..1.
Quat slerpRotation(Quat from, Quat to, float t);
// The point turned by `degrees` about the line through `pivot` along `axis` (right-handed: a
// positive angle about +y turns +z towards +x). A zero axis leaves the point where it is.
Vec3 rotateAboutPoint(Vec3 point, Vec3 pivot, Vec3 axis, float degrees);
// The rotation of that same turn, to apply to an orientation: turned = rotation * orientation.
Quat rotationAbout(Vec3 axis, float degrees);

constexpr Vec3 kUp{0, 1, 0};
constexpr Vec3 kForward{0, 0, 1};
constexpr Vec3 kRight{1, 0, 0};
} // namespace engine
