// Terrain: height and normal sampling against the collider, bad input, the renderer's mesh, the
// navigation geometry, and what the hunt relies on (bodies resting on it, shots stopping on it).
// Also the obstacle geometry of NavObstacle and collider bounds.
#include <random>

#include "PhysicsTestSupport.h"

namespace physics_test {
namespace {

// Checks that the terrain's separate views of one height grid agree: sampled heights and normals,
// the collider met by rays, the render mesh and the navigation triangles. Most tests build a
// terrain with createTerrain, often from hills(), and compare one view with another or with values
// worked out by hand. Heights are stored row by row along z with x running fastest, and the
// object's position is the grid's corner, not its middle. The last test covers the navigation
// triangles of ordinary colliders and their world bounds.
class TerrainTest : public PhysicsTest {
public:
    // The waves along x and z differ, and so do the default sides, so a mix-up of the two axes
    // changes the result instead of cancelling out.
    static TerrainDesc hills(int resolution = 33, Vec2 size = Vec2(64, 48)) {
        TerrainDesc d{.size = size, .resolution = resolution, .heights = {}};
        for (int z = 0; z < resolution; ++z)
            for (int x = 0; x < resolution; ++x)
                d.heights.push_back(3 * std::sin(x * 0.4f) + 2 * std::cos(z * 0.3f) + 0.1f * x);
        return d;
    }
};

// One way to place the terrain in the world; the name also becomes part of the test's name.
struct Placement {
    const char* name;
    Vec3 position;
    Vec3 euler;
    Vec3 scale;
};

class TerrainPlacementTest : public TerrainTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(TerrainPlacementTest, SamplingMatchesTheGridAndTheCollider) {
    const Placement& p = GetParam();
    Terrain& terrain = createTerrain(scene(), hills());
    Transform& t = terrain.transform();
    t.setPosition(p.position);
    t.setEulerAngles(p.euler);
    t.setLocalScale(p.scale);
    // 33 samples a side make 32 cells, here 2 m by 1.5 m.
    const float cellX = 64.0f / 32, cellZ = 48.0f / 32;

    // At the samples, the height is the sample's.
    for (int z = 0; z < 33; z += 4)
        for (int x = 0; x < 33; x += 4) {
            // Only x and z of the query matter, so raising the point by 7 m must change nothing.
            // The result is a world height, with the object's position and scale applied.
            const Vec3 world = t.transformPoint(Vec3(x * cellX, terrain.height(x, z), z * cellZ));
            EXPECT_NEAR(terrain.sampleHeight(world + Vec3(0, 7, 0)), world.y, 2e-4f) << x << ", " << z;
        }

