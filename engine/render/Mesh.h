#pragma once
// Meshes and materials: the shared resources that renderers point at.
//
// Both are held by std::shared_ptr and may be shared by any number of renderers; a GPU renderer
// keeps its own copy of a mesh's buffers, keyed by id() and refreshed when revision() changes, and
// frees it once the last shared_ptr is gone. Edit a mesh's vertices or indices, then call
// markChanged().
//
// Winding: triangles wind counter-clockwise seen from the side their face points to (the same
// convention as the navigation geometry). Vertex colours multiply the material colour, so
// procedural models paint their parts in the mesh and share one material.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"

namespace engine {

struct MeshVertex {
    Vec3 position{0};
    Vec3 normal{0, 1, 0}; // unit length
    Vec4 color{1};        // linear RGBA 0..1, multiplies the material colour
    Vec2 uv{0};
};

class Mesh {
public:
    explicit Mesh(std::string name = {});

    const std::string& name() const { return m_name; }
    // Unique for the life of the process; never reused.
    uint64_t id() const { return m_id; }
    // Bumped by markChanged().
    uint64_t revision() const { return m_revision; }

    std::vector<MeshVertex>& vertices() { return m_vertices; }
    const std::vector<MeshVertex>& vertices() const { return m_vertices; }
    std::vector<uint32_t>& indices() { return m_indices; }
    const std::vector<uint32_t>& indices() const { return m_indices; }

    // Call after editing vertices or indices: recomputes the bounds and bumps the revision. A mesh
    // whose index count is not a multiple of three or whose indices run past the vertices logs one
    // error naming the mesh and is emptied, so nothing downstream reads out of range.
    void markChanged();
    // Smooth normals from the faces around each vertex, weighted by face area.
    void recalculateNormals();
    // Appends another mesh's triangles, transformed, with its colours multiplied by `tint`.
    void append(const Mesh& other, const Mat4& transform = Mat4(1), Vec4 tint = Vec4(1));

    // Local-space bounds as of the last markChanged().
    const Bounds& bounds() const { return m_bounds; }
    int triangleCount() const { return static_cast<int>(m_indices.size() / 3); }
    int vertexCount() const { return static_cast<int>(m_vertices.size()); }
    bool isEmpty() const { return m_indices.empty(); }

private:
    std::string m_name;
    uint64_t m_id;
    uint64_t m_revision = 1;
    std::vector<MeshVertex> m_vertices;
    std::vector<uint32_t> m_indices;
    Bounds m_bounds;
};
using MeshPtr = std::shared_ptr<Mesh>;

// How a material is shaded and blended.
enum class ShaderKind {
    Lit,         // sun + ambient + shadows + fog, opaque
    Unlit,       // colour only, opaque, fogged
    Transparent, // colour with alpha blending, lit by ambient and sun, no shadow casting
    Additive,    // colour added to what is behind (glows, muzzle flash), unlit
};

struct MaterialDesc {
    std::string name{};
    ShaderKind shader = ShaderKind::Lit;
    Color color{};             // the "_Color" property
    bool doubleSided = false;  // draw both faces (leaves, grass cards)
    float wind = 0;            // 0..1: vertices sway with height above the model origin (vegetation)
    // Ground only, drawn per pixel near the camera: grain over the painted colours, with fine
    // relief from medium quality up (0 none .. 1 strong), and from medium up the glints of snow
    // crystals catching the sun (0 none .. 1 many).
    float groundDetail = 0;
    float sparkle = 0;
};

// A material: a shading kind and named colour properties. "_Color" always exists; others (such as
// "_TintColor", which multiplies "_Color") exist once set. The colour a draw uses is
// "_Color" x "_TintColor" (when present) x the vertex colour.
class Material {
public:
    explicit Material(MaterialDesc desc = {});

    const std::string& name() const { return m_name; }
    uint64_t id() const { return m_id; } // unique for the life of the process
    ShaderKind shader() const { return m_shader; }
    void setShader(ShaderKind shader) { m_shader = shader; }
    bool doubleSided() const { return m_doubleSided; }
    void setDoubleSided(bool on) { m_doubleSided = on; }
    float wind() const { return m_wind; }
    void setWind(float amount);
    float groundDetail() const { return m_groundDetail; }
    float sparkle() const { return m_sparkle; }
    void setGroundDetail(float amount) { m_groundDetail = std::clamp(amount, 0.0f, 1.0f); }
    void setSparkle(float amount) { m_sparkle = std::clamp(amount, 0.0f, 1.0f); }

    Color color() const { return getColor("_Color"); }
    void setColor(Color c) { setColor("_Color", c); }
    bool hasProperty(std::string_view property) const;
    // A missing property logs one warning per material and property and reads as white.
    Color getColor(std::string_view property) const;
    void setColor(std::string_view property, Color c);
    // "_Color" x "_TintColor".
    Color finalColor() const;

    // A copy with a new id (what a renderer's own material() starts from).
    std::shared_ptr<Material> clone() const;

private:
    struct Property {
        std::string name;
        Color value;
    };
    std::string m_name;
    uint64_t m_id;
    ShaderKind m_shader;
    bool m_doubleSided;
    float m_wind;
    float m_groundDetail;
    float m_sparkle;
    std::vector<Property> m_properties;
    mutable std::vector<std::string> m_reportedMissing;
};
using MaterialPtr = std::shared_ptr<Material>;

} // namespace engine
