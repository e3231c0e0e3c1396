/*
 * Builds triangle meshes from simple shapes and from height grids. The builder's shapes compute
 * corners in their own space, move them through the given matrix with vertex() and hand them to
 * triangle(), which picks the winding from an outward direction, so the shapes need not order
 * their corners. Triangles added this way own three vertices each, which the flat shading in
 * build() depends on. build() copies the result into a new Mesh, so the builder can be filled
 * further. makeHeightfieldMesh() works without the builder and shares vertices between
 * neighbouring cells.
 */
#include "engine/render/MeshShapes.h"

#include <cmath>
#include <numbers>

#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

Vec3 transformPoint(const Mat4& m, Vec3 p) { return Vec3(m * Vec4(p, 1)); }
Vec3 transformNormal(const Mat4& m, Vec3 n) {
    const Vec3 t = glm::transpose(glm::inverse(glm::mat3(m))) * n;
    const float len = glm::length(t);
    return len > 1e-12f ? t / len : Vec3(0, 1, 0);
}
MeshVertex vertex(const Mat4& m, Vec3 p, Vec3 n, Vec4 c, Vec2 uv = Vec2(0)) {
    return {transformPoint(m, p), transformNormal(m, n), c, uv};
}
} // namespace

// Applied right to left: scale, rotate, then move, so the position itself is not scaled. Without
// rotation, scale 2 and position (5, 0, 0) take the point (1, 0, 0) to (7, 0, 0).
Mat4 place(Vec3 position, Vec3 eulerDegrees, Vec3 scale) {
    return glm::translate(Mat4(1), position) * glm::mat4_cast(quatFromEulerDegrees(eulerDegrees)) *
           glm::scale(Mat4(1), scale);
}

uint32_t MeshBuilder::addVertex(Vec3 position, Vec3 normal, Vec4 color, Vec2 uv) {
    m_vertices.push_back({position, normal, color, uv});
    return static_cast<uint32_t>(m_vertices.size() - 1);
}

// Only the sign of the dot product counts, so outward may have any length above zero. For a = (0,
// 0, 0), b = (1, 0, 0), c = (0, 0, 1) front is (0, 1, 0): outward +Y keeps the order, -Y swaps b
// and c. A mirroring matrix needs no special case as long as the caller transforms outward too.
void MeshBuilder::triangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, Vec3 outward) {
    const Vec3 front = glm::cross(c.position - a.position, b.position - a.position);
    const bool flip = glm::dot(front, outward) < 0;
    const MeshVertex& second = flip ? c : b;
    const MeshVertex& third = flip ? b : c;
    const uint32_t base = static_cast<uint32_t>(m_vertices.size());
    m_vertices.push_back(a);
    m_vertices.push_back(second);
    m_vertices.push_back(third);
    m_indices.insert(m_indices.end(), {base, base + 1, base + 2});
}

MeshBuilder& MeshBuilder::box(Vec3 size, const Mat4& m, Vec4 color) {
    const Vec3 h = glm::max(size, Vec3(0)) * 0.5f;
    static const Vec3 kNormals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : kNormals) {
        // Two axes spanning the face.
        const Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        const Vec3 v = glm::cross(n, u);
        const Vec3 c = n * h;
        const Vec3 du = u * h, dv = v * h;
        const MeshVertex p0 = vertex(m, c - du - dv, n, color, {0, 0});
        const MeshVertex p1 = vertex(m, c + du - dv, n, color, {1, 0});
        const MeshVertex p2 = vertex(m, c + du + dv, n, color, {1, 1});
        const MeshVertex p3 = vertex(m, c - du + dv, n, color, {0, 1});
        const Vec3 out = transformNormal(m, n);
        triangle(p0, p1, p2, out);
        triangle(p0, p2, p3, out);
    }
    return *this;
}

