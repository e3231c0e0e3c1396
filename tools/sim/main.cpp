// wildscope-sim: runs the game's real scenes headless.
//
//   wildscope-sim --scene NAME [--level N] [--frames N]   run a scene for N frames
//   wildscope-sim --play LEVEL [--to LEVEL]               the bot plays levels and reports each
//   wildscope-sim --bench-frame [--level N] [--animals N] median frame time of a running hunt
//   wildscope-sim --help                                  every option (tools/sim/Options.cpp)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "content/ContentFolder.h"
#include "content/LevelTable.h"
#include "content/Scenes.h"
#include "content/art/Art.h"
#include "engine/platform/Capture.h"
#include "content/scenes/HuntScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderWorld.h"
#include "game/state/GameManager.h"
#include "game/state/LevelCatalogue.h"
#include "game/state/SavedKeys.h"
#include "tools/sim/BenchmarkHerd.h"
#include "tools/sim/HuntDriver.h"
#include "tools/sim/Options.h"

namespace {

using sim::Options;

const std::string& sceneOf(int level) { return game::LevelCatalogue::current().sceneOf(level); }

} // namespace

int main(int argc, char** argv) {
    const sim::ParsedOptions parsed = sim::parseOptions(argc, argv, content::kLevelCount - 1);
    if (!parsed.options) {
        std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    Options options = *parsed.options;
    if (!content::useContentFolder({.commandLine = options.contentFolder})) return 1;
    const auto folder = std::filesystem::temp_directory_path() / ("wildscope-sim-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto prefs = engine::makeMemoryPrefStore();
    prefs->setInt(game::SavedKeys::FirstTime, 1);
    engine::Engine engine(engine::EngineDesc{.dataFolder = folder, .randomSeed = 42, .prefs = prefs.get()});
    if (!content::registerGame(engine)) return 1;
    // Nothing is drawn here: skip the renderer's per-frame culling.
    engine.subsystem<engine::RenderWorld>().setPlanWithoutBackend(false);
    int status = 0;
    if (options.scene.empty()) options.scene = sceneOf(options.level);

    if (!options.screenshot.empty()) {
        // The same drawing path as the game's window, offscreen.
        art::registerArt(engine);
        game::GameManager::Instance().CurrentLevelNumber = options.level;
        if (!engine.loadScene(options.scene, true)) return 1;
        engine.subsystem<engine::RenderWorld>().setPlanWithoutBackend(true);
        status = engine::captureFrames(engine, {.file = options.screenshot, .frames = options.frames, .frameTime = 1.0f / 60,
                                                .width = 1280, .height = 720, .taps = {"PlayButton"}})
                     ? 0
                     : 1;
    } else if (options.benchLoad) {
        // Start-up: the start scene, then its loader brings the menu; time to the first menu frame.
        const auto t0 = std::chrono::steady_clock::now();
        engine.loadScene(content::firstScene(), true);
        while (engine.activeScene().name() != "mainMenu") engine.step(1.0f / 60);
        engine.step(1.0f / 60);
        std::printf("start scene to first menu frame: %.1f ms\n",
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        // Each hunt scene, loaded asynchronously twice: cold, then with the navigation cache warm.
        const game::LevelCatalogue& catalogue = game::LevelCatalogue::current();
        for (int environment = 0; environment < catalogue.environmentCount(); ++environment)
            for (const char* pass : {"cold", "warm"}) {
                const std::string& scene = catalogue.sceneOfEnvironment(environment);
                engine.loadScene("mainMenu", true);
                game::GameManager::Instance().CurrentLevelNumber = catalogue.firstLevel(environment);
                const auto start = std::chrono::steady_clock::now();
                auto load = engine.loadSceneAsync(scene);
                int frames = 0;
                while (load && !load->isDone()) {
                    engine.step(1.0f / 60);
                    ++frames;
                }
                std::printf("async load of \"%s\" (%s navigation cache): %.1f ms over %d frames\n", scene.c_str(), pass,
                            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(), frames);
            }
        // A hunt played to its end, then the peak resident memory of the whole run.
        game::GameManager::Instance().CurrentLevelNumber = 10;
        engine.loadScene(sceneOf(10), true);
        sim::HuntDriver driver(engine);
        sim::HuntBot bot(driver);
        bot.play();
        struct rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("peak memory after a hunt: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    } else if (options.play) {
        const int last = options.to.value_or(options.level);
        int won = 0, lost = 0;
        for (int level = options.level; level <= last; ++level) {
            game::GameManager::Instance().CurrentLevelNumber = level;
            prefs->setInt(game::SavedKeys::LevelUnlock, std::max(level, prefs->getInt(game::SavedKeys::LevelUnlock)));
            if (!engine.loadScene(sceneOf(level), true)) return 1;
            sim::HuntDriver driver(engine);
            sim::HuntBot bot(driver);
            const sim::LevelRun run = bot.play();
            std::printf("level %d: %s in %.1f s with %d shots%s%s\n", level, run.won ? "won" : "lost", run.seconds, run.shots,
                        run.note.empty() ? "" : " - ", run.note.c_str());
            (run.won ? won : lost)++;
        }
        std::printf("%d passed, %d failed\n", won, lost);
        status = lost == 0 ? 0 : 1;
    } else if (options.benchFrame) {
        game::GameManager::Instance().CurrentLevelNumber = options.level;
        if (!engine.loadScene(sceneOf(options.level), true)) return 1;
        sim::HuntDriver driver(engine);
        driver.frames(5);
        driver.tapNamed("PlayButton");
        if (options.animals > 0) sim::addPatrollingHerd(engine, options.animals);
        driver.frames(120);
        std::vector<double> samples;
        for (int i = 0; i < options.frames; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            engine.step(1.0f / 60);
            samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(samples.begin(), samples.end());
        std::printf("hunt frame, level %d, %d extra animals, %d frames: median %.3f ms, p90 %.3f ms, max %.3f ms\n",
                    options.level, options.animals, options.frames, samples[samples.size() / 2],
                    samples[samples.size() * 9 / 10], samples.back());
    } else {
        game::GameManager::Instance().CurrentLevelNumber = options.level;
        if (!engine.loadScene(options.scene, true)) return 1;
        engine.run(options.frames, 1.0f / 60);
        std::printf("ran \"%s\" for %d frames\n", options.scene.c_str(), options.frames);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return status;
}