    // Anywhere on it, a ray straight down meets the collider at the sampled height, with its normal.
    std::mt19937_64 random(42);
    // The margin keeps the points at least 2 percent inside the border, so that no ray slips past
    // the edge. The fixed seed repeats the same points on each run.
    std::uniform_real_distribution<float> u(0.02f, 0.98f);
    for (int i = 0; i < 200; ++i) {
        // A local height of 0 is enough, because the placements turn the terrain about the
        // vertical axis at most and height then has no effect on world x and z.
        const Vec3 world = t.transformPoint(Vec3(u(random) * 64, 0, u(random) * 48));
        RaycastHit hit;
        ASSERT_TRUE(physics().raycast(Vec3(world.x, 200, world.z), -kUp, 1000, kAllLayers, hit));
        EXPECT_EQ(hit.object->name(), "Terrain");
        EXPECT_EQ(hit.collider, terrain.collider());
        EXPECT_NEAR(hit.point.y, terrain.sampleHeight(world), 2e-3f);
        const Vec3 n = terrain.sampleNormal(world);
        EXPECT_NEAR(glm::length(n), 1, 1e-4f);
        // The cosine is 1 only when both normals belong to the same flat triangle, so sampling has
        // to split each cell along the same diagonal as the collider.
        EXPECT_NEAR(glm::dot(hit.normal, n), 1, 1e-4f) << "at " << world.x << ", " << world.z;
    }
}

// The last placement scales each axis differently. Normals do not transform like directions under
// such a scale, so it catches a sampler that merely multiplies them by the object's matrix.
INSTANTIATE_TEST_SUITE_P(Placements, TerrainPlacementTest,
                         ::testing::Values(Placement{"AtTheOrigin", Vec3(0), Vec3(0), Vec3(1)},
                                           Placement{"Moved", Vec3(10, 5, -20), Vec3(0), Vec3(1)},
                                           Placement{"Turned", Vec3(-30, -2, 12), Vec3(0, 30, 0), Vec3(1)},
                                           Placement{"Scaled", Vec3(3, 1, 4), Vec3(0), Vec3(2, 1.5f, 0.5f)}),
                         [](const ::testing::TestParamInfo<Placement>& p) { return std::string(p.param.name); });

TEST_F(TerrainTest, OffTheGridTheEdgeHolds) {
    Terrain& terrain = createTerrain(scene(), hills());
    // Coordinates are clamped one axis at a time: x = -10 becomes 0 while z = 6 stays.
    EXPECT_EQ(terrain.sampleHeight(Vec3(-10, 0, 6)), terrain.sampleHeight(Vec3(0, 0, 6)));
    EXPECT_EQ(terrain.sampleHeight(Vec3(70, 0, 60)), terrain.sampleHeight(Vec3(64, 0, 48)));
    // Grid indices clamp in the same way, here to the first column and the last row.
    EXPECT_EQ(terrain.height(-3, 100), terrain.height(0, 32));
}

TEST_F(TerrainTest, APlaneHasThePlanesNormal) {
    // h = 0.5 x + 0.25 z on a 1 m grid.
    TerrainDesc d{.size = Vec2(10, 10), .resolution = 11, .heights = {}};
    for (int z = 0; z < 11; ++z)
        for (int x = 0; x < 11; ++x) d.heights.push_back(0.5f * x + 0.25f * z);
    Terrain& terrain = createTerrain(scene(), d);
    // The normal of h(x, z) points along (-dh/dx, 1, -dh/dz).
    const Vec3 expected = glm::normalize(Vec3(-0.5f, 1, -0.25f));
    for (Vec3 at : {Vec3(0.2f, 0, 0.2f), Vec3(4.9f, 0, 5.7f), Vec3(9.9f, 0, 0.1f)}) {
        EXPECT_NEAR(terrain.sampleHeight(at), 0.5f * at.x + 0.25f * at.z, 1e-4f);
        EXPECT_NEAR(glm::dot(terrain.sampleNormal(at), expected), 1, 1e-5f);
    }
    // On a plane all triangles share one normal, so vertex normals must match it even at the
    // border, where fewer triangles meet.
    for (const Vec3& n : terrain.mesh().normals) EXPECT_NEAR(glm::dot(n, expected), 1, 1e-5f);
}

// A faulty description, the part of the log line it must produce and the height the repaired
// terrain must have.
struct BadTerrain {
    const char* name;
    TerrainDesc desc;
    const char* message;
    float expectedHeight; // at (1, 1)
};

class TerrainBadInputTest : public TerrainTest, public ::testing::WithParamInterface<BadTerrain> {};

TEST_P(TerrainBadInputTest, IsLoggedWithThePathAndGivesASafeTerrain) {
    // The capture has to exist before the component is added, because the description is checked
    // while it is being added.
    testing_support::LogCapture logs;
    GameObject& parent = object("Level");
    GameObject& o = object("Ground", Vec3(0), &parent.transform());
    Terrain& terrain = o.addComponent<Terrain>(GetParam().desc);
    // Exactly one error per case. Several cases also leave the heights empty, so an empty list
    // must count as a valid flat terrain and not as a second error.
    EXPECT_EQ(logs.errorCount(), 1);
    EXPECT_TRUE(logs.contains("Terrain on Level/Ground: ")) << (logs.lines.empty() ? "" : logs.lines[0].text);
    EXPECT_TRUE(logs.contains(GetParam().message)) << (logs.lines.empty() ? "" : logs.lines[0].text);
    // In the NotFinite case the cells are 2 m wide, so (1, 1) is the middle of the first one. Its
    // corners are 1, 1, 1 and the NaN read as 0. A height of 1 comes out only if the cell is split
    // between the corners at (2, 0) and (0, 2); the other diagonal would give 0.5 and a bilinear
    // blend 0.75.
    EXPECT_NEAR(terrain.sampleHeight(Vec3(1, 0, 1)), GetParam().expectedHeight, 1e-5f);
    EXPECT_GE(terrain.resolution(), 2);
    EXPECT_GT(terrain.size().x, 0);
    RaycastHit hit;
    EXPECT_TRUE(physics().raycast(Vec3(1, 50, 1), -kUp, 100, kAllLayers, hit)) << "it still has a collider";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerrainBadInputTest,
    ::testing::Values(
        BadTerrain{"WrongCount", TerrainDesc{.size = Vec2(4, 4), .resolution = 3, .heights = {1, 2, 3}},
                   "3 heights given for a 3 x 3 grid (9 needed); the terrain is flat", 0},
        BadTerrain{"NotFinite",
                   TerrainDesc{.size = Vec2(4, 4),
                               .resolution = 3,
                               .heights = {1, 1, 1, 1, std::numeric_limits<float>::quiet_NaN(), 1, 1, 1,
                                           std::numeric_limits<float>::infinity()}},
                   "2 heights are not finite numbers; they are read as 0", 1},
        BadTerrain{"NegativeSize", TerrainDesc{.size = Vec2(-4, 4), .resolution = 3, .heights = {}},
                   "size (-4, 4) is not positive; using (200, 200)", 0},
        BadTerrain{"TinyResolution", TerrainDesc{.size = Vec2(4, 4), .resolution = 1, .heights = {}},
                   "resolution 1 is outside 2..4097; using 2", 0}),
    [](const ::testing::TestParamInfo<BadTerrain>& p) { return std::string(p.param.name); });

TEST_F(TerrainTest, NewHeightsReachTheColliderAndTheMesh) {
    Terrain& terrain = createTerrain(scene(), TerrainDesc{.size = Vec2(10, 10), .resolution = 3, .heights = {}});
    const uint64_t version = terrain.meshVersion();
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast(Vec3(5, 50, 5), -kUp, 100, kAllLayers, hit));
    EXPECT_NEAR(hit.point.y, 0, 1e-4f);

