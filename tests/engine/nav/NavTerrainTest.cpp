// Navigation on the physics terrain: the mesh bakes from its walkable ground, and agents walk on
// its collider's surface (the heights the terrain samples).
#include "NavTestSupport.h"
#include "engine/physics/Terrain.h"

namespace nav_test {
namespace {

// Detail sampling as the default, coarse as the hunting grounds bake it, and 0: polygon heights
// only (Recast's detail builder cannot take 0; the bake leaves the detail to Detour).
class NavTerrainTest : public NavFixture, public ::testing::WithParamInterface<float> {};

TEST_P(NavTerrainTest, AgentsWalkOnTheTerrainSurface) {
    constexpr int kResolution = 65;
    TerrainDesc desc;
    desc.size = {64, 64};
    desc.resolution = kResolution;
    for (int z = 0; z < kResolution; ++z)
        for (int x = 0; x < kResolution; ++x)
            desc.heights.push_back(2.0f * std::sin(static_cast<float>(x) * 0.15f) * std::cos(static_cast<float>(z) * 0.1f));
    GameObject& parent = scene().createObject("World");
    parent.transform().setPosition({-32, 5, -32});
    Terrain& terrain = createTerrain(scene(), std::move(desc));
    terrain.transform().setParent(&parent.transform(), false);
    addBox("Boulder", {0, terrain.sampleHeight({0, 0, 0}) + 1, 0}, {6, 4, 6});

    const NavBuildReport report = build(NavBakeSettings{.detailSampleDistance = GetParam()});
    ASSERT_TRUE(report.hasMesh());
    NavMeshAgent& agent = addAgent("Deer", {-25, terrain.sampleHeight({-25, 0, -25}), -25});
    ASSERT_TRUE(agent.isOnNavMesh());
    ASSERT_TRUE(agent.setDestination({25, 0, 25}));
    float worst = 0;
    bool nearBoulder = false;
    const bool arrived = runUntil(
        [&] {
            const Vec3 p = agent.transform().position();
            worst = std::max(worst, std::abs(p.y - terrain.sampleHeight(p)));
            nearBoulder = nearBoulder || (std::abs(p.x) < 3 && std::abs(p.z) < 3);
            return agent.remainingDistance() < 0.1f;
        },
        60 * 30);
    EXPECT_TRUE(arrived);
    EXPECT_FALSE(nearBoulder) << "walked through the boulder";
    EXPECT_LT(worst, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(DetailSampling, NavTerrainTest, ::testing::Values(6.0f, 24.0f, 0.0f),
                         [](const auto& p) { return "Every" + std::to_string(int(p.param)) + "Cells"; });

} // namespace
} // namespace nav_test
