#pragma once
// Procedural meshes: boxes, cylinders, cones, spheres, capsules, cards and heightfields, composed
// into one mesh by a MeshBuilder. Sizes are metres; shapes are centred on their local origin with
// Y up (cylinders, cones and capsules stand along Y) before `transform` places them.
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

// A placement: translate, then rotate by Euler degrees (as Transform), then scale.
Mat4 place(Vec3 position, Vec3 eulerDegrees = Vec3(0), Vec3 scale = Vec3(1));

class MeshBuilder {
public:
    // Flat shading gives every triangle its own face normal (the faceted, low-poly look);
    // otherwise spheres, capsules and cylinder sides are smooth.
    explicit MeshBuilder(bool flatShaded = false) : m_flat(flatShaded) {}

    // `size` is the full size along each axis. [Limit: size >= 0]
    MeshBuilder& box(Vec3 size, const Mat4& transform = Mat4(1), Vec4 color = Vec4(1));
    // Radius at the bottom (y = -height/2) and at the top (y = +height/2); 0 at the top is a cone.
    // [Limit: segments >= 3]
    MeshBuilder& cylinder(float radiusBottom, float radiusTop, float height, int segments = 12,
                          const Mat4& transform = Mat4(1), Vec4 color = Vec4(1), bool caps = true);
    MeshBuilder& cone(float radius, float height, int segments = 12, const Mat4& transform = Mat4(1),
                      Vec4 color = Vec4(1));
    // [Limit: rings >= 2, segments >= 3]
    MeshBuilder& sphere(float radius, int rings = 8, int segments = 12, const Mat4& transform = Mat4(1),
                        Vec4 color = Vec4(1));
    // `height` is the full length including both half-spheres (at least 2 x radius).
    MeshBuilder& capsule(float radius, float height, int segments = 12, const Mat4& transform = Mat4(1),
                         Vec4 color = Vec4(1));
    // A flat rectangle in the XY plane facing -Z and +Z (two faces), for leaves and grass.
    MeshBuilder& card(Vec2 size, const Mat4& transform = Mat4(1), Vec4 color = Vec4(1));
    MeshBuilder& mesh(const Mesh& other, const Mat4& transform = Mat4(1), Vec4 tint = Vec4(1));

    // Adds a triangle; its corners are swapped if needed so that its front faces `outward`.
    void triangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, Vec3 outward);

    int triangleCount() const { return static_cast<int>(m_indices.size() / 3); }
    MeshPtr build(std::string name) const;

private:
    uint32_t addVertex(Vec3 position, Vec3 normal, Vec4 color, Vec2 uv = Vec2(0));
    bool m_flat;
    std::vector<MeshVertex> m_vertices;
    std::vector<uint32_t> m_indices;
};

// A regular grid of heights: `heights` holds rows x columns samples, row-major, rows along +Z and
// columns along +X, `spacing` metres apart, starting at `origin`.
struct HeightfieldDesc {
    std::vector<float> heights{};
    int columns = 0;           // [Limit: >= 2]
    int rows = 0;              // [Limit: >= 2]
    Vec2 spacing{1, 1};        // metres between samples along X and Z
    Vec3 origin{0};            // position of sample (0, 0) with height 0
    // Colour of a vertex from its position and normal; white when empty.
    std::function<Vec4(Vec3 position, Vec3 normal)> paint{};
};
// A mesh for the grid; an inconsistent description logs an error and gives an empty mesh.
MeshPtr makeHeightfieldMesh(const HeightfieldDesc& desc, std::string name = "Heightfield");

} // namespace engine