    testing_support::LogCapture logs;
    // A wrong count here leaves the old heights and the version alone, unlike at construction,
    // where the terrain becomes flat.
    terrain.setHeights({1, 2});
    EXPECT_TRUE(logs.contains("Terrain on Terrain: 2 heights given for a 3 x 3 grid (9 needed); the heights are unchanged"));
    EXPECT_EQ(terrain.meshVersion(), version);

    terrain.setHeights(std::vector<float>(9, 4.0f));
    // The version grows with each accepted change, so a holder of the mesh can compare numbers to
    // learn that its copy is out of date.
    EXPECT_GT(terrain.meshVersion(), version);
    // Index 4 is the middle of the 3 x 3 grid, the point at (5, 5) that the rays hit.
    EXPECT_EQ(terrain.mesh().positions[4].y, 4);
    ASSERT_TRUE(physics().raycast(Vec3(5, 50, 5), -kUp, 100, kAllLayers, hit)) << "seen by the next query";
    EXPECT_NEAR(hit.point.y, 4, 1e-4f);
}

TEST_F(TerrainTest, TheRenderersMesh) {
    Terrain& terrain = createTerrain(scene(), hills(9, Vec2(16, 8)));
    terrain.transform().setPosition(Vec3(100, 0, 100));
    const TerrainMesh& m = terrain.mesh();
    ASSERT_EQ(m.positions.size(), 81u);
    ASSERT_EQ(m.normals.size(), 81u);
    ASSERT_EQ(m.uvs.size(), 81u);
    // 8 x 8 cells, two triangles each, three indices a triangle.
    ASSERT_EQ(m.indices.size(), 8u * 8u * 6u);
    // Local space: the object's position is not in it.
    EXPECT_EQ(m.positions[0], Vec3(0, terrain.height(0, 0), 0));
    // The last vertex is row 8, column 8: 8 * 9 + 8 = 80.
    EXPECT_EQ(m.positions[80], Vec3(16, terrain.height(8, 8), 8));
    EXPECT_EQ(m.uvs[0], Vec2(0, 0));
    EXPECT_EQ(m.uvs[80], Vec2(1, 1));
    // Counter-clockwise seen from above: every face normal points up, and so do the vertex normals.
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
        EXPECT_GT(glm::cross(b - a, c - a).y, 0) << "triangle " << i / 3;
    }
    for (const Vec3& n : m.normals) {
        EXPECT_NEAR(glm::length(n), 1, 1e-5f);
        // The slopes of these hills stay below about 0.65 along x and 0.6 along z, which leaves y
        // near 0.75 at the steepest; the bound is loose on purpose of smoothing at the vertices.
        EXPECT_GT(n.y, 0.3f);
    }
}