MeshBuilder& MeshBuilder::cylinder(float r0, float r1, float height, int segments, const Mat4& m, Vec4 color,
                                   bool caps) {
    segments = std::max(segments, 3);
    const float y0 = -height * 0.5f, y1 = height * 0.5f;
    // The side's normal leans by the slope of the side.
    const float slope = height > 0 ? (r0 - r1) / height : 0.0f;
    for (int i = 0; i < segments; ++i) {
        const float a0 = kTau * i / segments, a1 = kTau * (i + 1) / segments;
        const Vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
        // With r0 = 2, r1 = 1 and height 1 the slope is 1, so the normals tilt 45 degrees upward;
        // equal radii give slope 0 and level normals.
        const Vec3 n0 = glm::normalize(d0 + Vec3(0, slope, 0)), n1 = glm::normalize(d1 + Vec3(0, slope, 0));
        const MeshVertex b0 = vertex(m, d0 * r0 + Vec3(0, y0, 0), n0, color);
        const MeshVertex b1 = vertex(m, d1 * r0 + Vec3(0, y0, 0), n1, color);
        const MeshVertex t0 = vertex(m, d0 * r1 + Vec3(0, y1, 0), n0, color);
        const MeshVertex t1 = vertex(m, d1 * r1 + Vec3(0, y1, 0), n1, color);
        const Vec3 out = transformNormal(m, glm::normalize(n0 + n1));
        if (r0 > 0) triangle(b0, b1, t1, out);
        if (r1 > 0) triangle(b0, t1, t0, out);
        if (r1 <= 0) triangle(b0, b1, t0, out);
        // Caps have their own vertices with straight up or down normals, so the rim stays a sharp
        // edge instead of blending with the side.
        if (caps) {
            const Vec3 up = transformNormal(m, {0, 1, 0});
            if (r1 > 0)
                triangle(vertex(m, {0, y1, 0}, {0, 1, 0}, color), vertex(m, d0 * r1 + Vec3(0, y1, 0), {0, 1, 0}, color),
                         vertex(m, d1 * r1 + Vec3(0, y1, 0), {0, 1, 0}, color), up);
            if (r0 > 0)
                triangle(vertex(m, {0, y0, 0}, {0, -1, 0}, color),
                         vertex(m, d0 * r0 + Vec3(0, y0, 0), {0, -1, 0}, color),
                         vertex(m, d1 * r0 + Vec3(0, y0, 0), {0, -1, 0}, color), -up);
        }
    }
    return *this;
}

MeshBuilder& MeshBuilder::cone(float radius, float height, int segments, const Mat4& m, Vec4 color) {
    return cylinder(radius, 0, height, segments, m, color, true);
}

MeshBuilder& MeshBuilder::sphere(float radius, int rings, int segments, const Mat4& m, Vec4 color) {
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    const Vec3 centre = transformPoint(m, Vec3(0));
    // seg may equal segments: that returns to the first meridian's position but with u = 1 instead
    // of 0, so the texture does not run backwards across the last strip.
    auto at = [&](int ring, int seg) {
        const float theta = std::numbers::pi_v<float> * ring / rings; // 0 at the top
        const float phi = kTau * seg / segments;
        const Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
        return vertex(m, n * radius, n, color, {float(seg) / segments, float(ring) / rings});
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const MeshVertex a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
            const Vec3 out = (a.position + b.position + c.position + d.position) * 0.25f - centre;
            // At the top pole a and b meet in one point, and at the bottom pole c and d do; the
            // triangle without area is skipped there. So 8 rings and 12 segments give 2 * 12 * 7 =
            // 168 triangles.
            if (r != 0) triangle(a, b, c, out);
            if (r != rings - 1) triangle(a, c, d, out);
        }
    return *this;
}

