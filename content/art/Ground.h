#pragma once
// The ground of the three hunting grounds: heightfields for the physics Terrain, and the painted
// mesh that draws it.
//
//   auto heights = art::groundHeights(art::Biome::Forest, {.size = {400, 400}, .resolution = 129});
//   engine::Terrain& t = engine::createTerrain(scene, {.size = {400, 400}, .resolution = 129, .heights = heights});
//   t.gameObject().addComponent<art::GroundPaint>(art::Biome::Forest);
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/render/Mesh.h"

namespace engine {
class Terrain;
class MeshRenderer;
} // namespace engine

namespace art {

enum class Biome { Forest, Snow, Desert };

// A flat spot (a clearing for the player, a meadow for a herd), in the terrain's local metres.
struct Clearing {
    engine::Vec2 centre{0};
    float radius = 20;     // fully flat inside
    float blend = 25;      // metres over which the ground rises back to its hills
    float height = 0;      // metres above the terrain's origin
};

struct GroundShape {
    engine::Vec2 size{400, 400}; // metres along x and z
    int resolution = 129;        // samples per side, 2..4097
    uint32_t seed = 1;
    std::vector<Clearing> clearings{};
};

// resolution x resolution heights (index z * resolution + x), metres. Forest: rolling hills;
// snow: hills that rise to mountains at the edges; desert: dunes and mesas. The same shape gives
// the same heights.
std::vector<float> groundHeights(Biome biome, const GroundShape& shape);

// The ground's colour at a point: grass, earth and rock by height and slope in the forest; snow
// with bare rock on steep slopes; sand with darker dune troughs in the desert.
engine::Vec4 groundColour(Biome biome, engine::Vec3 position, engine::Vec3 normal);

// The ground's material for the biome: the painted colours with grain and (from medium quality
// up) fine relief drawn near the camera, and glints on the snow, whose material also tones its
// bright paint down to what the sun lights to the snow's colour.
const engine::MaterialPtr& groundMaterial(Biome biome);

// A mesh of a Terrain's surface, painted for the biome (the terrain's local space), darker in
// hollows and lighter on ridges.
engine::MeshPtr paintedGroundMesh(const engine::Terrain& terrain, Biome biome);

// Draws its object's Terrain: builds the painted mesh when it wakes and again whenever the
// terrain's heights change, into a MeshRenderer on the same object (added if missing). The ground
// receives shadows but casts none (it would only shade itself).
class GroundPaint final : public engine::Component {
public:
    explicit GroundPaint(Biome biome = Biome::Forest) : m_biome(biome) {}
    Biome biome() const { return m_biome; }
    const engine::MeshPtr& mesh() const { return m_mesh; }

protected:
    void awake() override;
    void lateUpdate() override;

private:
    void rebuild();
    Biome m_biome;
    engine::MeshPtr m_mesh;
    uint64_t m_builtVersion = 0;
};

} // namespace art
