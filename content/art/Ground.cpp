/*
 * Turns a biome and a seed into ground: noise gives a grid of heights, clearings are pressed flat
 * into it, and a separate step reads a finished Terrain back and paints its surface by slope,
 * noise and, in the desert, height. The two steps meet only through the Terrain, so changed
 * heights show once the mesh is painted again. GroundPaint does that on waking and whenever
 * lateUpdate finds a mesh version other than the one it painted.
 */
#include "content/art/Ground.h"

#include <stb_perlin.h>

#include <algorithm>
#include <cmath>

#include "content/art/Materials.h"
#include "engine/core/Log.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Renderers.h"

namespace art {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

using engine::MeshVertex;

// All three materials are made on the first call, whichever biome is asked for, and later calls
// hand out the same ones. A value outside the enum gets the forest's.
const engine::MaterialPtr& groundMaterial(Biome biome) {
    static const engine::MaterialPtr forest = std::make_shared<engine::Material>(
        engine::MaterialDesc{.name = "art/ground forest", .groundDetail = 0.8f});
    static const engine::MaterialPtr snow = std::make_shared<engine::Material>(
        engine::MaterialDesc{.name = "art/ground snow", .color = {0.7f, 0.7f, 0.7f, 1}, .groundDetail = 0.7f, .sparkle = 1});
    static const engine::MaterialPtr desert = std::make_shared<engine::Material>(
        engine::MaterialDesc{.name = "art/ground desert", .groundDetail = 0.7f, .sparkle = 0.15f});
    switch (biome) {
    case Biome::Forest: return forest;
    case Biome::Snow: return snow;
    case Biome::Desert: return desert;
    }
    return forest;
}

namespace {

// The seed picks a slice of 3D noise through the y coordinate: seed 1 samples at y = 1.7, and so
// does seed 98 because of the remainder. `scale` is one over the feature size in metres; each
// octave doubles the frequency and halves the strength.
float fbm(float x, float z, float scale, int octaves, uint32_t seed) {
    return stb_perlin_fbm_noise3(x * scale, float(seed % 97) * 1.7f, z * scale, 2.0f, 0.5f, octaves);
}

float smooth01(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Clamps t, so callers can pass noise or sums that leave 0..1.
Vec4 mix(Vec4 a, Vec4 b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

} // namespace

std::vector<float> groundHeights(Biome biome, const GroundShape& shape) {
    // At least two samples a side keep the divisions by n - 1 from hitting zero. The result is
    // sized by the clamped value, not by the one asked for.
    const int n = std::clamp(shape.resolution, 2, 4097);
    std::vector<float> h(size_t(n) * size_t(n));
    for (int zi = 0; zi < n; ++zi)
        for (int xi = 0; xi < n; ++xi) {
            const float x = shape.size.x * float(xi) / float(n - 1);
            const float z = shape.size.y * float(zi) / float(n - 1);
            // 0 at the middle of the ground, 1 at its edges.
            const float edge = std::max(std::abs(x / shape.size.x - 0.5f), std::abs(z / shape.size.y - 0.5f)) * 2;
            float y = 0;
            switch (biome) {
            case Biome::Forest:
                y = 9 * fbm(x, z, 1 / 90.0f, 4, shape.seed) + 3 * fbm(x, z, 1 / 25.0f, 2, shape.seed + 7) + 4;
                y += 18 * smooth01((edge - 0.7f) / 0.3f); // hills close the view at the edges
                break;
            case Biome::Snow:
                y = 14 * fbm(x, z, 1 / 120.0f, 5, shape.seed) + 6;
                // The ridge noise takes a fixed y and no seed, so the crest pattern is the same
                // for each seed while the hills below it change.
                y += 55 * std::pow(smooth01((edge - 0.55f) / 0.45f), 1.5f) *
                     (0.7f + 0.3f * stb_perlin_ridge_noise3(x / 60, 3.1f, z / 60, 2.0f, 0.5f, 1.0f, 3));
                break;
            case Biome::Desert: {
                // Dunes: ridges running across the wind, and a few flat-topped mesas far out.
                const float ridge = stb_perlin_ridge_noise3(x / 70, float(shape.seed % 31), z / 140, 2.0f, 0.5f, 1.0f, 3);
                y = 7 * ridge + 2 * fbm(x, z, 1 / 30.0f, 2, shape.seed + 3);
                const float mesa = fbm(x, z, 1 / 160.0f, 2, shape.seed + 11);
                // The narrow band from 0.25 to 0.30 turns gentle noise into steep sides and a
                // raised top; the second factor keeps mesas out of the middle, where edge is below
                // 0.5.
                y += 22 * smooth01((mesa - 0.25f) / 0.05f) * smooth01((edge - 0.5f) / 0.2f);
                break;
            }
            }
            // Clearings come after the relief, so they cut through hills and mesas alike, and in
            // list order, so where two overlap the later one has the last word. With radius 20 and
            // blend 25, a point 32.5 m out gets t = 0.5 and lies half way between the clearing's
            // height and the hills.
            for (const Clearing& c : shape.clearings) {
                const float d = glm::length(Vec2(x, z) - c.centre);
                const float t = smooth01((d - c.radius) / std::max(c.blend, 0.001f));
                y = c.height + (y - c.height) * t;
            }
            h[size_t(zi) * size_t(n) + size_t(xi)] = y;
        }
    return h;
}

Vec4 groundColour(Biome biome, Vec3 p, Vec3 n) {
    const float slope = 1 - std::clamp(n.y, 0.0f, 1.0f); // 0 flat .. 1 vertical
    const float speckle = stb_perlin_noise3(p.x * 0.35f, 1.3f, p.z * 0.35f, 0, 0, 0) * 0.5f +
                          stb_perlin_noise3(p.x * 0.05f, 7.7f, p.z * 0.05f, 0, 0, 0);
    switch (biome) {
    case Biome::Forest: {
        const Vec4 grass{0.30f, 0.46f, 0.18f, 1}, dryGrass{0.45f, 0.50f, 0.22f, 1};
        const Vec4 earth{0.40f, 0.31f, 0.20f, 1}, rock{0.45f, 0.43f, 0.40f, 1};
        Vec4 c = mix(grass, dryGrass, 0.5f + speckle * 0.9f);
        c = mix(c, earth, smooth01((slope - 0.18f) / 0.12f));
        c = mix(c, rock, smooth01((slope - 0.38f) / 0.15f));
        return c;
    }
    case Biome::Snow: {
        // Lit snow #E9EEF5 with blue-grey #AFC3DC drifts; the snow's material darkens both so the
        // sun lights flat snow to about the first instead of burning it out to white.
        const Vec4 snow{0.84f, 0.87f, 0.93f, 1}, shade{0.70f, 0.77f, 0.88f, 1}, rock{0.43f, 0.44f, 0.48f, 1};
        Vec4 c = mix(snow, shade, 0.4f + speckle * 0.9f);
        c = mix(c, shade, smooth01((slope - 0.08f) / 0.2f) * 0.6f);
        return mix(c, rock, smooth01((slope - 0.35f) / 0.12f));
    }
    case Biome::Desert: {
        const Vec4 sand{0.86f, 0.72f, 0.48f, 1}, trough{0.76f, 0.58f, 0.36f, 1}, stone{0.62f, 0.38f, 0.25f, 1};
        Vec4 c = mix(sand, trough, 0.45f + speckle * 0.5f);
        // Steepness and height add up and mix caps the sum at 1: even flat ground turns to stone
        // between 20 and 24 m.
        return mix(c, stone, smooth01((slope - 0.3f) / 0.15f) + smooth01((p.y - 20) / 4));
    }
    }
    return Vec4(1);
}

engine::MeshPtr paintedGroundMesh(const engine::Terrain& terrain, Biome biome) {
    const engine::TerrainMesh& src = terrain.mesh();
    auto mesh = std::make_shared<engine::Mesh>("Ground");
    auto& v = mesh->vertices();
    v.reserve(src.positions.size());
    for (size_t i = 0; i < src.positions.size(); ++i) {
        const Vec3 n = i < src.normals.size() ? src.normals[i] : Vec3(0, 1, 0);
        const Vec2 uv = i < src.uvs.size() ? src.uvs[i] : Vec2(0);
        v.push_back({src.positions[i], n, groundColour(biome, src.positions[i], n), uv});
    }
    // Cheap baked occlusion: hollows (lower than the ground around) darker, ridges lighter.
    const int res = terrain.resolution();
    const Vec2 cell = terrain.size() / float(std::max(res - 1, 1));
    for (MeshVertex& vertex : v) {
        const int xi = int(std::lround(vertex.position.x / cell.x)), zi = int(std::lround(vertex.position.z / cell.y));
        static constexpr int kAround[8][2] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
        float around = 0;
        for (const auto& d : kAround) around += terrain.height(xi + d[0], zi + d[1]);
        const float hollow = around / 8 - terrain.height(xi, zi); // metres; > 0 in a hollow
        // One metre of hollow gives 0.85; the floor of 0.8 is reached at about 1.33 m, the ceiling
        // of 1.1 on a ridge about 0.67 m high.
        const float shade = std::clamp(1.0f - hollow * 0.15f, 0.8f, 1.1f);
        vertex.color = Vec4(glm::min(Vec3(vertex.color) * shade, Vec3(1)), vertex.color.a);
    }
    // Every triangle must face up for the renderer (front faces wind counter-clockwise seen from
    // their front in the engine's left-handed frame); the physics mesh may wind either way.
    auto& idx = mesh->indices();
    idx = src.indices;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        if (idx[t] >= v.size() || idx[t + 1] >= v.size() || idx[t + 2] >= v.size()) continue; // markChanged reports it
        const Vec3 a = v[idx[t]].position, b = v[idx[t + 1]].position, c = v[idx[t + 2]].position;
        // For a = (0,0,0), b = (0,0,1), c = (1,0,0) the cross product is (0,-1,0), so b and c
        // trade places and the face points up.
        if (glm::cross(c - a, b - a).y < 0) std::swap(idx[t + 1], idx[t + 2]);
    }
    mesh->markChanged();
    return mesh;
}

void GroundPaint::awake() { rebuild(); }

void GroundPaint::lateUpdate() {
    const engine::Terrain* t = gameObject().getComponent<engine::Terrain>();
    if (t && t->meshVersion() != m_builtVersion) rebuild();
}

void GroundPaint::rebuild() {
    const engine::Terrain* t = gameObject().getComponent<engine::Terrain>();
    if (!t) {
        engine::logError("{}: GroundPaint needs a Terrain on the same object", gameObject().path());
        return;
    }
    // lateUpdate compares against this; without it the mesh would be rebuilt on later frames
    // though nothing had changed.
    m_builtVersion = t->meshVersion();
    m_mesh = paintedGroundMesh(*t, m_biome);
    auto* r = gameObject().getComponent<engine::MeshRenderer>();
    if (!r) r = &gameObject().addComponent<engine::MeshRenderer>();
    r->setMesh(m_mesh);
    r->setSharedMaterial(groundMaterial(m_biome));
    r->setCastShadows(false);
}

} // namespace art