MeshBuilder& MeshBuilder::capsule(float radius, float height, int segments, const Mat4& m, Vec4 color) {
    segments = std::max(segments, 3);
    // The height includes both round ends: height 2 with radius 0.5 leaves half = 0.5, a straight
    // side 1 long. A height under twice the radius gives half = 0, a sphere of the full radius.
    const float half = std::max(height * 0.5f - radius, 0.0f);
    const int hemiRings = std::max(2, segments / 4);
    const Vec3 axisCentre = transformPoint(m, Vec3(0));
    const Vec3 axis = glm::normalize(Vec3(m * Vec4(0, 1, 0, 0)) + Vec3(1e-9f));
    // Rings from the top pole to the bottom pole; the two hemispheres are joined by the side.
    std::vector<std::pair<float, float>> rings; // (y, radius) of unit directions
    std::vector<Vec2> dirs;                     // (sin theta, cos theta)
    // This loop ends and the next one starts at the equator, at heights half and -half; the band
    // between those two rings is the straight side. With 16 segments hemiRings is 4, so 10 rings
    // make 9 bands.
    for (int i = 0; i <= hemiRings; ++i) {
        const float t = std::numbers::pi_v<float> * 0.5f * i / hemiRings;
        dirs.push_back({std::sin(t), std::cos(t)});
        rings.push_back({half, 0});
    }
    for (int i = 0; i <= hemiRings; ++i) {
        const float t = std::numbers::pi_v<float> * 0.5f * (1 + float(i) / hemiRings);
        dirs.push_back({std::sin(t), std::cos(t)});
        rings.push_back({-half, 0});
    }
    auto at = [&](size_t ring, int seg) {
        const float phi = kTau * seg / segments;
        const Vec3 n(dirs[ring].x * std::cos(phi), dirs[ring].y, dirs[ring].x * std::sin(phi));
        return vertex(m, n * radius + Vec3(0, rings[ring].first, 0), n, color);
    };
    for (size_t r = 0; r + 1 < dirs.size(); ++r)
        for (int s = 0; s < segments; ++s) {
            const MeshVertex a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
            // Outward from the nearest point of the axis segment.
            const Vec3 mid = (a.position + b.position + c.position + d.position) * 0.25f;
            const float along = glm::clamp(glm::dot(mid - axisCentre, axis), -half, half);
            const Vec3 out = mid - (axisCentre + axis * along);
            if (glm::length(a.position - b.position) > 1e-7f) triangle(a, b, c, out);
            if (glm::length(c.position - d.position) > 1e-7f) triangle(a, c, d, out);
        }
    return *this;
}

MeshBuilder& MeshBuilder::card(Vec2 size, const Mat4& m, Vec4 color) {
    const Vec2 h = size * 0.5f;
    // The same four corners are added twice with opposite normals, and triangle() turns the second
    // pair around, so the card shows from both sides even when back faces are culled.
    for (float side : {1.0f, -1.0f}) {
        const Vec3 n(0, 0, side);
        const MeshVertex p0 = vertex(m, {-h.x, -h.y, 0}, n, color, {0, 0});
        const MeshVertex p1 = vertex(m, {h.x, -h.y, 0}, n, color, {1, 0});
        const MeshVertex p2 = vertex(m, {h.x, h.y, 0}, n, color, {1, 1});
        const MeshVertex p3 = vertex(m, {-h.x, h.y, 0}, n, color, {0, 1});
        const Vec3 out = transformNormal(m, n);
        triangle(p0, p1, p2, out);
        triangle(p0, p2, p3, out);
    }
    return *this;
}

MeshBuilder& MeshBuilder::mesh(const Mesh& other, const Mat4& m, Vec4 tint) {
    // No outward direction is known here, so the winding follows the determinant's sign: a scale
    // of (-1, 1, 1) gives -1 and two corners swap.
    const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
    const auto& v = other.vertices();
    const auto& idx = other.indices();
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        MeshVertex a = v[idx[t]], b = v[idx[t + 1]], c = v[idx[t + 2]];
        for (MeshVertex* p : {&a, &b, &c}) {
            p->position = transformPoint(m, p->position);
            p->normal = transformNormal(m, p->normal);
            p->color *= tint;
        }
        const uint32_t base = static_cast<uint32_t>(m_vertices.size());
        m_vertices.insert(m_vertices.end(), {a, mirrored ? c : b, mirrored ? b : c});
        m_indices.insert(m_indices.end(), {base, base + 1, base + 2});
    }
    return *this;
}

