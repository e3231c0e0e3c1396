// GroundHeights: a uniform grid over the walkable triangles, for exact ground heights under agents.
#include <algorithm>
#include <cmath>

#include "engine/nav/NavInternal.h"

namespace engine::nav {

namespace {
constexpr float kCell = 2.0f;        // metres per grid cell
constexpr size_t kMaxCells = 1u << 22; // a larger ground gets coarser cells
} // namespace

void GroundHeights::build(const TriangleMesh& walkable) {
    m_vertices = walkable.vertices;
    m_indices = walkable.indices;
    m_offsets.clear();
    m_triangles.clear();
    const size_t triangles = m_indices.size() / 3;
    if (triangles == 0) return;

    float minX = INFINITY, minZ = INFINITY, maxX = -INFINITY, maxZ = -INFINITY;
    for (uint32_t i : m_indices) {
        const Vec3& v = m_vertices[i];
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minZ = std::min(minZ, v.z);
        maxZ = std::max(maxZ, v.z);
    }
    m_cell = kCell;
    auto cellsFor = [&](float cell) {
        return static_cast<size_t>(std::floor((maxX - minX) / cell) + 1) * static_cast<size_t>(std::floor((maxZ - minZ) / cell) + 1);
    };
    while (cellsFor(m_cell) > kMaxCells) m_cell *= 2;
    m_originX = minX;
    m_originZ = minZ;
    m_width = static_cast<int>(std::floor((maxX - minX) / m_cell)) + 1;
    m_depth = static_cast<int>(std::floor((maxZ - minZ) / m_cell)) + 1;

    // Two passes (count, then fill) keep the lists in one array.
    auto range = [&](size_t t, int& x0, int& x1, int& z0, int& z1) {
        const Vec3& a = m_vertices[m_indices[t * 3]];
        const Vec3& b = m_vertices[m_indices[t * 3 + 1]];
        const Vec3& c = m_vertices[m_indices[t * 3 + 2]];
        x0 = static_cast<int>((std::min({a.x, b.x, c.x}) - m_originX) / m_cell);
        x1 = static_cast<int>((std::max({a.x, b.x, c.x}) - m_originX) / m_cell);
        z0 = static_cast<int>((std::min({a.z, b.z, c.z}) - m_originZ) / m_cell);
        z1 = static_cast<int>((std::max({a.z, b.z, c.z}) - m_originZ) / m_cell);
        x1 = std::min(x1, m_width - 1);
        z1 = std::min(z1, m_depth - 1);
    };
    const size_t cells = static_cast<size_t>(m_width) * static_cast<size_t>(m_depth);
    m_offsets.assign(cells + 1, 0);
    for (size_t t = 0; t < triangles; ++t) {
        int x0, x1, z0, z1;
        range(t, x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) ++m_offsets[static_cast<size_t>(z) * static_cast<size_t>(m_width) + static_cast<size_t>(x) + 1];
    }
    for (size_t i = 1; i <= cells; ++i) m_offsets[i] += m_offsets[i - 1];
    m_triangles.resize(m_offsets[cells]);
    std::vector<uint32_t> fill(m_offsets.begin(), m_offsets.end() - 1);
    for (size_t t = 0; t < triangles; ++t) {
        int x0, x1, z0, z1;
        range(t, x0, x1, z0, z1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x)
                m_triangles[fill[static_cast<size_t>(z) * static_cast<size_t>(m_width) + static_cast<size_t>(x)]++] =
                    static_cast<uint32_t>(t);
    }
}

std::optional<float> GroundHeights::heightAt(float x, float z, float near, float tolerance) const {
    if (m_triangles.empty()) return std::nullopt;
    const int cx = static_cast<int>(std::floor((x - m_originX) / m_cell));
    const int cz = static_cast<int>(std::floor((z - m_originZ) / m_cell));
    if (cx < 0 || cz < 0 || cx >= m_width || cz >= m_depth) return std::nullopt;
    const size_t cell = static_cast<size_t>(cz) * static_cast<size_t>(m_width) + static_cast<size_t>(cx);
    std::optional<float> best;
    float bestGap = tolerance;
    for (uint32_t i = m_offsets[cell]; i < m_offsets[cell + 1]; ++i) {
        const size_t t = m_triangles[i];
        const Vec3& a = m_vertices[m_indices[t * 3]];
        const Vec3& b = m_vertices[m_indices[t * 3 + 1]];
        const Vec3& c = m_vertices[m_indices[t * 3 + 2]];
        // Barycentric coordinates in the xz plane; vertical triangles have no height to give.
        const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        if (std::abs(d) < 1e-12f) continue;
        const float u = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
        const float v = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
        const float w = 1.0f - u - v;
        constexpr float kEdge = -1e-5f;
        if (u < kEdge || v < kEdge || w < kEdge) continue;
        const float h = u * a.y + v * b.y + w * c.y;
        const float gap = std::abs(h - near);
        if (gap <= bestGap) {
            bestGap = gap;
            best = h;
        }
    }
    return best;
}

} // namespace engine::nav
