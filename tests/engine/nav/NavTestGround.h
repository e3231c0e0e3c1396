#pragma once
// Test geometry for navigation (tests and benchmarks): a heightfield grid that offers itself as
// walkable ground, and a source that hands out a fixed mesh.
#include <functional>

#include "engine/core/Object.h"
#include "engine/scene/Geometry.h"

namespace nav_test {

using namespace engine;

using HeightFunction = std::function<float(float x, float z)>;

inline float flat(float, float) { return 0.0f; }

// A square grid of `cells` x `cells` quads of `spacing` metres from `origin` (x and z), with the
// height of each vertex from `height`. Wound counter-clockwise seen from above, unless `flipped`.
class TestGround final : public Component, public NavGeometrySource {
public:
    TestGround(int cells, float spacing, HeightFunction height = flat, Vec3 origin = Vec3{0}, bool flipped = false)
        : m_cells(cells), m_spacing(spacing), m_height(std::move(height)), m_origin(origin), m_flipped(flipped) {}

    float heightAt(float x, float z) const { return m_origin.y + m_height(x, z); }

    void collectNavGeometry(TriangleMesh& out) const override {
        const uint32_t base = static_cast<uint32_t>(out.vertices.size());
        const int n = m_cells + 1;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const float x = m_origin.x + static_cast<float>(i) * m_spacing;
                const float z = m_origin.z + static_cast<float>(j) * m_spacing;
                out.vertices.push_back({x, heightAt(x, z), z});
            }
        auto at = [&](int i, int j) { return base + static_cast<uint32_t>(j * n + i); };
        for (int j = 0; j < m_cells; ++j)
            for (int i = 0; i < m_cells; ++i) {
                const uint32_t a = at(i, j), b = at(i + 1, j), c = at(i, j + 1), d = at(i + 1, j + 1);
                const uint32_t tris[6] = {a, c, b, b, c, d};
                for (int k = 0; k < 6; k += 3) {
                    out.indices.push_back(tris[k]);
                    out.indices.push_back(m_flipped ? tris[k + 2] : tris[k + 1]);
                    out.indices.push_back(m_flipped ? tris[k + 1] : tris[k + 2]);
                }
            }
    }
    NavArea navArea() const override { return NavArea::Walkable; }

private:
    int m_cells;
    float m_spacing;
    HeightFunction m_height;
    Vec3 m_origin;
    bool m_flipped;
};

// Hands out a fixed mesh, for broken-input cases.
class RawSource final : public Component, public NavGeometrySource {
public:
    RawSource(TriangleMesh mesh, NavArea area) : m_mesh(std::move(mesh)), m_area(area) {}
    void collectNavGeometry(TriangleMesh& out) const override {
        out.vertices.insert(out.vertices.end(), m_mesh.vertices.begin(), m_mesh.vertices.end());
        out.indices.insert(out.indices.end(), m_mesh.indices.begin(), m_mesh.indices.end());
    }
    NavArea navArea() const override { return m_area; }

private:
    TriangleMesh m_mesh;
    NavArea m_area;
};

} // namespace nav_test
