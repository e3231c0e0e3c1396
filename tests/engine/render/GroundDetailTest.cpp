// The ground's look: snow painted to be lit below white, a material per biome with its detail,
// and the near-ground dressing strewn round the stands (also in the lines of fire, being too low
// to hide an animal) and nowhere else.
#include <gtest/gtest.h>

#include "content/art/Art.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Render.h"

namespace {
using namespace engine;

TEST(GroundDetail, SnowIsPaintedToBeLitBelowWhiteAndShowsItsShape) {
    // The hunt's snow light: ambient about 0.55-0.65, the sun 1.1 at 50 degrees.
    const Vec3 light = Vec3(0.55f, 0.58f, 0.65f) + Vec3(1.1f * std::sin(glm::radians(50.0f)));
    // Each starts at the opposite end of the range, so the first sample replaces both.
    float brightest = 0, darkest = 1;
    for (float x = 0; x < 200; x += 7)
        for (float z = 0; z < 200; z += 7) {
            // The result is paint times tint times light. Blue gets the most light, 0.65 + 1.1 *
            // sin(50°) = 1.49, so paint times tint has to stay below about 0.67 there.
            const Vec3 lit = Vec3(art::groundColour(art::Biome::Snow, {x, 5, z}, {0, 1, 0})) *
                             Vec3(art::groundMaterial(art::Biome::Snow)->color().r) * light;
            const float l = (lit.r + lit.g + lit.b) / 3;
            brightest = std::max(brightest, l);
            darkest = std::min(darkest, l);
            // Checks the largest channel and not the average, since one clipped channel is enough
            // to shift the colour.
            EXPECT_LT(std::max({lit.r, lit.g, lit.b}), 1.0f) << "burns out to white at " << x << ", " << z;
        }
    EXPECT_GT(brightest - darkest, 0.06f) << "one flat colour";
    // A slope is bluer and darker than the flat.
    const Vec4 flat = art::groundColour(art::Biome::Snow, {10, 5, 10}, {0, 1, 0});
    // Taken at the same position as the flat sample, so the difference comes from the normal alone
    // and not from variation across the ground.
    const Vec4 slope = art::groundColour(art::Biome::Snow, {10, 5, 10}, glm::normalize(Vec3(0.5f, 0.8f, 0)));
    EXPECT_LT(slope.r + slope.g, flat.r + flat.g);
}

TEST(GroundDetail, EachBiomeDrawsItsGroundWithDetailAndTheSnowGlints) {
    for (art::Biome b : {art::Biome::Forest, art::Biome::Snow, art::Biome::Desert})
        EXPECT_GT(art::groundMaterial(b)->groundDetail(), 0.3f);
    EXPECT_GT(art::groundMaterial(art::Biome::Snow)->sparkle(), 0.5f);
    EXPECT_EQ(art::groundMaterial(art::Biome::Forest)->sparkle(), 0);
    Engine engine;
    Terrain& terrain = createTerrain(engine.activeScene(), TerrainDesc{.size = {100, 100}, .resolution = 17, .heights = {}});
    auto& paint = terrain.gameObject().addComponent<art::GroundPaint>(art::Biome::Snow);
    (void)paint;
    // Compares pointers: groundMaterial() has to return the same shared material for a biome each
    // time, and adding the paint component has to assign it without a frame being run.
    EXPECT_EQ(terrain.gameObject().getComponent<MeshRenderer>()->sharedMaterial(), art::groundMaterial(art::Biome::Snow));
}

TEST(GroundDetail, NearGroundDressingLiesRoundTheStandsOnly) {
    Engine engine;
    Terrain& terrain = createTerrain(engine.activeScene(), TerrainDesc{.size = {300, 300}, .resolution = 33, .heights = {}});
    const Vec2 stand{80, 80};
    // Both circles share a centre. Ordinary plants must stay out of the inner 12, while the
    // dressing fills the whole 40, including that inner part. The fixed seed keeps the counts
    // below repeatable.
    art::ScatterDesc desc{.biome = art::Biome::Desert, .seed = 3, .keepClear = {{.centre = stand, .radius = 12}},
                          .dressAround = {{.centre = stand, .radius = 40}}};
    GameObject& root = art::scatterPlants(terrain, desc);
    int near = 0, inTheLineOfFire = 0;
    for (MeshInstances* m : root.getComponentsInChildren<MeshInstances>()) {
        const bool dressing = m->detail() == RenderDetail::NearGround;
        for (const Mat4& p : m->instances()) {
            // Column 3 of the matrix holds the position; height is left out, so the distance is
            // measured along the ground.
            const float d = glm::length(Vec2(p[3].x, p[3].z) - stand);
            if (dressing) {
                ++near;
                // The small allowance covers float rounding at the rim.
                EXPECT_LT(d, 40.01f) << m->mesh()->name();
                inTheLineOfFire += d < 12;
            } else {
                EXPECT_GT(d, 12 - 1e-3f) << m->mesh()->name();
            }
        }
        if (dressing) {
            // Dressing comes in large numbers, so it has to cast no shadow and to have a distance
            // beyond which it is not drawn.
            EXPECT_FALSE(m->castShadows());
            EXPECT_GT(m->cullDistance(), 0);
        }
    }
    EXPECT_GT(near, 100);
    EXPECT_GT(inTheLineOfFire, 5);
    // Without stands to dress round, none.
    GameObject& bare = art::scatterPlants(terrain, {.biome = art::Biome::Desert, .seed = 3});
    for (MeshInstances* m : bare.getComponentsInChildren<MeshInstances>())
        if (m->detail() == RenderDetail::NearGround) {
            // A renderer for the dressing may still exist, as long as it holds no instances.
            EXPECT_EQ(m->instanceCount(), 0) << m->mesh()->name();
        }
}

} // namespace
