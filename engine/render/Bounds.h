#pragma once
// Axis-aligned boxes, planes, view frustums and rays: the geometry of culling and picking.
// World units are metres. All types are plain values, usable headless.
#include <array>

#include "engine/core/Math.h"

namespace engine {

// An axis-aligned box by centre and half-size. Extents are >= 0; a box of zero extents is a point.
struct Bounds {
    Vec3 center{0};
    Vec3 extents{0};

    static Bounds fromMinMax(Vec3 min, Vec3 max);
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }

    // Grows the box to hold the point or the other box.
    void encapsulate(Vec3 point);
    void encapsulate(const Bounds& other);
    bool contains(Vec3 point) const;   // inclusive of the faces
    bool intersects(const Bounds& other) const;
    // Squared distance from the point to the box (0 inside).
    float sqrDistance(Vec3 point) const;
    // The axis-aligned box around this box after the transform.
    Bounds transformed(const Mat4& transform) const;
    bool operator==(const Bounds&) const = default;
};

// The points p with dot(normal, p) + distance = 0; `normal` is unit length.
struct Plane {
    Vec3 normal{0, 1, 0};
    float distance = 0;
    float signedDistance(Vec3 point) const { return glm::dot(normal, point) + distance; }
};

// The six planes of a camera's view volume, normals pointing inwards.
class Frustum {
public:
    enum Side { kLeft, kRight, kBottom, kTop, kNear, kFar };
    // From a view-projection matrix with clip depth -1..1 (OpenGL convention).
    static Frustum fromMatrix(const Mat4& viewProjection);
    bool contains(Vec3 point) const;
    // Conservative: true for every box that touches the volume (and for a few just outside corners).
    bool intersects(const Bounds& box) const;
    bool intersectsSphere(Vec3 center, float radius) const;
    const std::array<Plane, 6>& planes() const { return m_planes; }

private:
    std::array<Plane, 6> m_planes{};
};

// A half-line from `origin` along the unit vector `direction`.
struct ViewRay {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
    Vec3 at(float distance) const { return origin + direction * distance; }
};

} // namespace engine