TEST_F(TerrainTest, OffersWalkableGroundInWorldSpace) {
    Terrain& terrain = createTerrain(scene(), hills(5, Vec2(8, 8)));
    terrain.transform().setPosition(Vec3(10, 2, 30));
    GameObject& rock = box("Rock", Vec3(12, 0, 32), Vec3(1));
    rock.addComponent<NavObstacle>();

    std::vector<NavGeometrySource*> sources = engine.findObjectsOfType<NavGeometrySource>();
    // The search goes by the common base type, so it finds the terrain and the rock's obstacle
    // alike.
    ASSERT_EQ(sources.size(), 2u);
    TriangleMesh ground;
    terrain.collectNavGeometry(ground);
    EXPECT_EQ(terrain.navArea(), NavArea::Walkable);
    ASSERT_EQ(ground.vertices.size(), 25u);
    ASSERT_EQ(ground.indices.size(), 4u * 4u * 6u);
    // Unlike the render mesh, these vertices include the object's position: the last one lies at
    // 10 + 8 = 18 and 30 + 8 = 38.
    EXPECT_EQ(ground.vertices[0], Vec3(10, 2 + terrain.height(0, 0), 30));
    EXPECT_EQ(ground.vertices[24], Vec3(18, 2 + terrain.height(4, 4), 38));

    // Appending keeps what was there.
    TriangleMesh both = ground;
    rock.getComponent<NavObstacle>()->collectNavGeometry(both);
    EXPECT_EQ(both.vertices.size(), 25u + 8u);
    EXPECT_EQ(both.indices.size(), ground.indices.size() + 36u);
    // A box adds 8 corners and 12 triangles. Its indices must be shifted by the 25 vertices
    // already present, or its faces would be drawn between points of the terrain.
    for (size_t i = ground.indices.size(); i < both.indices.size(); ++i) EXPECT_GE(both.indices[i], 25u);
}

TEST_F(TerrainTest, BodiesDroppedOntoItComeToRestOnIt) {
    TerrainDesc gentle{.size = Vec2(60, 60), .resolution = 31, .heights = {}};
    for (int z = 0; z < 31; ++z)
        for (int x = 0; x < 31; ++x) gentle.heights.push_back(0.3f * std::sin(x * 0.2f) + 0.2f * std::cos(z * 0.25f));
    Terrain& terrain = createTerrain(scene(), gentle);
    // The grid starts at the object's position, so a shift by half the size centres the 60 m
    // square on the origin.
    terrain.transform().setPosition(Vec3(-30, 0, -30));
    std::vector<GameObject*> crates;
    for (int i = 0; i < 5; ++i) {
        const Vec3 at(-20.0f + 10 * i, 0, 3.0f * i - 6);
        GameObject& crate = box("Crate" + std::to_string(i), Vec3(at.x, terrain.sampleHeight(at) + 3, at.z), Vec3(1));
        crate.addComponent<Rigidbody>(RigidbodyDesc{.mass = 50});
        crates.push_back(&crate);
    }
    frames(200);
    for (GameObject* c : crates) {
        const Vec3 p = c->transform().position();
        // The height is sampled where the crate ended up, not where it was dropped, since it may
        // have slid. Its centre rests half its size above the ground.
        EXPECT_NEAR(p.y, terrain.sampleHeight(p) + 0.5f, 0.1f) << c->name();
        // A crate that has not fallen asleep after 4 s passes as long as it is nearly still.
        EXPECT_TRUE(c->getComponent<Rigidbody>()->isSleeping() || glm::length(c->getComponent<Rigidbody>()->velocity()) < 0.05f);
    }
}

