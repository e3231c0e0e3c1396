// wildscope: the game in a window.
//
//   wildscope                                   play, from the game's first scene
//   wildscope --scene NAME                      play from another scene
//   wildscope --screenshot FILE [--frames N]    render N frames offscreen, write FILE (PNG), exit
//             [--tap WIDGET]...                 pressing these widgets on the way (frame 10, 30, ...)
//   wildscope --help                            every option (app/Options.cpp), the controls, the saves
//
// Everything else is the engine's and the content's: this file makes the window, the renderer,
// the audio device and the engine, then runs frames (events, engine step, present) until closed.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "content/ContentFolder.h"
#include "content/Scenes.h"
#include "content/art/Art.h"
#include "content/sound/Sounds.h"
#include "engine/audio/Audio.h"
#include "engine/cli/ScratchFolder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Capture.h"
#include "engine/platform/EntryPoint.h"
#include "engine/platform/OpenAlBackend.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Storage.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/services/Services.h"
#include "engine/ui/UiSystem.h"

namespace {

using app::Options;

// What every run shares: the game's scenes and prefabs, its sprites and sounds. False (logged) when
// the game's data cannot be read.
bool registerEverything(engine::Engine& engine) {
    if (!content::registerGame(engine)) return false;
    art::registerArt(engine);
    sound::registerSounds(engine.subsystem<engine::AudioSystem>().clips());
    return true;
}

std::string startScene(const Options& o, engine::Engine& engine) {
    if (!o.scene.empty()) return o.scene;
    const std::string first = content::firstScene();
    return engine.sceneIndex(first) >= 0 ? first : std::string(art::kShowcaseScene);
}

int capture(const Options& o) {
    // A capture is the same every time: fixed seed, fresh in-memory preferences, no sound device.
    auto prefs = engine::makeMemoryPrefStore();
    const engine::cli::ScratchFolder scratch("wildscope-capture");
    const auto& folder = scratch.path();
    engine::Engine engine(engine::EngineDesc{.dataFolder = folder, .randomSeed = o.seed ? o.seed : 1, .prefs = prefs.get()});
    if (!registerEverything(engine)) return 1;
    engine.subsystem<engine::RenderWorld>().setScreenSize(o.width, o.height);
    engine.subsystem<engine::Input>().setScreenSize({float(o.width), float(o.height)});
    const std::string scene = startScene(o, engine);
    if (!engine.loadScene(scene, true)) return 1;
    const bool ok = engine::captureFrames(engine, {.file = *o.screenshot, .frames = o.frames, .frameTime = 1.0f / 60,
                                                   .width = o.width, .height = o.height, .qualityLevel = o.quality,
                                                   .taps = o.taps, .gles = o.gles});
    return ok ? 0 : 1;
}

int play(const Options& o) {
    auto window = engine::Window::create(
        {.width = o.width, .height = o.height, .fullscreen = o.fullscreen, .highDpi = true, .vsync = true, .gles = o.gles});
    if (!window) return 1;
    auto renderer = engine::GlRenderer::create();
    if (!renderer) return 1;

    const std::filesystem::path folder = o.dataFolder ? *o.dataFolder : engine::appDataFolder();
    // Never null: a store that cannot be written still plays, on what it could read.
    auto prefs = engine::openSqlitePrefStore(folder);
    const uint64_t seed = o.seed ? o.seed : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    engine::Engine engine(engine::EngineDesc{.dataFolder = folder, .randomSeed = seed, .prefs = prefs.get()});

    engine::RenderWorld& world = engine.subsystem<engine::RenderWorld>();
    world.setBackend(renderer.get());
    if (o.quality >= 0) world.setQualityLevel(o.quality);
    engine.subsystem<engine::UiSystem>();
    engine.subsystem<engine::WidgetDrawer>().init();
    engine::OpenAlBackend* al = nullptr;
    if (auto backend = engine::OpenAlBackend::create({})) {
        al = backend.get();
        engine.subsystem<engine::AudioSystem>().setBackend(std::move(backend));
    }

    if (!registerEverything(engine)) return 1;
    engine::toastIfProgressCannotBeSaved(engine); // the log has said why
    window->pollEvents(engine); // sizes before the first scene lays out
    if (!engine.loadScene(startScene(o, engine), true)) return 1;

    engine::FrameLoop loop(*window, engine);
    while (true) {
        if (al) al->setPaused(window->isPaused());
        if (!loop.runFrame()) break;
    }
    world.setBackend(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
#if defined(WS_MOBILE)
    // The tables come from the app's package: read them through SDL's streams.
    engine::installSdlFileReader();
#endif
    const app::ParsedOptions parsed = app::parseOptions(argc, argv, engine::WindowDesc::kGlesOnly);
    if (!parsed.options) {
        std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    const Options& options = *parsed.options;
    // The game's data: found (and logged) before anything is built, or a clear stop.
    if (!content::useContentFolder({.commandLine = options.contentFolder})) return 1;
    return options.screenshot ? capture(options) : play(options);
}
