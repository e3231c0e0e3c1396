// Terrain: the heightfield, its sampling, the renderer's mesh, the collider and the navigation
// geometry. Each grid cell is two triangles split along the diagonal from (x+1, z) to (x, z+1);
// sampling, the collider and the mesh all use that split.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Terrain.h"

namespace engine {

namespace {
// Counted in grid points, not cells: 2 points a side make a single cell, the least that cellAt()
// and the slopes in rebuildMesh() can work with.
constexpr int kMinResolution = 2;
constexpr int kMaxResolution = 4097;
} // namespace

// The order matters: size and resolution are settled first, because acceptHeights() checks the
// count against the final resolution and rebuildMesh() divides by both.
Terrain::Terrain(TerrainDesc desc) : m_size(desc.size), m_resolution(desc.resolution) {
    const TerrainDesc defaults;
    if (!(m_size.x > 0) || !(m_size.y > 0) || !std::isfinite(m_size.x) || !std::isfinite(m_size.y)) {
        report(fmt::format("size ({}, {}) is not positive; using ({}, {})", m_size.x, m_size.y, defaults.size.x,
                           defaults.size.y));
        m_size = defaults.size;
    }
    if (m_resolution < kMinResolution || m_resolution > kMaxResolution) {
        const int fixed = std::clamp(m_resolution, kMinResolution, kMaxResolution);
        report(fmt::format("resolution {} is outside {}..{}; using {}", m_resolution, kMinResolution, kMaxResolution, fixed));
        m_resolution = fixed;
    }
    const size_t count = static_cast<size_t>(m_resolution) * static_cast<size_t>(m_resolution);
    // Missing heights give a flat terrain without a message; a wrong count also gives a flat one,
    // but is reported.
    if (desc.heights.empty() || !acceptHeights(desc.heights)) desc.heights.assign(count, 0.0f);
    m_heights = std::move(desc.heights);
    rebuildMesh();
}

// Problems found before awake() are queued, and awake() logs them with the object's path.
void Terrain::report(std::string problem) {
    if (m_awake)
        logError("Terrain on {}: {}", gameObject().path(), problem);
    else
        m_problems.push_back(std::move(problem));
}

// Returns false only for a wrong count. Values that are not finite are repaired in place and the
// rest is kept. Nothing is stored in m_heights yet when the constructor calls this, which is how
// the message tells a flat terrain from an unchanged one.
bool Terrain::acceptHeights(std::vector<float>& heights) {
    const size_t count = static_cast<size_t>(m_resolution) * static_cast<size_t>(m_resolution);
    if (heights.size() != count) {
        report(fmt::format("{} heights given for a {} x {} grid ({} needed); {}", heights.size(), m_resolution,
                           m_resolution, count, m_heights.empty() ? "the terrain is flat" : "the heights are unchanged"));
        return false;
    }
    int bad = 0;
    for (float& h : heights)
        if (!std::isfinite(h)) {
            h = 0;
            ++bad;
        }
    if (bad) report(fmt::format("{} heights are not finite numbers; they are read as 0", bad));
    return true;
}

void Terrain::awake() {
    // Set before anything else, so later reports go straight to the log instead of into a queue
    // that is no longer read.
    m_awake = true;
    for (std::string& p : m_problems) logError("Terrain on {}: {}", gameObject().path(), p);
    m_problems.clear();
    // Built from the current mesh, so heights set before awake() are included. Later changes reach
    // this same collider through setHeights().
    if (!m_collider) m_collider = Ref<MeshCollider>(&gameObject().addComponent<MeshCollider>(MeshColliderDesc{colliderMesh()}));
}

float Terrain::height(int x, int z) const {
    // Points outside the grid read the nearest edge. Heights are stored row by row, with x running
    // fastest.
    x = std::clamp(x, 0, m_resolution - 1);
    z = std::clamp(z, 0, m_resolution - 1);
    return m_heights[static_cast<size_t>(z) * static_cast<size_t>(m_resolution) + static_cast<size_t>(x)];
}

void Terrain::setHeights(std::vector<float> heights) {
    if (!acceptHeights(heights)) return;
    m_heights = std::move(heights);
    rebuildMesh();
    // Before awake() there is no collider to update.
    if (MeshCollider* c = m_collider.get()) c->setMesh(colliderMesh());
}

namespace {
struct Cell {
    int x, z;
    float u, v; // position inside the cell, 0..1
};
// Finds the cell under a local point; points outside the terrain are moved to its edge. With size
// 100 and resolution 5 there are 4 cells: x = 60 gives 2.4, so cell 2 and u = 0.4. At x = 100 the
// cell is held at 3 with u = 1, so the corner at x + 1 always exists.
Cell cellAt(float x, float z, Vec2 size, int resolution) {
    const float cells = static_cast<float>(resolution - 1);
    const float fx = std::clamp(x / size.x * cells, 0.0f, cells);
    const float fz = std::clamp(z / size.y * cells, 0.0f, cells);
    const int ix = std::min(static_cast<int>(fx), resolution - 2);
    const int iz = std::min(static_cast<int>(fz), resolution - 2);
    return {ix, iz, fx - static_cast<float>(ix), fz - static_cast<float>(iz)};
}
} // namespace

float Terrain::localHeight(float x, float z) const {
    const Cell c = cellAt(x, z, m_size, m_resolution);
    const float ha = height(c.x, c.z), hb = height(c.x + 1, c.z);
    const float hc = height(c.x, c.z + 1), hd = height(c.x + 1, c.z + 1);
    // Each half of the cell is a plane through its three corners. With ha, hb, hc, hd = 0, 2, 4,
    // 10, the point u = v = 0.25 gives 1.5 and u = v = 0.75 gives 6.5. On the diagonal both
    // formulas reduce to u * hb + v * hc, so the surface has no step there.
    if (c.u + c.v <= 1) return ha + c.u * (hb - ha) + c.v * (hc - ha);
    return hd + (1 - c.u) * (hc - hd) + (1 - c.v) * (hb - hd);
}

Vec3 Terrain::localNormal(float x, float z) const {
    const Cell c = cellAt(x, z, m_size, m_resolution);
    const float cx = m_size.x / static_cast<float>(m_resolution - 1);
    const float cz = m_size.y / static_cast<float>(m_resolution - 1);
    const float ha = height(c.x, c.z), hb = height(c.x + 1, c.z);
    const float hc = height(c.x, c.z + 1), hd = height(c.x + 1, c.z + 1);
    // The cross product of the triangle's z edge and x edge, multiplied out. The y part is the
    // cell's area, which is above zero, so the normal points up and can be normalized. It is
    // constant across a triangle, unlike the smooth normals of the mesh.
    const Vec3 n = c.u + c.v <= 1 ? Vec3(-cz * (hb - ha), cx * cz, -cx * (hc - ha))
                                  : Vec3(cz * (hc - hd), cx * cz, -cx * (hd - hb));
    return glm::normalize(n);
}

float Terrain::sampleHeight(Vec3 worldPosition) const {
    // The point's own local y is ignored. For a terrain turned only about y, the result is the
    // world height straight above or below the point.
    const Vec3 local = transform().inverseTransformPoint(worldPosition);
    return transform().transformPoint(Vec3(local.x, localHeight(local.x, local.z), local.z)).y;
}

Vec3 Terrain::sampleNormal(Vec3 worldPosition) const {
    const Vec3 local = transform().inverseTransformPoint(worldPosition);
    // Normals go through the inverse transpose, so that scaled terrains keep their normals square.
    const glm::mat3 normalMatrix = glm::transpose(glm::mat3(transform().worldToLocalMatrix()));
    return glm::normalize(normalMatrix * localNormal(local.x, local.z));
}

void Terrain::rebuildMesh() {
    const int n = m_resolution;
    const float cx = m_size.x / static_cast<float>(n - 1);
    const float cz = m_size.y / static_cast<float>(n - 1);
    TerrainMesh& m = m_mesh;
    m.positions.clear();
    m.normals.clear();
    m.uvs.clear();
    m.indices.clear();
    const size_t count = static_cast<size_t>(n) * static_cast<size_t>(n);
    m.positions.reserve(count);
    m.normals.reserve(count);
    m.uvs.reserve(count);
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            // Vertices follow the order of m_heights, so grid point (x, z) is vertex z * n + x.
            // The indices below depend on this.
            m.positions.emplace_back(static_cast<float>(x) * cx, height(x, z), static_cast<float>(z) * cz);
            m.uvs.emplace_back(static_cast<float>(x) / static_cast<float>(n - 1), static_cast<float>(z) / static_cast<float>(n - 1));
            // Central differences (one-sided at the edges).
            const int x0 = std::max(x - 1, 0), x1 = std::min(x + 1, n - 1);
            const int z0 = std::max(z - 1, 0), z1 = std::min(z + 1, n - 1);
            const float dx = (height(x1, z) - height(x0, z)) / (static_cast<float>(x1 - x0) * cx);
            // Divided by the distance really spanned: two cells inside, one at an edge. With cells
            // 2 m wide and neighbours at 1 and 5, the slope is 4 / 4 = 1 and the normal leans 45
            // degrees.
            const float dz = (height(x, z1) - height(x, z0)) / (static_cast<float>(z1 - z0) * cz);
            m.normals.push_back(glm::normalize(Vec3(-dx, 1, -dz)));
        }
    m.indices.reserve(static_cast<size_t>(n - 1) * static_cast<size_t>(n - 1) * 6);
    for (int z = 0; z + 1 < n; ++z)
        for (int x = 0; x + 1 < n; ++x) {
            const auto a = static_cast<uint32_t>(z * n + x);
            const uint32_t b = a + 1;
            const uint32_t c = a + static_cast<uint32_t>(n);
            const uint32_t d = c + 1;
            // Both triangles wind so that their face normals point up, and they share the edge
            // b-c, the diagonal that localHeight() uses. For n = 3, cell (1, 1) gives 4, 7, 5 and
            // 5, 7, 8.
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    // Goes up with every rebuild, the constructor's included, so a changed mesh can be told from
    // one already seen.
    ++m_meshVersion;
}

TriangleMesh Terrain::colliderMesh() const { return {m_mesh.positions, m_mesh.indices}; }

// Appends to what is already in the mesh, in world space, so several sources can share it. The
// base is read before any vertex is added: with 100 vertices present, index 4 becomes 104.
void Terrain::collectNavGeometry(TriangleMesh& out) const {
    const Mat4 toWorld = transform().localToWorldMatrix();
    const auto base = static_cast<uint32_t>(out.vertices.size());
    out.vertices.reserve(out.vertices.size() + m_mesh.positions.size());
    for (Vec3 p : m_mesh.positions) out.vertices.push_back(Vec3(toWorld * Vec4(p, 1)));
    out.indices.reserve(out.indices.size() + m_mesh.indices.size());
    for (uint32_t i : m_mesh.indices) out.indices.push_back(base + i);
}

Terrain& createTerrain(Scene& scene, TerrainDesc desc, std::string name) {
    GameObject& o = scene.createObject(std::move(name));
    return o.addComponent<Terrain>(std::move(desc));
}

} // namespace engine
