#include "tools/sim/Bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "content/Scenes.h"
#include "engine/anim/Anim.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "game/state/GameManager.h"
#include "game/state/LevelCatalogue.h"
#include "tools/sim/BenchmarkHerd.h"
#include "tools/sim/HuntDriver.h"

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;
// As near to the start of the process as a program can see: static initialisation.
const Clock::time_point g_processStart = Clock::now();

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Steps one frame and returns how long it took, in milliseconds.
double timedStep(engine::Engine& engine, float seconds = 1.0f / 60) {
    const auto t0 = Clock::now();
    engine.step(seconds);
    return msSince(t0);
}

} // namespace

int runFrameBench(engine::Engine& engine, const FrameBench& bench) {
    const game::LevelCatalogue& catalogue = game::LevelCatalogue::current();
    game::GameManager::Instance().CurrentLevelNumber = bench.level;
    if (!engine.loadScene(catalogue.sceneOf(bench.level), true)) return 1;
    HuntDriver driver(engine);
    // Past the flight to the stand (and a preview) and the briefing: the frames timed are the hunt's.
    if (!driver.enterHunt()) {
        std::fprintf(stderr, "hunt frame, level %d: the hunt did not start\n", bench.level);
        return 1;
    }
    if (bench.animals > 0) addPatrollingHerd(engine, bench.animals);
    driver.frames(120);
    std::vector<double> samples;
    samples.reserve(static_cast<size_t>(std::max(1, bench.frames)));
    const engine::PhysicsWorld::SyncCounts syncBefore = engine.subsystem<engine::PhysicsWorld>().syncCounts();
    for (int i = 0; i < std::max(1, bench.frames); ++i) samples.push_back(timedStep(engine));
    std::sort(samples.begin(), samples.end());
    const double median = samples[samples.size() / 2];
    std::printf("hunt frame, level %d, %d extra animals, %zu frames: median %.3f ms, p90 %.3f ms, max %.3f ms",
                bench.level, bench.animals, samples.size(), median, samples[samples.size() * 9 / 10], samples.back());
    if (bench.animals > 0) std::printf(", %.2f us per extra animal", median * 1000.0 / bench.animals);
    std::printf("\n");
    // What the level of detail did in the last frame: poses written and held, agents at the far rate.
    const engine::AnimationSystem::Counts& poses = engine.subsystem<engine::AnimationSystem>().lastCounts();
    const engine::PhysicsWorld::SyncCounts& sync = engine.subsystem<engine::PhysicsWorld>().syncCounts();
    std::printf("detail: %d poses written, %d held (%d of them off screen); %d agents at the far rate; per frame "
                "%.1f colliders and %.1f bodies synced\n",
                poses.posed, poses.held, poses.offScreen, engine.subsystem<engine::NavMeshWorld>().farAgentCount(),
                double(sync.collidersVisited - syncBefore.collidersVisited) / double(samples.size()),
                double(sync.bodiesVisited - syncBefore.bodiesVisited) / double(samples.size()));
    return 0;
}

int runLoadBench(engine::Engine& engine) {
    // Start-up: the start scene, then its loader brings the menu; time to the first menu frame.
    double longest = 0;
    const auto t0 = Clock::now();
    engine.loadScene(content::firstScene(), true);
    while (engine.activeScene().name() != "mainMenu") longest = std::max(longest, timedStep(engine));
    longest = std::max(longest, timedStep(engine));
    std::printf("start-up: %.1f ms from the process start to the first menu frame (%.1f ms after the engine was "
                "made), longest frame %.1f ms\n",
                msSince(g_processStart), msSince(t0), longest);

    // Each hunt scene, loaded asynchronously twice: cold, then with the navigation cache warm.
    const game::LevelCatalogue& catalogue = game::LevelCatalogue::current();
    int status = 0;
    for (int environment = 0; environment < catalogue.environmentCount(); ++environment)
        for (const char* pass : {"cold", "warm"}) {
            const std::string& scene = catalogue.sceneOfEnvironment(environment);
            engine.loadScene("mainMenu", true);
            game::GameManager::Instance().CurrentLevelNumber = catalogue.firstLevel(environment);
            const auto start = Clock::now();
            auto load = engine.loadSceneAsync(scene);
            if (!load) return 1;
            int frames = 0;
            double worst = 0;
            float lastProgress = 0;
            int progressSteps = 0;
            while (!load->isDone()) {
                worst = std::max(worst, timedStep(engine));
                ++frames;
                if (load->progress() > lastProgress) ++progressSteps;
                lastProgress = load->progress();
            }
            const bool loaded = engine.activeScene().name() == scene;
            if (!loaded) status = 1;
            std::printf("async load of \"%s\" (%s navigation cache): %.1f ms over %d frames, longest frame %.1f ms, "
                        "the bar moved %d times%s\n",
                        scene.c_str(), pass, msSince(start), frames, worst, progressSteps, loaded ? "" : " - FAILED");
        }
    return status;
}

} // namespace sim
