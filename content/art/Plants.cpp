/*
 * Models trees, bushes, rocks, cacti and grass from simple solids and flat cards, and strews them
 * over a Terrain. For each entry of the biome's density list, scatterPlants draws random points,
 * tests them against margin, clearings and slope, and puts those that pass into one instanced
 * object. Meshes are built on first use and then shared through plantMesh. One random generator
 * runs through the entries in order, so changing an entry can also move the plants of those after
 * it.
 */
#include "content/art/Plants.h"

#include "content/art/Modelling.h"

#include <stb_perlin.h>

#include <array>
#include <cmath>
#include <random>

#include "engine/physics/Terrain.h"

namespace art {

namespace {

// A tuft of blades fanned round its root, each leaning out, darker at the root.
struct TuftDesc {
    const char* name;
    int blades;
    float yawStep, yawOffset; // degrees round the root
    float lean, leanStep;     // degrees from upright: lean + (blade % 3) x leanStep
    engine::Vec2 size;        // one blade's card, metres
    float lift;               // the card's centre above the root
    float root;               // below this height the blade takes the base colour
    float spread;             // metres from the root to each blade
    Vec4 base, tip;
};

// Builds each blade upright, colours it, then leans and turns it into the tuft; the order matters
// because `root` is compared with heights on the upright blade. Grass has five blades at 13, 85,
// 157, 229 and 301 degrees, with leans of 8, 14, 20, 8 and 14, so neighbours differ.
engine::MeshPtr tuft(const TuftDesc& d) {
    MeshBuilder b(false);
    for (int i = 0; i < d.blades; ++i) {
        const float yaw = float(i) * d.yawStep + d.yawOffset;
        const float lean = d.lean + float(i % 3) * d.leanStep;
        MeshBuilder blade(false);
        blade.card(d.size, place({0, d.lift, 0}), d.tip);
        engine::MeshPtr bm = blade.build("blade");
        // A card 0.55 high centred at 0.27 reaches from -0.005 to 0.545, so with `root` at 0.1 its
        // lower corners take the base colour and the shade blends up to the tip.
        for (engine::MeshVertex& v : bm->vertices())
            if (v.position.y < d.root) v.color = d.base;
        b.mesh(*bm, place({std::cos(glm::radians(yaw)) * d.spread, 0, std::sin(glm::radians(yaw)) * d.spread}, {lean, yaw, 0}));
    }
    return b.build(d.name);
}

constexpr Vec4 kBark{0.36f, 0.25f, 0.16f, 1};
constexpr Vec4 kNeedles{0.13f, 0.30f, 0.16f, 1};
constexpr Vec4 kLeaves{0.26f, 0.45f, 0.17f, 1};
constexpr Vec4 kSnow{0.92f, 0.95f, 1.0f, 1};

// A boulder: a sphere pushed in and out by noise, flattened at the bottom.
engine::MeshPtr boulder(const char* name, Vec4 colour, bool snowCap, float seed) {
    MeshBuilder b(true);
    // Spans y from -0.15 to 1.05 (0.45 plus or minus 0.8 x 0.75); the clamp in the loop presses
    // what lies below zero flat.
    b.sphere(0.8f, 6, 9, place({0, 0.45f, 0}, {0, 0, 0}, {1.1f, 0.75f, 0.95f}), colour);
    engine::MeshPtr m = b.build(name);
    for (engine::MeshVertex& v : m->vertices()) {
        const Vec3 p = v.position;
        // The push depends on position and seed alone, so copies of a corner in neighbouring
        // triangles move together and no cracks open.
        const float bump = stb_perlin_noise3(p.x * 1.7f + seed, p.y * 1.7f, p.z * 1.7f, 0, 0, 0);
        v.position = p + glm::normalize(p - Vec3(0, 0.45f, 0) + Vec3(1e-6f)) * bump * 0.22f;
        v.position.y = std::max(v.position.y, 0.0f);
        if (snowCap && v.position.y > 0.6f) v.color = kSnow;
    }
    m->markChanged();
    // Faces moved: flat normals again.
    auto& vs = m->vertices();
    // Takes each three vertices in a row as one triangle, so the builder must not share corners
    // between faces. Triangles with next to no area keep their old normal, as normalizing would
    // divide by almost zero.
    for (size_t t = 0; t + 2 < vs.size(); t += 3) {
        Vec3 n = glm::cross(vs[t + 2].position - vs[t].position, vs[t + 1].position - vs[t].position);
        if (glm::length(n) < 1e-9f) continue;
        n = glm::normalize(n);
        vs[t].normal = vs[t + 1].normal = vs[t + 2].normal = n;
    }
    m->markChanged();
    return m;
}

engine::MeshPtr pine(bool snowy) {
    MeshBuilder b(true);
    b.cylinder(0.22f, 0.12f, 2.4f, 7, place({0, 1.2f, 0}), kBark);
    // Each tier is base height, radius and height. The lowest cone runs from 1.6 to 4.7 m and the
    // next starts at 3.3, so they overlap; the trunk's top at 2.4 is hidden in the first, and the
    // last ends at 8.6 m.
    const float tiers[][3] = {{1.6f, 2.2f, 3.1f}, {3.3f, 1.7f, 2.6f}, {5.0f, 1.2f, 2.3f}, {6.6f, 0.7f, 2.0f}};
    for (const auto& t : tiers) {
        b.cone(t[1], t[2], 8, place({0, t[0] + t[2] / 2, 0}, {0, t[0] * 40, 0}), kNeedles);
        // The cap's rim lies 0.78 - 0.225 = 0.555 of the way up its tier, where the needles have
        // narrowed to 0.445 of their radius; at 0.72 the snow stands outside them and stays
        // visible.
        if (snowy) b.cone(t[1] * 0.72f, t[2] * 0.45f, 8, place({0, t[0] + t[2] * 0.78f, 0}, {0, t[0] * 40, 0}), kSnow);
    }
    return b.build(snowy ? "SnowPine" : "Pine");
}

engine::MeshPtr broadleaf() {
    MeshBuilder b(true);
    b.cylinder(0.3f, 0.18f, 3.2f, 7, place({0, 1.6f, 0}), kBark);
    b.cylinder(0.1f, 0.06f, 1.6f, 5, place({0.5f, 3.2f, 0}, {0, 0, -40}), kBark);
    b.sphere(2.0f, 5, 8, place({0, 4.6f, 0}, {0, 0, 0}, {1, 0.8f, 1}), kLeaves);
    b.sphere(1.4f, 5, 7, place({1.3f, 4.0f, 0.6f}), kLeaves * Vec4(1.1f, 1.1f, 1.0f, 1));
    b.sphere(1.3f, 5, 7, place({-1.1f, 4.2f, -0.8f}), kLeaves * Vec4(0.9f, 0.95f, 0.9f, 1));
    return b.build("Broadleaf");
}

engine::MeshPtr bush() {
    MeshBuilder b(true);
    b.sphere(0.7f, 4, 7, place({0, 0.5f, 0}, {0, 0, 0}, {1, 0.8f, 1}), kLeaves * Vec4(0.85f, 0.9f, 0.85f, 1));
    b.sphere(0.5f, 4, 6, place({0.5f, 0.4f, 0.2f}), kLeaves);
    b.sphere(0.45f, 4, 6, place({-0.4f, 0.35f, -0.3f}), kLeaves * Vec4(1.1f, 1.05f, 0.9f, 1));
    return b.build("Bush");
}

engine::MeshPtr grass() {
    return tuft({.name = "Grass", .blades = 5, .yawStep = 72, .yawOffset = 13, .lean = 8, .leanStep = 6, .size = {0.12f, 0.55f},
                 .lift = 0.27f, .root = 0.1f, .spread = 0.08f, .base = {0.28f, 0.42f, 0.16f, 1}, .tip = {0.55f, 0.62f, 0.28f, 1}});
}

engine::MeshPtr cactus() {
    MeshBuilder b(true);
    const Vec4 green{0.30f, 0.48f, 0.26f, 1};
    b.capsule(0.32f, 4.2f, 8, place({0, 2.1f, 0}), green);
    // Each arm is a capsule laid on its side by a 90 degree roll, with an upright one near its
    // outer end.
    b.capsule(0.2f, 1.2f, 7, place({0.55f, 1.7f, 0}, {0, 0, 90}), green);
    b.capsule(0.2f, 1.4f, 7, place({0.95f, 2.3f, 0}), green);
    b.capsule(0.18f, 1.0f, 7, place({-0.5f, 2.3f, 0}, {0, 0, 90}), green);
    b.capsule(0.18f, 1.1f, 7, place({-0.85f, 2.75f, 0}), green);
    return b.build("Cactus");
}

engine::MeshPtr deadTree() {
    MeshBuilder b(true);
    const Vec4 wood{0.42f, 0.36f, 0.30f, 1};
    b.cylinder(0.25f, 0.1f, 5.0f, 6, place({0, 2.5f, 0}), wood);
    b.cylinder(0.09f, 0.03f, 2.0f, 5, place({0.6f, 3.4f, 0}, {0, 0, -50}), wood);
    b.cylinder(0.08f, 0.03f, 1.6f, 5, place({-0.5f, 4.0f, 0.2f}, {0, 30, 45}), wood);
    b.cylinder(0.07f, 0.02f, 1.4f, 5, place({0.1f, 2.6f, -0.55f}, {-50, 0, 0}), wood);
    return b.build("DeadTree");
}

} // namespace

engine::MeshPtr pebbles(Vec4 colour, float seed) {
    MeshBuilder b(true);
    for (int i = 0; i < 6; ++i) {
        // A step of 2.4 radians is about 137.5 degrees, the golden angle, which scatters the six
        // pebbles round the centre instead of lining them up; r runs from 0.08 to 0.38 m.
        const float a = float(i) * 2.4f + seed, r = 0.08f + 0.05f * float(i % 3) + 0.04f * float(i);
        const float size = 0.05f + 0.025f * float((i * 5) % 4);
        const float tint = 0.85f + 0.05f * float(i % 4);
        // With the centre at 0.2 and the half height at 0.55 of the size, 0.35 of it lies below
        // the ground.
        b.sphere(size, 3, 5, place({std::cos(a) * r, size * 0.2f, std::sin(a) * r}, {0, a * 40, 0}, {1.2f, 0.55f, 0.9f}),
                 Vec4(Vec3(colour) * tint, 1));
    }
    return b.build("Pebbles");
}

engine::MeshPtr dryGrass() {
    return tuft({.name = "DryGrass", .blades = 6, .yawStep = 60, .yawOffset = 7, .lean = 14, .leanStep = 9, .size = {0.06f, 0.42f},
                 .lift = 0.2f, .root = 0.08f, .spread = 0.05f, .base = {0.50f, 0.42f, 0.26f, 1}, .tip = {0.78f, 0.68f, 0.44f, 1}});
}

const engine::MeshPtr& plantMesh(Plant plant) {
    // Twelve slots, one per case below. The enum value is the index and is not checked, so a
    // further plant needs a wider array as well as a case.
    static std::array<engine::MeshPtr, 12> cache;
    engine::MeshPtr& slot = cache[static_cast<size_t>(plant)];
    if (slot) return slot;
    switch (plant) {
    case Plant::Pine: slot = pine(false); break;
    case Plant::SnowPine: slot = pine(true); break;
    case Plant::Broadleaf: slot = broadleaf(); break;
    case Plant::Bush: slot = bush(); break;
    case Plant::Grass: slot = grass(); break;
    case Plant::Cactus: slot = cactus(); break;
    case Plant::DeadTree: slot = deadTree(); break;
    case Plant::Rock: slot = boulder("Rock", {0.48f, 0.47f, 0.45f, 1}, false, 0.3f); break;
    case Plant::SnowRock: slot = boulder("SnowRock", {0.42f, 0.42f, 0.44f, 1}, true, 1.9f); break;
    case Plant::DesertRock: slot = boulder("DesertRock", {0.66f, 0.40f, 0.26f, 1}, false, 3.7f); break;
    case Plant::Pebbles: slot = pebbles({0.55f, 0.52f, 0.48f, 1}, 0.7f); break;
    case Plant::DryGrass: slot = dryGrass(); break;
    }
    return slot;
}

// The tufts are flat cards and need the material that draws both faces; the other plants are
// closed solids.
Look plantLook(Plant plant) { return plant == Plant::Grass || plant == Plant::DryGrass ? Look::Foliage : Look::Solid; }

// The numbers are plants per 10,000 square metres, smallest and largest scale, cull distance, and
// whether the entry is strewn only over the dressed patches. At density 1, 14 pines on 400 x 400 m
// make 14 x 160000 / 10000 = 224 tries.
std::vector<PlantDensity> biomePlants(Biome biome) {
    switch (biome) {
    case Biome::Forest:
        return {{Plant::Pine, 14}, {Plant::Broadleaf, 8}, {Plant::Bush, 16}, {Plant::Rock, 4, 0.6f, 1.6f},
                {Plant::Grass, 120, 0.8f, 1.4f, 70}, {Plant::Pebbles, 60, 0.6f, 1.2f, 45, true},
                {Plant::Grass, 260, 0.5f, 0.9f, 45, true}};
    case Biome::Snow:
        return {{Plant::SnowPine, 16}, {Plant::DeadTree, 2}, {Plant::SnowRock, 6, 0.6f, 1.8f}, {Plant::Bush, 3},
                {Plant::Pebbles, 45, 0.7f, 1.3f, 45, true}};
    case Biome::Desert:
        return {{Plant::Cactus, 5}, {Plant::DeadTree, 1.5f}, {Plant::DesertRock, 7, 0.6f, 2.2f},
                {Plant::Bush, 4, 0.5f, 0.9f}, {Plant::Pebbles, 140, 0.6f, 1.4f, 45, true},
                {Plant::DryGrass, 160, 0.6f, 1.3f, 45, true}};
    }
    return {};
}

engine::GameObject& scatterPlants(engine::Terrain& terrain, const ScatterDesc& desc) {
    engine::Scene& scene = terrain.gameObject().scene();
    engine::GameObject& root = scene.createObject("Vegetation", &terrain.transform());
    const engine::Vec2 size = terrain.size();
    const engine::Mat4 toLocal = terrain.transform().worldToLocalMatrix();
    // The biome goes into the seed, so one seed strews each biome differently.
    std::mt19937 random(desc.seed * 7919u + static_cast<uint32_t>(desc.biome));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const PlantDensity& d : biomePlants(desc.biome)) {
        // Near-ground dressing is strewn over its patches only; the rest over the whole ground.
        float area = size.x * size.y;
        if (d.nearGround) {
            area = 0;
            // With no patches the area and the count stay 0, so the loop never takes a remainder
            // by an empty list's size.
            for (const Clearing& c : desc.dressAround) area += 3.14159f * c.radius * c.radius;
        }
        // An upper limit, since rejected points are not drawn again. One patch of radius 20 covers
        // about 1257 square metres, so 260 per 10,000 gives 32.
        const int count = int(d.per10k * desc.density * area / 10000.0f);
        std::vector<engine::Mat4> placements;
        placements.reserve(size_t(count));
        size_t patch = 0;
        for (int i = 0; i < count; ++i) {
            float x, z;
            if (d.nearGround) {
                // Patches in turn, points spread evenly over each disc.
                const Clearing& c = desc.dressAround[patch++ % desc.dressAround.size()];
                // The square root evens out the density: a draw of 0.25 gives half the radius, the
                // circle that holds a quarter of the area.
                const float r = c.radius * std::sqrt(unit(random)), a = unit(random) * 6.2831853f;
                x = c.centre.x + std::cos(a) * r;
                z = c.centre.y + std::sin(a) * r;
                if (x < desc.edgeMargin || z < desc.edgeMargin || x > size.x - desc.edgeMargin || z > size.y - desc.edgeMargin) continue;
            } else {
                x = desc.edgeMargin + unit(random) * (size.x - 2 * desc.edgeMargin);
                z = desc.edgeMargin + unit(random) * (size.y - 2 * desc.edgeMargin);
            }
            const float yaw = unit(random) * 360, scale = d.minScale + unit(random) * (d.maxScale - d.minScale);
            bool clear = true;
            if (!d.nearGround)
                for (const Clearing& c : desc.keepClear)
                    if (glm::length(engine::Vec2(x, z) - c.centre) < c.radius) clear = false;
            if (!clear) continue;
            const Vec3 world = terrain.transform().transformPoint({x, 0, z});
            const Vec3 normal = terrain.sampleNormal(world);
            // normal.y is the cosine of the tilt, so a limit of 0.1 would stop at about 26
            // degrees.
            if (1 - normal.y > desc.maxSlope) continue;
            // The terrain is sampled in world space but the instances hang below it, so the height
            // is brought back to local space; w = 1 lets the matrix apply its translation.
            const float y = Vec3(toLocal * engine::Vec4(world.x, terrain.sampleHeight(world), world.z, 1)).y;
            // Sink a little so the base never floats on a slope.
            placements.push_back(place({x, y - 0.05f * scale, z}, {0, yaw, 0}, Vec3(scale)));
        }
        engine::GameObject& group = scene.createObject(plantMesh(d.plant)->name(), &root.transform());
        group.addComponent<engine::MeshInstances>(engine::MeshInstancesDesc{
            .mesh = plantMesh(d.plant), .material = material(plantLook(d.plant)), .instances = std::move(placements),
            .castShadows = d.plant != Plant::Grass && !d.nearGround, .cullDistance = d.cullDistance,
            // Grass tufts and the near dressing only matter close to the player; every other
            // plant thins on low quality.
            .detail = d.plant == Plant::Grass || d.nearGround ? engine::RenderDetail::NearGround : engine::RenderDetail::Plants});
    }
    return root;
}

} // namespace art
