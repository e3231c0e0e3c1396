// Building navigation meshes: gathering geometry, the disk cache, sharing, and bad input.
#include <chrono>
#include <fstream>

#include "NavTestSupport.h"

namespace nav_test {
namespace {

// Builds navigation meshes from small generated scenes and checks how each build ends: baked,
// loaded from the disk cache, shared from memory, or with no walkable area. Geometry comes from
// sources placed in the scene, is gathered into walkable and obstacle triangles, and is hashed;
// that hash names the cache file and decides whether an earlier mesh can serve again. Some tests
// replace the engine on the same data folder, which drops what it held in memory but keeps the
// files, so the two kinds of reuse can be told apart. The parameterised suites damage a cache file
// or a scene in one way per case and look for the matching log line.
class NavBuildTest : public NavFixture {};

std::vector<char> readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& file, const std::vector<char>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(NavBuildTest, FirstBuildBakesAndWritesTheCacheSecondLoadsIt) {
    addGround(40, 1.0f, [](float x, float z) { return 0.05f * x + 0.3f * std::sin(z * 0.3f); });
    addBox("Rock", {20, 0, 20}, {4, 3, 4});

    const NavBuildReport first = build();
    ASSERT_EQ(first.outcome, NavBuildOutcome::Baked);
    EXPECT_TRUE(first.hasMesh());
    EXPECT_GT(first.tileCount, 0);
    // The name is the content hash as 16 hex digits padded with zeros, so a hash of 0xab gives
    // 00000000000000ab.bin.
    EXPECT_EQ(first.cacheFile, folder / "navcache" / fmt::format("{:016x}.bin", first.contentHash));
    EXPECT_TRUE(std::filesystem::exists(first.cacheFile));
    // The temporary file was renamed, not left behind.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "navcache")) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);

    // A fresh engine on the same data folder (the game started again) reads the file.
    engine = std::make_unique<Engine>(EngineDesc{.dataFolder = folder});
    // Ground and box must repeat the first scene exactly. A different height or size would change
    // the hash, and the build would bake instead of loading.
    addGround(40, 1.0f, [](float x, float z) { return 0.05f * x + 0.3f * std::sin(z * 0.3f); });
    addBox("Rock", {20, 0, 20}, {4, 3, 4});
    const NavBuildReport second = build();
    EXPECT_EQ(second.outcome, NavBuildOutcome::LoadedFromCache);
    EXPECT_EQ(second.contentHash, first.contentHash);
    EXPECT_EQ(second.polygonCount, first.polygonCount);
    EXPECT_EQ(second.tileCount, first.tileCount);

    // The loaded mesh works: an agent crosses it.
    NavMeshAgent& agent = addAgent("Deer", {5, 0, 5});
    ASSERT_TRUE(agent.isOnNavMesh());
    ASSERT_TRUE(agent.setDestination({35, 0, 35}));
    // The distance is read only once the path is no longer pending, so a value from before the
    // path was found cannot end the run early.
    EXPECT_TRUE(runUntil([&] { return !agent.pathPending() && agent.remainingDistance() < 0.1f; }, 60 * 20));
}

// The bake on a worker thread: the game thread keeps stepping frames, an agent already in the
// scene gets the mesh when the job is polled done, the cache is written; the next begin loads it
// (done at once), and one of identical content shares the mesh in memory.
TEST_F(NavBuildTest, ABuildBegunOnAWorkerThreadSetsTheMeshWhenPolledDone) {
    auto ground = [](float x, float z) { return 0.05f * x + 0.3f * std::sin(z * 0.3f); };
    addGround(60, 1.0f, ground);
    NavMeshAgent& agent = addAgent("Deer", {5, 0, 5});
    EXPECT_FALSE(agent.isOnNavMesh());

    // The later beginBuild calls in this test pass the same cell size, because reuse needs the
    // same settings as well as the same geometry.
    std::shared_ptr<NavBuildJob> job = nav().beginBuild(scene(), NavBakeSettings{.cellSize = 0.3f});
    ASSERT_NE(job, nullptr);
    // The worker runs on real time while frames are stepped as fast as they go; the limit only
    // keeps a broken bake from hanging the test.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    float lastProgress = 0;
    while (!nav().poll(*job)) {
        // The worker may finish between the poll above and this check, so this holds only if
        // isDone changes through poll and not by itself.
        EXPECT_FALSE(job->isDone());
        // Progress may stand still between frames but must not go back. It is read again for
        // lastProgress, which can only raise the bar for the next round.
        EXPECT_GE(job->progress(), lastProgress);
        lastProgress = job->progress();
        EXPECT_FALSE(agent.isOnNavMesh()) << "no mesh before the job is polled done";
        engine->step(kFrame);
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the bake never finished";
    }
    EXPECT_TRUE(job->isDone());
    EXPECT_EQ(job->progress(), 1.0f);
    EXPECT_EQ(job->report().outcome, NavBuildOutcome::Baked);
    EXPECT_TRUE(std::filesystem::exists(job->report().cacheFile));
    EXPECT_TRUE(nav().hasMesh(scene()));
    // The scene has its mesh as soon as poll returns true. An agent that was already waiting is
    // given one frame to get onto it.
    frames(1);
    EXPECT_TRUE(agent.isOnNavMesh()) << "agents waiting in the scene are put on the new mesh";

    // The same scene again: shared from memory at once.
    std::shared_ptr<NavBuildJob> again = nav().beginBuild(scene(), NavBakeSettings{.cellSize = 0.3f});
    // No poll comes before this check: a mesh shared from memory has to be complete when
    // beginBuild returns.
    EXPECT_TRUE(again->isDone());
    EXPECT_EQ(again->report().outcome, NavBuildOutcome::Shared);

    // A fresh engine: read from the cache at once.
    job.reset();
    // Both job handles are let go before the engine they came from is replaced.
    again.reset();
    engine = std::make_unique<Engine>(EngineDesc{.dataFolder = folder});
    addGround(60, 1.0f, ground);
    std::shared_ptr<NavBuildJob> cached = nav().beginBuild(scene(), NavBakeSettings{.cellSize = 0.3f});
    EXPECT_TRUE(nav().poll(*cached));
    EXPECT_EQ(cached->report().outcome, NavBuildOutcome::LoadedFromCache);
}

TEST_F(NavBuildTest, AJobDroppedBeforeItsBakeEndsLeavesTheSceneAsItWas) {
    addGround(60, 1.0f);
    {
        std::shared_ptr<NavBuildJob> job = nav().beginBuild(scene(), NavBakeSettings{.cellSize = 0.3f});
        // The job has not been polled, so it cannot count as done yet, however fast the worker is.
        EXPECT_FALSE(job->isDone());
    } // waits for the bake and drops it
    EXPECT_FALSE(nav().hasMesh(scene()));
    // Two more frames would show a mesh that reached the scene late, after its job was gone.
    frames(2);
    EXPECT_FALSE(nav().hasMesh(scene()));
}

TEST_F(NavBuildTest, ContentHashFollowsGeometryAndSettings) {
    addGround(10, 1.0f);
    const NavBuildInput base = NavMeshWorld::gatherGeometry(scene());
    const uint64_t h = NavMeshWorld::contentHash(base);
    // Gathering an unchanged scene twice must give the same hash, or no cache file would ever be
    // found again.
    EXPECT_EQ(NavMeshWorld::contentHash(NavMeshWorld::gatherGeometry(scene())), h);

    NavBuildInput moved = base;
    // Vertex 3 is the fourth in the first row of the grid, at (3, 0, 0). Raising it by 1 cm is
    // enough to need another mesh.
    moved.walkable.vertices[3].y += 0.01f;
    EXPECT_NE(NavMeshWorld::contentHash(moved), h);

    NavBuildInput radius = base;
    radius.settings.agentRadius = 0.6f;
    EXPECT_NE(NavMeshWorld::contentHash(radius), h);

    // The same triangles offered as an obstacle are different content.
    NavBuildInput swapped;
    // The walkable list stays empty here, so the hash has to cover which list the triangles are in
    // and not just their values.
    swapped.obstacles = base.walkable;
    EXPECT_NE(NavMeshWorld::contentHash(swapped), h);
}

TEST_F(NavBuildTest, RebuildingTheSameContentSharesTheMeshInMemory) {
    addGround(20, 1.0f);
    ASSERT_EQ(build().outcome, NavBuildOutcome::Baked);
    // With the cache folder gone, the second build cannot load a file, so its mesh can only come
    // from memory.
    std::filesystem::remove_all(folder / "navcache");
    const NavBuildReport again = build();
    EXPECT_EQ(again.outcome, NavBuildOutcome::Shared);
    EXPECT_TRUE(again.hasMesh());
}

TEST_F(NavBuildTest, WithoutCacheEveryBuildBakes) {
    nav().configure({.useCache = false});
    addGround(20, 1.0f);
    const NavBuildReport first = build();
    EXPECT_EQ(first.outcome, NavBuildOutcome::Baked);
    EXPECT_TRUE(first.cacheFile.empty());
    // Switching the cache off must also keep the folder from being created, not just leave it
    // empty.
    EXPECT_FALSE(std::filesystem::exists(folder / "navcache"));
}

struct Corruption {
    const char* name;
    // Changes the bytes of a good cache file in place, and may change their number too.
    std::function<void(std::vector<char>&)> apply;
    const char* reason; // a fragment of the log line
};

class NavCacheCorruptionTest : public NavFixture, public ::testing::WithParamInterface<Corruption> {};

TEST_P(NavCacheCorruptionTest, IsLoggedAndBakedAgain) {
    addGround(30, 1.0f);
    const NavBuildReport first = build();
    ASSERT_EQ(first.outcome, NavBuildOutcome::Baked);
    std::vector<char> bytes = readFile(first.cacheFile);
    // Kept for the last check, which compares the rewritten file byte for byte. That also requires
    // two bakes of the same scene to give identical files.
    const std::vector<char> good = bytes;
    GetParam().apply(bytes);
    writeFile(first.cacheFile, bytes);

    // The first engine still holds the mesh and would share it without opening the damaged file. A
    // new one has to go to the disk.
    engine = std::make_unique<Engine>(EngineDesc{.dataFolder = folder});
    addGround(30, 1.0f);
    // Cleared so that the lines found below come from the second build alone.
    log.lines.clear();
    const NavBuildReport second = build();
    EXPECT_EQ(second.outcome, NavBuildOutcome::Baked);
    EXPECT_EQ(second.polygonCount, first.polygonCount);
    EXPECT_TRUE(log.contains("is unusable")) << GetParam().name;
    EXPECT_TRUE(log.contains(GetParam().reason)) << GetParam().name;
    EXPECT_TRUE(log.contains(first.cacheFile.string()));
    // The bad file was replaced by a good one.
    EXPECT_EQ(readFile(first.cacheFile), good);
}

// Each case is meant to be stopped by a different check. Halving the file and adding 16 bytes both
// break the match between the expected and the actual size, so they share one message. The flipped
// byte lies 100 bytes before the end and leaves the size and header alone, so only the checksum
// can notice it.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NavCacheCorruptionTest,
    ::testing::Values(
        Corruption{"empty", [](std::vector<char>& b) { b.clear(); }, "truncated header"},
        Corruption{"short header", [](std::vector<char>& b) { b.resize(20); }, "truncated header"},
        Corruption{"truncated tiles", [](std::vector<char>& b) { b.resize(b.size() / 2); }, "truncated?"},
        Corruption{"flipped byte", [](std::vector<char>& b) { b[b.size() - 100] ^= 0x40; }, "checksum mismatch"},
        Corruption{"wrong magic", [](std::vector<char>& b) { b[0] = 'X'; }, "not a navigation cache file"},
        Corruption{"other version", [](std::vector<char>& b) { b[8] = 99; }, "format 99"},
        Corruption{"appended junk", [](std::vector<char>& b) { b.insert(b.end(), 16, 'j'); }, "truncated?"}),
    [](const ::testing::TestParamInfo<Corruption>& param) {
        // GoogleTest does not accept spaces in the names of parameterised tests, so "short header"
        // becomes "short_header".
        std::string n = param.param.name;
        for (char& c : n)
            if (c == ' ') c = '_';
        return n;
    });

TEST_F(NavBuildTest, UnwritableCacheFolderLogsAndStillBuilds) {
    // A file where the cache folder should be.
    writeFile(folder / "blocked", {'x'});
    // The parent of this path is a regular file, so the folder cannot be created whatever rights
    // the user running the test has.
    nav().configure({.cacheFolder = folder / "blocked" / "navcache"});
    addGround(20, 1.0f);
    const NavBuildReport report = build();
    EXPECT_EQ(report.outcome, NavBuildOutcome::Baked);
    EXPECT_TRUE(report.hasMesh());
    EXPECT_TRUE(log.contains("could not cache the mesh"));
}

// ---- bad input -------------------------------------------------------------------------------

struct NoGround {
    const char* name;
    // Puts the unusable ground into the scene. It runs before the build, and leaving the scene
    // empty is a case of its own.
    std::function<void(NavFixture&, Scene&)> make;
    const char* reason;
};

class NavNoWalkableAreaTest : public NavFixture, public ::testing::WithParamInterface<NoGround> {};

TEST_P(NavNoWalkableAreaTest, LogsAndAgentsStayWhereTheyAre) {
    GetParam().make(*this, scene());
    const NavBuildReport report = build();
    EXPECT_EQ(report.outcome, NavBuildOutcome::NoWalkableArea);
    EXPECT_FALSE(report.hasMesh());
    EXPECT_FALSE(nav().hasMesh(scene()));
    EXPECT_TRUE(log.contains("has no walkable area")) << GetParam().name;
    EXPECT_TRUE(log.contains(GetParam().reason)) << GetParam().name;

    // Drops the lines of the build, so the one naming the deer must come from adding the agent.
    log.lines.clear();
    NavMeshAgent& agent = addAgent("Deer", {5, 3, 5});
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_TRUE(log.contains("\"Deer\"")) << "the log line names the object";
    EXPECT_FALSE(agent.setDestination({8, 0, 8}));
    frames(30);
    // The agent started 3 m up and must still be there after 30 frames: without a mesh it is
    // neither moved nor lowered to the ground.
    EXPECT_EQ(agent.transform().position(), Vec3(5, 3, 5));
    // Infinity keeps a caller that waits for a small remaining distance from taking an agent
    // without a path for one that has arrived.
    EXPECT_EQ(agent.remainingDistance(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(agent.velocity(), Vec3(0));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NavNoWalkableAreaTest,
    ::testing::Values(
        NoGround{"nothing", [](NavFixture&, Scene&) {}, "no walkable triangles"},
        NoGround{"cliff",
                 [](NavFixture&, Scene& s) {
                     // The ground rises 3 m for each metre of x, a slope of about 72 degrees, so
                     // every triangle is over the limit.
                     s.createObject("Cliff").addComponent<TestGround>(10, 1.0f, [](float x, float) { return 3 * x; });
                 },
                 "steeper than 45 degrees"},
        NoGround{"upside down",
                 [](NavFixture&, Scene& s) {
                     // The last argument flips the winding, so these level triangles face down.
                     s.createObject("Ground").addComponent<TestGround>(10, 1.0f, flat, Vec3{0}, true);
                 },
                 "wound clockwise"},
        NoGround{"covered",
                 [](NavFixture&, Scene& s) {
                     s.createObject("Ground").addComponent<TestGround>(10, 1.0f);
                     GameObject& lid = s.createObject("Lid");
                     lid.transform().setPosition({5, 0.5f, 5});
                     // The ground runs from 0 to 10 in x and z. The lid is centred on it and
                     // reaches past all four edges, so no rim is left to walk on.
                     lid.addComponent<NavBoxObstacle>(Vec3{14, 1.5f, 14});
                 },
                 "no area an agent"},
        NoGround{"too narrow",
                 [](NavFixture&, Scene& s) {
                     // A 0.6 m wide strip for agents of radius 0.5.
                     TriangleMesh m;
                     // The mesh keeps an agent radius away from each edge. Two times 0.5 m is 1 m,
                     // more than the 0.6 m there is.
                     m.vertices = {{0, 0, 0}, {0, 0, 10}, {0.6f, 0, 0}, {0.6f, 0, 10}};
                     // Both triangles face up, as those of TestGround do, so the width is what
                     // rules the plank out and not the winding.
                     m.indices = {0, 1, 2, 2, 1, 3};
                     s.createObject("Plank").addComponent<RawSource>(m, NavArea::Walkable);
                 },
                 "no area an agent"}),
    [](const ::testing::TestParamInfo<NoGround>& param) {
        std::string n = param.param.name;
        for (char& c : n)
            if (c == ' ') c = '_';
        return n;
    });

TEST_F(NavBuildTest, BrokenTrianglesAreLeftOutWithALogLineNamingTheObject) {
    addGround(20, 1.0f);
    TriangleMesh bad;
    bad.vertices = {{0, 1, 0}, {1, 1, 0}, {0, 1, 1}, {NAN, 1, 1}};
    // Of these 11 indices only the first three survive. Index 9 is past the four vertices, vertex
    // 3 has a NaN coordinate, and the last two indices do not make a triangle. The partial one is
    // logged separately, so the count of broken triangles is 2.
    bad.indices = {0, 2, 1,   // fine
                   0, 2, 9,   // missing vertex
                   0, 3, 1,   // not a number
                   0, 1};     // partial
    scene().createObject("Junk").addComponent<RawSource>(bad, NavArea::Obstacle);

    const NavBuildInput input = NavMeshWorld::gatherGeometry(scene());
    EXPECT_EQ(input.obstacles.indices.size(), 3u);
    EXPECT_TRUE(log.contains("\"Junk\""));
    EXPECT_TRUE(log.contains("left out 2 broken triangles"));
    EXPECT_TRUE(log.contains("partial triangle"));
    // One bad obstacle must not cost the scene its mesh.
    EXPECT_TRUE(build().hasMesh());
}

TEST_F(NavBuildTest, BrokenInputHandedToBuildIsCheckedToo) {
    NavBuildInput input;
    input.walkable.vertices = {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}, {10, 0, 10}};
    // The first two triangles make a 10 m square. The third names vertex 77 of four and has to be
    // dropped.
    input.walkable.indices = {0, 1, 2, 2, 1, 3, 1, 2, 77};
    // This overload takes the triangles directly, without gatherGeometry, so the build has to
    // check the indices itself.
    const NavBuildReport report = nav().build(scene(), input);
    EXPECT_TRUE(report.hasMesh());
    EXPECT_TRUE(log.contains("left out 1 broken triangles"));
}

TEST_F(NavBuildTest, SettingsOutOfRangeAreClampedWithALogLine) {
    addGround(20, 1.0f);
    NavBakeSettings s;
    s.cellSize = 0;
    // A NaN compares false with both ends of a range, so a plain check for too small or too large
    // would let it through.
    s.agentMaxSlopeDegrees = NAN;
    s.tileSize = 3;
    const NavBuildReport report = build(s);
    EXPECT_TRUE(report.hasMesh());
    EXPECT_TRUE(log.contains("cellSize = 0 is outside [0.05, 4]; using 0.05"));
    EXPECT_TRUE(log.contains("agentMaxSlopeDegrees"));
    EXPECT_TRUE(log.contains("tileSize = 3"));
}

TEST_F(NavBuildTest, GatherSkipsInactiveObjectsAndDisabledSources) {
    addGround(10, 1.0f);
    GameObject& parent = scene().createObject("Level2");
    // This object is active itself and is switched off only through its parent, so gathering has
    // to look at the whole chain of parents.
    GameObject& hidden = scene().createObject("Hidden", &parent.transform());
    hidden.addComponent<TestGround>(5, 1.0f);
    parent.setActive(false);
    GameObject& off = scene().createObject("Off");
    // Here the object stays active and just the component is disabled.
    off.addComponent<TestGround>(5, 1.0f).setEnabled(false);

    const NavBuildInput input = NavMeshWorld::gatherGeometry(scene());
    // Ten by ten cells with two triangles of three indices each give 600. Either of the other
    // grounds would add another 150.
    EXPECT_EQ(input.walkable.indices.size(), 10u * 10u * 6u);
}

TEST_F(NavBuildTest, TheBoxObstacleCutsItsFootprintOut) {
    addGround(40, 1.0f);
    addBox("Rock", {20, 1, 20}, {6, 2, 6});
    ASSERT_TRUE(build().hasMesh());
    // Inside the rock (and within an agent radius of it) there is no mesh; beside it there is.
    EXPECT_FALSE(nav().samplePosition(scene(), {20, 0, 20}, 0.5f));
    // The rock ends at x = 23 and the mesh about 0.5 m further out. From 23.2 a search of 0.1 m
    // reaches 23.3, still short of it.
    EXPECT_FALSE(nav().samplePosition(scene(), {23.2f, 0, 20}, 0.1f));
    const auto beside = nav().samplePosition(scene(), {25, 0, 20}, 0.5f);
    ASSERT_TRUE(beside);
    // Mesh heights come from voxels and need not match the ground exactly, hence the tolerance.
    EXPECT_NEAR(beside->y, 0.0f, 0.15f);
}

TEST_F(NavBuildTest, ClearingTheMeshTakesAgentsOffItWhereTheyStand) {
    addGround(20, 1.0f);
    ASSERT_TRUE(build().hasMesh());
    NavMeshAgent& agent = addAgent("Deer", {10, 0, 10});
    ASSERT_TRUE(agent.isOnNavMesh());
    // Read after the agent was put on the mesh, since that may shift it from the position it was
    // created at.
    const Vec3 at = agent.transform().position();
    nav().clear(scene());
    EXPECT_FALSE(agent.isOnNavMesh());
    frames(10);
    EXPECT_EQ(agent.transform().position(), at);
    // Building again puts it back.
    ASSERT_TRUE(build().hasMesh());
    // No frame is stepped first: build itself has to put back the agents already in the scene.
    EXPECT_TRUE(agent.isOnNavMesh());
}

TEST_F(NavBuildTest, AMeshBuiltWithItsSceneServesItsAgentsWhenTheSceneActivates) {
    engine->registerScene("Hunt", [](SceneBuild& b) {
        Scene& s = b.scene();
        s.createObject("Terrain").addComponent<TestGround>(30, 1.0f);
        GameObject& deer = s.createObject("Deer");
        // The deer starts 1 m above the flat ground. The height check near the end shows that it
        // was set down on the mesh.
        deer.transform().setPosition({5, 1, 5});
        deer.addComponent<NavMeshAgent>();
        // The build is added as a step of the scene's construction, after the terrain and the deer
        // exist. The mesh is then ready before the scene becomes active and the agent looks for
        // it.
        b.step([&s] { s.engine().subsystem<NavMeshWorld>().build(s); });
    });
    // The start scene has a mesh of its own, released when the hunt replaces it.
    addGround(10, 1.0f);
    ASSERT_TRUE(build().hasMesh());
    ASSERT_TRUE(engine->loadScene("Hunt", true));
    Scene& hunt = engine->activeScene();
    ASSERT_EQ(hunt.name(), "Hunt");
    EXPECT_TRUE(nav().hasMesh(hunt));
    GameObject* deer = hunt.find("Deer");
    ASSERT_NE(deer, nullptr);
    NavMeshAgent* agent = deer->getComponent<NavMeshAgent>();
    ASSERT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(deer->transform().position().y, 0.0f, 0.15f);
    EXPECT_TRUE(agent->setDestination({25, 0, 25}));
    EXPECT_TRUE(runUntil([&] { return agent->remainingDistance() < 0.1f; }, 60 * 15));
    EXPECT_EQ(nav().stats(hunt).agentsOnMesh, 1);
}

} // namespace
} // namespace nav_test
