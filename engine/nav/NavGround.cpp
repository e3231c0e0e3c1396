// GroundHeights: a uniform grid over the walkable triangles, for exact ground heights under agents.
#include <algorithm>
#include <cmath>

#include "engine/nav/NavInternal.h"

namespace engine::nav {

namespace {
// Sorts ground triangles into a flat x/z grid once, then answers how high the ground is at a
// point. build turns each triangle that has area seen from above into precomputed weights, picks a
// cell size, and lists for each cell the triangles whose bounds touch it. heightAt tries the
// caller's last triangle first, then one cell's list, with triangleHeight as the inside test for
// both. Lookups change nothing but the caller's hint.
constexpr size_t kMaxCells = 1u << 22; // a larger ground gets coarser cells
} // namespace

void GroundHeights::build(const TriangleMesh& walkable) {
    m_data.clear();
    m_offsets.clear();
    m_triangles.clear();
    float minX = INFINITY, minZ = INFINITY, maxX = -INFINITY, maxZ = -INFINITY;
    struct Box {
        float x0, x1, z0, z1;
    };
    // boxes[t] and m_data[t] describe the same triangle, so both are pushed together or not at
    // all.
    std::vector<Box> boxes;
    boxes.reserve(walkable.indices.size() / 3);
    m_data.reserve(walkable.indices.size() / 3);
    for (size_t i = 0; i + 2 < walkable.indices.size(); i += 3) {
        const Vec3& a = walkable.vertices[walkable.indices[i]];
        const Vec3& b = walkable.vertices[walkable.indices[i + 1]];
        const Vec3& c = walkable.vertices[walkable.indices[i + 2]];
        const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        // d is twice the signed area seen from above, so vertical triangles drop out before the
        // divisions by d. The negated test drops a NaN as well.
        if (!(std::abs(d) > 1e-9f)) continue;
        m_data.push_back({c.x, c.z, (b.z - c.z) / d, (c.x - b.x) / d, (c.z - a.z) / d, (a.x - c.x) / d, a.y, b.y, c.y});
        const Box box{std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x}), std::min({a.z, b.z, c.z}),
                      std::max({a.z, b.z, c.z})};
        boxes.push_back(box);
        minX = std::min(minX, box.x0);
        maxX = std::max(maxX, box.x1);
        minZ = std::min(minZ, box.z0);
        maxZ = std::max(maxZ, box.z1);
    }
    // The grid fields are not set in this case; heightAt tests m_data before it reads them.
    if (m_data.empty()) return;

    // Cells a few triangles across: a lookup tests a couple of dozen at most (and most lookups
    // are answered by the hint), and filling the grid stays cheap.
    const float area = std::max(maxX - minX, 1e-3f) * std::max(maxZ - minZ, 1e-3f);
    // Three times the side of an average triangle's share of the area: 10,000 triangles over 100
    // by 100 m get 1 m each, so cells are 3 m.
    m_cell = std::clamp(3.0f * std::sqrt(area / static_cast<float>(m_data.size())), 0.5f, 16.0f);
    // A 40 km square at 16 m needs 2501 * 2501 = 6,255,001 cells, over the limit of 4,194,304, so
    // the loop below doubles the cell to 32 m.
    auto cellsFor = [&](float cell) {
        return static_cast<size_t>(std::floor((maxX - minX) / cell) + 1) *
               static_cast<size_t>(std::floor((maxZ - minZ) / cell) + 1);
    };
    while (cellsFor(m_cell) > kMaxCells) m_cell *= 2;
    m_originX = minX;
    m_originZ = minZ;
    m_width = static_cast<int>(std::floor((maxX - minX) / m_cell)) + 1;
    m_depth = static_cast<int>(std::floor((maxZ - minZ) / m_cell)) + 1;

    const float inverse = 1.0f / m_cell;
    auto forCells = [&](const Box& b, auto&& visit) {
        const int x0 = static_cast<int>((b.x0 - m_originX) * inverse);
        // Multiplying by the inverse can round differently from the division behind m_width, so
        // the far edge is held to the last column.
        const int x1 = std::min(static_cast<int>((b.x1 - m_originX) * inverse), m_width - 1);
        const int z0 = static_cast<int>((b.z0 - m_originZ) * inverse);
        const int z1 = std::min(static_cast<int>((b.z1 - m_originZ) * inverse), m_depth - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) visit(static_cast<size_t>(z) * static_cast<size_t>(m_width) + static_cast<size_t>(x));
    };
    // Two passes (count, then fill) keep every cell's list in one array.
    const size_t cells = static_cast<size_t>(m_width) * static_cast<size_t>(m_depth);
    m_offsets.assign(cells + 1, 0);
    // Counting one slot up lets the running sum produce starts: counts 2, 0, 3 become offsets 0,
    // 2, 2, 5.
    for (const Box& b : boxes) forCells(b, [&](size_t cell) { ++m_offsets[cell + 1]; });
    for (size_t i = 1; i <= cells; ++i) m_offsets[i] += m_offsets[i - 1];
    m_triangles.resize(m_offsets[cells]);
    // Write cursors are a copy, because m_offsets must keep the ranges heightAt reads.
    std::vector<uint32_t> fill(m_offsets.begin(), m_offsets.end() - 1);
    for (size_t t = 0; t < boxes.size(); ++t)
        forCells(boxes[t], [&](size_t cell) { m_triangles[fill[cell]++] = static_cast<uint32_t>(t); });
}

std::optional<float> GroundHeights::triangleHeight(uint32_t t, float x, float z) const {
    const Triangle& tri = m_data[t];
    const float dx = x - tri.cx, dz = z - tri.cz;
    const float u = tri.m00 * dx + tri.m01 * dz;
    const float v = tri.m10 * dx + tri.m11 * dz;
    const float w = 1.0f - u - v;
    // A little slack, so that rounding does not make both neighbours reject a point on their
    // shared edge.
    constexpr float kEdge = -1e-5f;
    if (u < kEdge || v < kEdge || w < kEdge) return std::nullopt;
    return u * tri.ya + v * tri.yb + w * tri.yc;
}

std::optional<float> GroundHeights::heightAt(float x, float z, float near, float tolerance, uint32_t& hint) const {
    if (m_data.empty()) return std::nullopt;
    // An out-of-range hint such as ~0u falls through to the grid. A hit is taken without looking
    // for a closer triangle.
    if (hint < m_data.size())
        if (auto h = triangleHeight(hint, x, z); h && std::abs(*h - near) <= tolerance) return h;
    // floor, not a plain cast: -0.3 must become -1 and be rejected, not 0.
    const int cx = static_cast<int>(std::floor((x - m_originX) / m_cell));
    const int cz = static_cast<int>(std::floor((z - m_originZ) / m_cell));
    if (cx < 0 || cz < 0 || cx >= m_width || cz >= m_depth) return std::nullopt;
    const size_t cell = static_cast<size_t>(cz) * static_cast<size_t>(m_width) + static_cast<size_t>(cx);
    std::optional<float> best;
    // With near 3.1 and tolerance 0.5, floors at 0 and 3 give 3. The hint follows the best match
    // and stays as it was when nothing fits.
    float bestGap = tolerance;
    for (uint32_t i = m_offsets[cell]; i < m_offsets[cell + 1]; ++i) {
        const uint32_t t = m_triangles[i];
        const auto h = triangleHeight(t, x, z);
        if (!h) continue;
        const float gap = std::abs(*h - near);
        if (gap <= bestGap) {
            bestGap = gap;
            best = h;
            hint = t;
        }
    }
    return best;
}

} // namespace engine::nav
