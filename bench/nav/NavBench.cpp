// Navigation benchmarks on a 256 m x 256 m hilly terrain (1 m grid, 131k triangles) with rocks:
//   BM_CrowdUpdate/<agents>/<avoidance>  one advance of every agent (crowd update, transforms),
//                                        game frame of 1/60 s; avoidance 0 None .. 3 High
//   BM_MeshBake                          the bake of that terrain, without the cache
//   BM_CacheLoad                         the second build of the same scene: gather, hash, read,
//                                        check and make the mesh from the cache file
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/nav/Navigation.h"
#include "tests/engine/nav/NavTestGround.h"

using namespace engine;
using nav_test::TestGround;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSize = 256;

// Height stays within 4.2 m of zero (3.0 + 1.2). The terrain, the rocks and the sampled agent
// positions all use this function, so they agree on where the ground is; change it here and they
// follow.
float hills(float x, float z) {
    return 3.0f * std::sin(x * 0.031f) * std::cos(z * 0.027f) + 1.2f * std::sin((x + z) * 0.11f);
}

// A terrain scene with rocks, on its own data folder; quiet log.
struct TerrainScene {
    // The process id keeps benchmarks running at the same time in separate folders. Leftovers are
    // removed first because BM_CacheLoad needs its first build to bake, not to find an older cache
    // file.
    TerrainScene() {
        folder = std::filesystem::temp_directory_path() / ("ws-nav-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        // Info lines are dropped and the others go to stderr, apart from the benchmark results on
        // stdout. The returned sink is kept for the destructor to put back.
        previousSink = setLogSink([](LogLevel level, std::string_view text) {
            if (level != LogLevel::Info) fmt::print(stderr, "{}\n", text);
        });
        engine = std::make_unique<Engine>(EngineDesc{.dataFolder = folder});
        Scene& s = engine->activeScene();
        s.createObject("Terrain").addComponent<TestGround>(static_cast<int>(kSize), 1.0f, hills);
        // A fixed seed gives the same 40 rocks in every scene, so bakes and polygon counts can be
        // compared between runs.
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> at(10, kSize - 10);
        for (int i = 0; i < 40; ++i) {
            GameObject& rock = s.createObject("Rock");
            const float x = at(rng), z = at(rng);
            rock.transform().setPosition({x, hills(x, z) + 1, z});
            rock.addComponent<NavBoxObstacle>(Vec3{3, 3, 3});
        }
    }
    // The engine goes first, while its data folder still exists and the quiet sink is in place.
    // The removal takes an error code because an exception leaving a destructor would end the
    // program.
    ~TerrainScene() {
        engine.reset();
        setLogSink(previousSink);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    Scene& scene() { return engine->activeScene(); }
    NavMeshWorld& nav() { return engine->subsystem<NavMeshWorld>(); }

    std::filesystem::path folder;
    LogSink previousSink;
    // Held by pointer so the constructor can prepare the folder and the log before the engine
    // starts, and the destructor can end it before undoing both.
    std::unique_ptr<Engine> engine;
};

void BM_CrowdUpdate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto avoidance = static_cast<NavAvoidance>(state.range(1));
    TerrainScene t;
    // The cache is off, so the mesh is baked afresh for each run of this function, outside the
    // timed loop. Room for all the agents is asked for up front.
    t.nav().configure({.useCache = false, .initialAgentCapacity = count});
    const NavBuildReport report = t.nav().build(t.scene());
    if (!report.hasMesh()) {
        state.SkipWithError("no mesh");
        return;
    }

    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(5, kSize - 5);
    // Draws random points until one lies close enough to the mesh, and returns the point found
    // there. Nothing else ends the loop, so it relies on the mesh check above.
    auto pointOnMesh = [&] {
        for (;;) {
            const float x = at(rng), z = at(rng);
            if (auto p = t.nav().samplePosition(t.scene(), {x, hills(x, z), z}, 1.0f)) return *p;
        }
    };
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < count; ++i) {
        GameObject& o = t.scene().createObject("Deer");
        o.transform().setPosition(pointOnMesh());
        NavMeshAgent& a = o.addComponent<NavMeshAgent>(NavMeshAgentDesc{.speed = 3, .avoidance = avoidance});
        a.setDestination(pointOnMesh());
        agents.push_back(&a);
    }
    // Past the first burst of path searches.
    for (int i = 0; i < 120; ++i) t.nav().onPhase(FramePhase::LateAdvance, kFrame);

    // Picks which sixteenth of the agents is checked for arrival. With 100 agents, frame 5 looks
    // at agents 5, 21, 37, 53, 69 and 85, so an agent waits at most 16 frames for a new
    // destination.
    size_t frame = 0;
    for (auto _ : state) {
        // Only the navigation phase is called, not a whole engine step, so other subsystems stay
        // out of the time.
        t.nav().onPhase(FramePhase::LateAdvance, kFrame);
        // Arrived agents set off again, as the game's patrols do (a few per frame).
        for (size_t i = frame % 16; i < agents.size(); i += 16) {
            NavMeshAgent* a = agents[i];
            // An agent still waiting for a path is left alone, so its request is not replaced
            // before it is answered.
            if (!a->pathPending() && a->remainingDistance() < 1.0f) a->setDestination(pointOnMesh());
        }
        ++frame;
    }
    // Counted once, after timing: the agents faster than 0.1 in the last frame, to show how much
    // of the herd was really walking.
    int moving = 0;
    for (NavMeshAgent* a : agents) moving += glm::length(a->velocity()) > 0.1f;
    state.counters["agents"] = count;
    state.counters["moving"] = moving;
    state.counters["polygons"] = report.polygonCount;
}
BENCHMARK(BM_CrowdUpdate)
    ->ArgsProduct({{100, 1000}, {0, 1, 2, 3}})
    ->ArgNames({"agents", "avoidance"})
    ->Unit(benchmark::kMicrosecond);

// With the cache off, each build has to bake again. The clear is inside the timed loop and counts
// towards the result.
void BM_MeshBake(benchmark::State& state) {
    TerrainScene t;
    t.nav().configure({.useCache = false, .bakeThreads = static_cast<int>(state.range(0))});
    NavBuildReport report;
    for (auto _ : state) {
        t.nav().clear(t.scene());
        report = t.nav().build(t.scene());
    }
    state.counters["polygons"] = report.polygonCount;
    state.counters["tiles"] = report.tileCount;
}
BENCHMARK(BM_MeshBake)->Arg(1)->Arg(4)->ArgName("threads")->Unit(benchmark::kMillisecond)->Iterations(5);

// The first build is untimed and leaves the cache file that the timed builds read. If it did not
// bake, the scene was not fresh and the run is skipped.
void BM_CacheLoad(benchmark::State& state) {
    TerrainScene t;
    if (t.nav().build(t.scene()).outcome != NavBuildOutcome::Baked) {
        state.SkipWithError("first build did not bake");
        return;
    }
    NavBuildReport report;
    for (auto _ : state) {
        // Drops the mesh but leaves the cache file in place, so the next build has something to
        // load.
        t.nav().clear(t.scene());
        report = t.nav().build(t.scene());
    }
    // Checks the last build only; a bake here would mean the time was not that of loading.
    if (report.outcome != NavBuildOutcome::LoadedFromCache) state.SkipWithError("did not load the cache");
    state.counters["polygons"] = report.polygonCount;
    state.counters["fileKiB"] = static_cast<double>(std::filesystem::file_size(report.cacheFile)) / 1024.0;
}
BENCHMARK(BM_CacheLoad)->Unit(benchmark::kMillisecond);

} // namespace
