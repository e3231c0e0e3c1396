#pragma once
// Terrain: a heightfield on its object, with height sampling, a mesh collider on the same object,
// walkable ground for the navigation mesh, and a mesh for the renderer.
//
// The grid starts at the object's position and extends `size.x` along +x and `size.y` along +z;
// heights are metres above the object. Sampling uses the same two triangles per cell as the
// collider, so a point placed at sampleHeight() lies on the collider's surface. The terrain is
// exact for objects moved and turned about the vertical axis; tilt it and heights follow the
// tilted local frame.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"

namespace engine {

struct TerrainDesc {
    Vec2 size{200, 200};        // metres along x and z, > 0
    int resolution = 129;       // samples per side, 2..4097
    // resolution x resolution heights in metres, row by row: index = z * resolution + x.
    // Empty means flat. A wrong count is logged and gives a flat terrain; non-finite values are
    // logged and read as 0.
    std::vector<float> heights;
};

// The renderer's mesh, in the terrain object's local space. Triangles are counter-clockwise seen
// from above; normals are smooth (per vertex); uvs run 0..1 over the whole terrain.
struct TerrainMesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;
};

class Terrain final : public Component, public NavGeometrySource {
public:
    explicit Terrain(TerrainDesc desc = {});

    Vec2 size() const { return m_size; }
    int resolution() const { return m_resolution; }
    // Local height of one sample; indices are clamped to the grid.
    float height(int x, int z) const;
    // Replaces every height (same rules as TerrainDesc::heights), and rebuilds the collider and
    // the mesh. A wrong count is logged and changes nothing.
    void setHeights(std::vector<float> heights);

    // World y of the ground below (or above) a world point; points off the grid use its edge.
    float sampleHeight(Vec3 worldPosition) const;
    // World-space unit normal of the collider triangle under a world point.
    Vec3 sampleNormal(Vec3 worldPosition) const;

    // The mesh for the renderer; meshVersion() rises whenever it changes.
    const TerrainMesh& mesh() const { return m_mesh; }
    uint64_t meshVersion() const { return m_meshVersion; }
    // The collider the terrain made on its object when it woke (null before).
    MeshCollider* collider() const { return m_collider.get(); }

    void collectNavGeometry(TriangleMesh& out) const override;
    NavArea navArea() const override { return NavArea::Walkable; }

protected:
    void awake() override;

private:
    float localHeight(float x, float z) const;
    Vec3 localNormal(float x, float z) const;
    void rebuildMesh();
    TriangleMesh colliderMesh() const;
    bool acceptHeights(std::vector<float>& heights);
    void report(std::string problem);

    Vec2 m_size;
    int m_resolution;
    std::vector<float> m_heights;
    TerrainMesh m_mesh;
    uint64_t m_meshVersion = 0;
    Ref<MeshCollider> m_collider;
    bool m_awake = false;
    std::vector<std::string> m_problems; // found before the terrain had an object to name
};

// A root object named `name` ("Terrain", which the hunt's shots look for) with a Terrain, in `scene`.
Terrain& createTerrain(Scene& scene, TerrainDesc desc, std::string name = "Terrain");

} // namespace engine
