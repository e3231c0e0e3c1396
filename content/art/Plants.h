#pragma once
// Vegetation and rocks: low-poly meshes per plant, and scattering over a terrain as instances
// (one MeshInstances per plant, so a whole forest draws in a handful of calls).
//
// Every plant stands on its origin and grows along +y; heights are typical, instances scale them.
#include <cstdint>
#include <vector>

#include "content/art/Ground.h"
#include "content/art/Materials.h"
#include "engine/core/Object.h"
#include "engine/render/Mesh.h"

namespace engine {
class Terrain;
}

namespace art {

enum class Plant {
    Pine,       // ~9 m conifer
    SnowPine,   // the conifer with snow on its tiers
    Broadleaf,  // ~7 m round-crowned tree
    Bush,       // ~1.2 m
    Grass,      // ~0.5 m tuft of blades (sways)
    Cactus,     // ~4 m column with two arms
    DeadTree,   // ~5 m bare trunk and branches
    Rock,       // ~1.5 m grey boulder
    SnowRock,   // boulder with a snow cap
    DesertRock, // red sandstone boulder
    Pebbles,    // a scatter of small flat stones, ~0.6 m across
    DryGrass,   // ~0.4 m tuft of dry desert scrub (sways)
};

// The plant's mesh, made once and shared (vertex-coloured; see plantLook for its material).
const engine::MeshPtr& plantMesh(Plant plant);
Look plantLook(Plant plant); // Grass: Foliage; the rest Solid (their needles are thick enough)

// Which plants a biome has and how many, per 10,000 square metres.
struct PlantDensity {
    Plant plant;
    float per10k;
    float minScale = 0.8f, maxScale = 1.3f;
    float cullDistance = 0; // 0: the quality level's draw distance
    // Near-ground dressing (pebbles, scrub): strewn only in ScatterDesc::dressAround, also in the
    // clearings (too low to hide an animal), drawn where the quality level draws near ground.
    bool nearGround = false;
};
std::vector<PlantDensity> biomePlants(Biome biome);

struct ScatterDesc {
    Biome biome = Biome::Forest;
    uint32_t seed = 1;
    float density = 1;                  // multiplies every plant's count
    std::vector<Clearing> keepClear{};  // no plant inside these (terrain-local metres)
    float edgeMargin = 4;               // metres kept free along the terrain's border
    float maxSlope = 0.45f;             // 1 - normal.y above which nothing grows
    // Where the near-ground dressing goes (terrain-local metres): round the hunter's stands, the
    // foreground the player looks over.
    std::vector<Clearing> dressAround{};
};

// Adds "Vegetation" under the terrain's object, with one child per plant holding its
// MeshInstances, placed on the ground. Returns the new object.
engine::GameObject& scatterPlants(engine::Terrain& terrain, const ScatterDesc& desc);

} // namespace art