TEST_F(TerrainTest, ShotsStopOnTheTerrain) {
    Terrain& terrain = createTerrain(scene(), hills());
    ASSERT_EQ(engine.find("Terrain"), &terrain.gameObject());
    // An animal behind the crest of a hill, seen from the far side.
    Vec3 crest(5, 0, 24);
    // Walks along the grid row at z = 24 and keeps the highest point, which is x = 39.5 at a
    // height of about 5.1.
    for (float x = 5; x < 40; x += 0.5f)
        if (terrain.sampleHeight(Vec3(x, 0, 24)) > terrain.sampleHeight(crest)) crest.x = x;
    const float top = terrain.sampleHeight(crest);
    box("Deer", Vec3(crest.x + 15, top - 0.5f, 24), Vec3(1));
    // Half a metre below the crest, a level ray has to run into the slope before the top. It
    // passes over the lower hill in front and would go on to the deer at x = 54.5 if the terrain
    // let it through.
    const Vec3 eye(0, top - 0.5f, 24);
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast(eye, kRight, 100000, kAllLayers, hit));
    EXPECT_EQ(hit.object->name(), "Terrain");
    EXPECT_LT(hit.distance, crest.x + 0.01f);
}

// ---- obstacle geometry and bounds ------------------------------------------------------------

TEST_F(TerrainTest, NavObstacleOffersItsCollidersAsWorldTriangles) {
    GameObject& hut = object("Hut", Vec3(5, 0, 0));
    hut.transform().setEulerAngles(Vec3(0, 90, 0));
    hut.addComponent<BoxCollider>(BoxColliderDesc{.center = Vec3(0, 1, 0), .size = Vec3(2, 2, 4)});
    hut.addComponent<BoxCollider>(BoxColliderDesc{.size = Vec3(10), .isTrigger = true}); // not an obstacle
    hut.addComponent<SphereCollider>(SphereColliderDesc{.center = Vec3(0, 3, 0), .radius = 0.5f});
    NavObstacle& obstacle = hut.addComponent<NavObstacle>();
    EXPECT_EQ(obstacle.navArea(), NavArea::Obstacle);
    // An object may carry a second obstacle with an area of its own; the geometry below is
    // collected from the first one only.
    EXPECT_EQ(hut.addComponent<NavObstacle>(NavArea::Walkable).navArea(), NavArea::Walkable);

    TriangleMesh out;
    obstacle.collectNavGeometry(out);
    // Eight corners each for the two solid colliders. The 10 m trigger box would add another eight
    // if it were not skipped.
    ASSERT_EQ(out.vertices.size(), 16u); // the box and the sphere's bounding box
    ASSERT_EQ(out.indices.size(), 72u);
    Vec3 min(1e9f), max(-1e9f);
    // The first eight vertices belong to the box, which was added before the sphere.
    for (int i = 0; i < 8; ++i) {
        min = glm::min(min, out.vertices[i]);
        max = glm::max(max, out.vertices[i]);
    }
    // Turned 90 degrees: the 4 m side lies along x.
    EXPECT_NEAR(min.x, 3, 1e-4f);
    EXPECT_NEAR(max.x, 7, 1e-4f);
    EXPECT_NEAR(min.y, 0, 1e-4f);
    EXPECT_NEAR(max.y, 2, 1e-4f);
    EXPECT_NEAR(min.z, -1, 1e-4f);
    EXPECT_NEAR(max.z, 1, 1e-4f);
    // Faces point outwards: the top faces' normals point up.
    int up = 0;
    for (size_t i = 0; i < 36; i += 3) {
        const Vec3 a = out.vertices[out.indices[i]], b = out.vertices[out.indices[i + 1]], c = out.vertices[out.indices[i + 2]];
        const Vec3 n = glm::cross(b - a, c - a);
        // From the box's centre at (5, 1, 0) to the middle of the triangle. A normal on the same
        // side as this vector points outwards.
        const Vec3 toFace = (a + b + c) / 3.0f - Vec3(5, 1, 0);
        EXPECT_GT(glm::dot(n, toFace), 0) << "face " << i / 3;
        // The normal is not scaled to length 1: on the 4 m by 2 m top it is 8 long. The top
        // consists of two triangles, hence the count of 2.
        up += n.y > 0.5f;
    }
    EXPECT_EQ(up, 2);

    // The first box is the solid one. The trigger would reach from x = 0 to 10, so a minimum of 3
    // also shows which collider was returned.
    const Aabb b = hut.getComponent<BoxCollider>()->bounds();
    EXPECT_NEAR(b.min.x, 3, 1e-4f);
    EXPECT_NEAR(b.max.z, 1, 1e-4f);
    EXPECT_NEAR(b.center().y, 1, 1e-4f);
}

} // namespace
} // namespace physics_test