MeshPtr MeshBuilder::build(std::string name) const {
    auto out = std::make_shared<Mesh>(std::move(name));
    out->vertices() = m_vertices;
    out->indices() = m_indices;
    // Flat shading takes the vertices three at a time without reading the indices, so each
    // triangle must own three consecutive vertices. All three get the face's normal; a face too
    // thin to have one keeps the normals it was given.
    if (m_flat) {
        auto& verts = out->vertices();
        for (size_t t = 0; t + 2 < verts.size(); t += 3) {
            Vec3 n = glm::cross(verts[t + 2].position - verts[t].position, verts[t + 1].position - verts[t].position);
            const float len = glm::length(n);
            if (len < 1e-12f) continue;
            n /= len;
            verts[t].normal = verts[t + 1].normal = verts[t + 2].normal = n;
        }
    }
    out->markChanged();
    return out;
}

MeshPtr makeHeightfieldMesh(const HeightfieldDesc& d, std::string name) {
    auto out = std::make_shared<Mesh>(name);
    // It takes 2 x 2 samples to make one cell, and the texture coordinates below divide by columns
    // - 1 and rows - 1.
    if (d.columns < 2 || d.rows < 2 || d.heights.size() != size_t(d.columns) * size_t(d.rows)) {
        logError("heightfield \"{}\": {} heights for {} x {} samples; drawing nothing", name, d.heights.size(),
                 d.columns, d.rows);
        out->markChanged();
        return out;
    }
    auto height = [&](int c, int r) {
        c = std::clamp(c, 0, d.columns - 1);
        r = std::clamp(r, 0, d.rows - 1);
        return d.heights[size_t(r) * d.columns + c];
    };
    auto& verts = out->vertices();
    verts.reserve(size_t(d.columns) * d.rows);
    for (int r = 0; r < d.rows; ++r)
        for (int c = 0; c < d.columns; ++c) {
            const Vec3 p = d.origin + Vec3(c * d.spacing.x, height(c, r), r * d.spacing.y);
            // Central differences.
            const float dx = (height(c + 1, r) - height(c - 1, r)) / (2 * d.spacing.x);
            const float dz = (height(c, r + 1) - height(c, r - 1)) / (2 * d.spacing.y);
            // The normal leans away from the rise: with spacing 1, height 3 at the next column and
            // 1 at the previous give dx = 1, and with dz = 0 the normal is about (-0.71, 0.71, 0).
            const Vec3 n = glm::normalize(Vec3(-dx, 1, -dz));
            const Vec4 colour = d.paint ? d.paint(p, n) : Vec4(1);
            verts.push_back({p, n, colour, {float(c) / (d.columns - 1), float(r) / (d.rows - 1)}});
        }
    auto& idx = out->indices();
    idx.reserve(size_t(d.columns - 1) * (d.rows - 1) * 6);
    for (int r = 0; r + 1 < d.rows; ++r)
        for (int c = 0; c + 1 < d.columns; ++c) {
            // With 4 columns, the cell at column 1, row 2 has i00 = 9, i10 = 10, i01 = 13 and i11
            // = 14, split along the diagonal from 9 to 14.
            const uint32_t i00 = uint32_t(r * d.columns + c), i10 = i00 + 1;
            const uint32_t i01 = i00 + uint32_t(d.columns), i11 = i01 + 1;
            // Counter-clockwise seen from above (+Y): looking down with +Z up the screen, +X is to
            // the right, so (0,0) (1,0) (1,1) turns counter-clockwise.
            idx.insert(idx.end(), {i00, i10, i11, i00, i11, i01});
        }
    out->markChanged();
    return out;
}

} // namespace engine
