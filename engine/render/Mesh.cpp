/*
 * Keeps mesh geometry and material colours consistent for whatever draws them. Direct edits to a
 * mesh are completed by markChanged(), which checks the index list, refits the bounds and raises
 * the revision; append() calls it itself, while recalculateNormals() raises only the revision
 * because positions do not move. Materials store colours by name in a small list whose first entry
 * is "_Color", and finalColor() relies on that order. Meshes and materials draw their ids from one
 * counter.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>

#include "engine/core/Log.h"

namespace engine {

namespace {
uint64_t nextResourceId() {
    // Atomic, so resources made on different threads still get different ids; the first id is 1.
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}
} // namespace

// ---- Mesh --------------------------------------------------------------------------------------

Mesh::Mesh(std::string name) : m_name(std::move(name)), m_id(nextResourceId()) {}

void Mesh::markChanged() {
    ++m_revision;
    const size_t n = m_vertices.size();
    // Index 4 over 4 vertices already fails, as the last valid one is 3. An empty index list
    // passes, so a mesh with only vertices keeps them and gets bounds.
    bool bad = m_indices.size() % 3 != 0;
    for (uint32_t i : m_indices)
        if (i >= n) {
            bad = true;
            break;
        }
    if (bad) {
        logError("mesh \"{}\": {} indices over {} vertices do not form triangles; the mesh is emptied",
                 m_name, m_indices.size(), n);
        m_indices.clear();
        m_vertices.clear();
    }
    if (m_vertices.empty()) {
        m_bounds = {};
        return;
    }
    Vec3 lo = m_vertices[0].position, hi = lo;
    for (const MeshVertex& v : m_vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    m_bounds = Bounds::fromMinMax(lo, hi);
}

void Mesh::recalculateNormals() {
    std::vector<Vec3> sums(m_vertices.size(), Vec3(0));
    for (size_t t = 0; t + 2 < m_indices.size(); t += 3) {
        const uint32_t a = m_indices[t], b = m_indices[t + 1], c = m_indices[t + 2];
        // This may run before markChanged() has checked the indices, so a triangle that runs past
        // the vertices is skipped.
        if (a >= sums.size() || b >= sums.size() || c >= sums.size()) continue;
        const Vec3 pa = m_vertices[a].position, pb = m_vertices[b].position, pc = m_vertices[c].position;
        // Counter-clockwise seen from the front in our left-handed frame: front = (c-a) x (b-a).
        // Its length is twice the area, which weights large faces more.
        const Vec3 face = glm::cross(pc - pa, pb - pa);
        sums[a] += face;
        sums[b] += face;
        sums[c] += face;
    }
    for (size_t i = 0; i < m_vertices.size(); ++i) {
        // Opposed faces can cancel to zero and an unused vertex gets no sum; both keep the normal
        // they had instead of dividing by zero.
        const float len = glm::length(sums[i]);
        if (len > 1e-12f) m_vertices[i].normal = sums[i] / len;
    }
    ++m_revision;
}

void Mesh::append(const Mesh& other, const Mat4& transform, Vec4 tint) {
    // The other mesh's indices shift by the vertices already here: with 4 present, its index 2
    // becomes 6.
    const uint32_t base = static_cast<uint32_t>(m_vertices.size());
    // The inverse transpose keeps normals square to a stretched surface: scaling x by 2 turns the
    // normal (1, 1, 0) into (0.5, 1, 0) before it is made unit length again.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
    // A mirroring transform turns the winding inside out; swap two corners to keep faces outward.
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0;
    m_vertices.reserve(m_vertices.size() + other.m_vertices.size());
    for (MeshVertex v : other.m_vertices) {
        v.position = Vec3(transform * Vec4(v.position, 1));
        const Vec3 n = normalMatrix * v.normal;
        const float len = glm::length(n);
        v.normal = len > 1e-12f ? n / len : Vec3(0, 1, 0);
        v.color *= tint;
        m_vertices.push_back(v);
    }
    m_indices.reserve(m_indices.size() + other.m_indices.size());
    for (size_t t = 0; t + 2 < other.m_indices.size(); t += 3) {
        const uint32_t a = other.m_indices[t] + base, b = other.m_indices[t + 1] + base,
                       c = other.m_indices[t + 2] + base;
        if (mirrored) {
            m_indices.insert(m_indices.end(), {a, c, b});
        } else {
            m_indices.insert(m_indices.end(), {a, b, c});
        }
    }
    // A bad index in the other mesh is still past the end after the shift, so this check empties
    // the whole mesh, earlier geometry included.
    markChanged();
}

// ---- Material ----------------------------------------------------------------------------------

Material::Material(MaterialDesc desc)
    : m_name(std::move(desc.name)), m_id(nextResourceId()), m_shader(desc.shader),
      m_doubleSided(desc.doubleSided), m_wind(std::clamp(desc.wind, 0.0f, 1.0f)),
      m_groundDetail(std::clamp(desc.groundDetail, 0.0f, 1.0f)), m_sparkle(std::clamp(desc.sparkle, 0.0f, 1.0f)) {
    m_properties.push_back({"_Color", desc.color});
}

void Material::setWind(float amount) { m_wind = std::clamp(amount, 0.0f, 1.0f); }

bool Material::hasProperty(std::string_view property) const {
    return std::any_of(m_properties.begin(), m_properties.end(),
                       [&](const Property& p) { return p.name == property; });
}

Color Material::getColor(std::string_view property) const {
    for (const Property& p : m_properties)
        if (p.name == property) return p.value;
    if (std::find(m_reportedMissing.begin(), m_reportedMissing.end(), property) == m_reportedMissing.end()) {
        m_reportedMissing.emplace_back(property);
        logWarning("material \"{}\" has no colour property \"{}\"; reading white", m_name, property);
    }
    return Color{};
}

void Material::setColor(std::string_view property, Color c) {
    for (Property& p : m_properties)
        if (p.name == property) {
            p.value = c;
            return;
        }
    m_properties.push_back({std::string(property), c});
}

Color Material::finalColor() const {
    Color c = m_properties.front().value; // "_Color" is always first
    for (const Property& p : m_properties)
        if (p.name == "_TintColor") {
            c = {c.r * p.value.r, c.g * p.value.g, c.b * p.value.b, c.a * p.value.a};
            break;
        }
    return c;
}

std::shared_ptr<Material> Material::clone() const {
    auto copy = std::make_shared<Material>(*this);
    // The copy constructor carried the id over; without a new one, anything keyed by id would take
    // both materials for the same.
    copy->m_id = nextResourceId();
    copy->m_reportedMissing.clear();
    return copy;
}

} // namespace engine
