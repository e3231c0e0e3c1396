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
#include "engine/cli/ScratchFolder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderWorld.h"
#include "game/state/GameManager.h"
#include "game/state/LevelCatalogue.h"
#include "game/state/SavedKeys.h"
#include "tools/sim/BenchmarkHerd.h"
#include "tools/sim/Bench.h"
#include "tools/sim/HuntDriver.h"
#include "tools/sim/Options.h"

namespace {

using sim::Options;

const std::string& sceneOf(int level) { return game::LevelCatalogue::current().sceneOf(level); }

} // namespace

int main(int argc, char** argv) {
    // Levels count from 0, so the highest number is one less than their count.
    const sim::ParsedOptions parsed = sim::parseOptions(argc, argv, content::kLevelCount - 1);
    if (!parsed.options) {
        // Requested help goes to standard output, where it can be piped; usage errors go to the
        // error stream.
        std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    Options options = *parsed.options;
    // Has to come before the level lookups and scene loads below, which depend on the game's data.
    if (!content::useContentFolder({.commandLine = options.contentFolder})) return 1;
    // The folder and the preferences are declared before the engine, which is given the folder's
    // path and a bare pointer to the store. Locals are destroyed in reverse order, so both outlive
    // it.
    const engine::cli::ScratchFolder scratch("wildscope-sim");
    const auto& folder = scratch.path();
    auto prefs = engine::makeMemoryPrefStore();
    prefs->setInt(game::SavedKeys::FirstTime, 1);
    // The fixed seed and a preference store that starts afresh in memory keep one run from
    // influencing the next.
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
        // This mode does draw, so the culling switched off above is turned on again before the
        // capture.
        engine.subsystem<engine::RenderWorld>().setPlanWithoutBackend(true);
        status = engine::captureFrames(engine, {.file = options.screenshot, .frames = options.frames, .frameTime = 1.0f / 60,
                                                .width = 1280, .height = 720, .taps = {"TouchControl", "PlayButton"}})
                     ? 0
                     : 1;
    } else if (options.benchLoad) {
        status = sim::runLoadBench(engine);
        // A hunt played to its end, then the peak resident memory of the whole run.
        game::GameManager::Instance().CurrentLevelNumber = 10;
        engine.loadScene(sceneOf(10), true);
        sim::HuntDriver driver(engine);
        sim::HuntBot bot(driver);
        bot.play();
        struct rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // Linux reports ru_maxrss in kilobytes, so 512000 prints as 500.0 MB.
        std::printf("peak memory after a hunt: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    } else if (options.play) {
        // Without --to a single level is played: --play 5 plays level 5, and --play 5 --to 7 plays
        // 5, 6 and 7.
        const int last = options.to.value_or(options.level);
        int won = 0, lost = 0;
        for (int level = options.level; level <= last; ++level) {
            game::GameManager::Instance().CurrentLevelNumber = level;
            // Taking the larger value means the stored unlock never drops: with 8 stored, playing
            // level 5 leaves it at 8.
            prefs->setInt(game::SavedKeys::LevelUnlock, std::max(level, prefs->getInt(game::SavedKeys::LevelUnlock)));
            // A scene that fails to load ends the whole run here, before the totals are printed.
            if (!engine.loadScene(sceneOf(level), true)) return 1;
            // A new driver for each level starts with default lead, patience and drag direction,
            // so nothing learnt in one level carries over.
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
        status = sim::runFrameBench(engine, {.level = options.level, .animals = options.animals, .frames = options.frames});
    } else {
        game::GameManager::Instance().CurrentLevelNumber = options.level;
        if (!engine.loadScene(options.scene, true)) return 1;
        // Steps a fixed frame length whatever the real speed: the default 600 frames are 10 s of
        // stepped time.
        engine.run(options.frames, 1.0f / 60);
        std::printf("ran \"%s\" for %d frames\n", options.scene.c_str(), options.frames);
    }
    return status;
}
