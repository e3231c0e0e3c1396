/*
 * Box tests compare centre offsets with half-sizes axis by axis, while growing a box goes through
 * its corners and back through fromMinMax. Frustum::fromMatrix turns a matrix into six planes, and
 * the frustum tests reject a shape once it lies wholly behind one of them.
 */
#include "engine/render/Bounds.h"

#include <cmath>

namespace engine {

Bounds Bounds::fromMinMax(Vec3 min, Vec3 max) {
    // Sorting each axis keeps the extents from going negative when the corners arrive swapped.
    const Vec3 lo = glm::min(min, max), hi = glm::max(min, max);
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

// A default Bounds is a point at the origin, so growing one from there keeps the origin inside;
// start from the first point instead.
void Bounds::encapsulate(Vec3 point) { *this = fromMinMax(glm::min(min(), point), glm::max(max(), point)); }

void Bounds::encapsulate(const Bounds& other) {
    *this = fromMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
}

bool Bounds::contains(Vec3 p) const {
    const Vec3 d = glm::abs(p - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

bool Bounds::intersects(const Bounds& o) const {
    const Vec3 d = glm::abs(o.center - center), reach = extents + o.extents;
    return d.x <= reach.x && d.y <= reach.y && d.z <= reach.z;
}

float Bounds::sqrDistance(Vec3 p) const {
    // Axes on which the point is within the box count as 0. For half-size 1 at the origin, (3,
    // 0.5, 0) gives (2, 0, 0), so 4.
    const Vec3 outside = glm::max(glm::abs(p - center) - extents, Vec3(0));
    return glm::dot(outside, outside);
}

Bounds Bounds::transformed(const Mat4& m) const {
    // The extents of a transformed box are the absolute linear part applied to the extents.
    const Vec3 c = Vec3(m * Vec4(center, 1));
    const glm::mat3 a(glm::abs(Vec3(m[0])), glm::abs(Vec3(m[1])), glm::abs(Vec3(m[2])));
    return {c, a * extents};
}

Frustum Frustum::fromMatrix(const Mat4& m) {
    // Gribb-Hartmann: each plane is the last row of the matrix plus or minus another row.
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    // Stored in the order of Frustum::Side. A point is inside when -w <= x <= w, and likewise for
    // y and z, which makes each sum or difference non-negative.
    const Vec4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    Frustum f;
    for (int i = 0; i < 6; ++i) {
        const Vec3 n(raw[i]);
        const float len = glm::length(n);
        // A row without a normal becomes an all-zero plane, whose signed distance is 0 and so
        // rejects nothing.
        const float inv = len > 0 ? 1.0f / len : 0.0f;
        f.m_planes[i] = {n * inv, raw[i].w * inv};
    }
    return f;
}

bool Frustum::contains(Vec3 p) const {
    for (const Plane& plane : m_planes)
        if (plane.signedDistance(p) < 0) return false;
    return true;
}

bool Frustum::intersects(const Bounds& b) const {
    for (const Plane& plane : m_planes) {
        // The box corner furthest along the plane normal.
        const float reach = glm::dot(glm::abs(plane.normal), b.extents);
        if (plane.signedDistance(b.center) + reach < 0) return false;
    }
    return true;
}

bool Frustum::intersectsSphere(Vec3 c, float r) const {
    for (const Plane& plane : m_planes)
        if (plane.signedDistance(c) < -r) return false;
    return true;
}

} // namespace engine
