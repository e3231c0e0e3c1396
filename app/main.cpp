// wildscope: the game in a window.
//
//   wildscope                                   play, from the game's first scene
//   wildscope --scene NAME                      play from another scene
//   wildscope --screenshot FILE [--frames N]    render N frames offscreen, write FILE (PNG), exit
//             [--tap WIDGET]...                 pressing these widgets on the way (frame 10, 30, ...)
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

#include "content/Scenes.h"
#include "content/art/Art.h"
#include "content/sound/Sounds.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Capture.h"
#include "engine/platform/EntryPoint.h"
#include "engine/platform/OpenAlBackend.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/services/Services.h"
#include "engine/ui/UiSystem.h"

namespace {

struct Options {
    std::string scene{};
    std::optional<std::filesystem::path> screenshot{};
    int frames = 90;
    int width = 1280;
    int height = 720;
    int quality = -1;
    bool fullscreen = false;
    bool gles = engine::WindowDesc::kGlesOnly; // OpenGL ES 3.0, the phones' path
    uint64_t seed = 0; // 0: from the clock (play); captures use 1
    std::optional<std::filesystem::path> dataFolder{};
    std::vector<std::string> taps{};
};

int usage(const char* why) {
    if (why) std::fprintf(stderr, "wildscope: %s\n", why);
    std::fprintf(stderr,
                 "usage: wildscope [--scene NAME] [--fullscreen] [--gles] [--width W] [--height H] [--quality 0..2]\n"
                 "                 [--data-folder DIR] [--seed N]\n"
                 "       wildscope --screenshot FILE [--frames N] [--scene NAME] [--width W] [--height H]\n"
                 "                 [--quality 0..2] [--seed N] [--gles] [--tap WIDGET]...\n"
                 "       --gles draws through OpenGL ES 3.0 (the phones' renderer) instead of OpenGL 3.3\n");
    return 2;
}

bool parseInt(const char* text, long low, long high, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < low || v > high) return false;
    out = v;
    return true;
}

std::optional<Options> parse(int argc, char** argv, const char*& why) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        long v = 0;
        if (a == "--scene" && hasValue) {
            o.scene = argv[++i];
        } else if (a == "--screenshot" && hasValue) {
            o.screenshot = argv[++i];
        } else if (a == "--data-folder" && hasValue) {
            o.dataFolder = argv[++i];
        } else if (a == "--frames" && hasValue && parseInt(argv[++i], 1, 100000, v)) {
            o.frames = int(v);
        } else if (a == "--width" && hasValue && parseInt(argv[++i], 64, 16384, v)) {
            o.width = int(v);
        } else if (a == "--height" && hasValue && parseInt(argv[++i], 64, 16384, v)) {
            o.height = int(v);
        } else if (a == "--quality" && hasValue && parseInt(argv[++i], 0, 2, v)) {
            o.quality = int(v);
        } else if (a == "--seed" && hasValue && parseInt(argv[++i], 1, 0x7fffffff, v)) {
            o.seed = uint64_t(v);
        } else if (a == "--tap" && hasValue) {
            o.taps.push_back(argv[++i]);
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--gles") {
            o.gles = true;
        } else {
            why = "bad or incomplete option";
            return std::nullopt;
        }
    }
    return o;
}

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
    const auto folder = std::filesystem::temp_directory_path() / ("wildscope-capture-" + std::to_string(::getpid()));
    engine::Engine engine(engine::EngineDesc{.dataFolder = folder, .randomSeed = o.seed ? o.seed : 1, .prefs = prefs.get()});
    if (!registerEverything(engine)) return 1;
    engine.subsystem<engine::RenderWorld>().setScreenSize(o.width, o.height);
    engine.subsystem<engine::Input>().setScreenSize({float(o.width), float(o.height)});
    const std::string scene = startScene(o, engine);
    if (!engine.loadScene(scene, true)) return 1;
    const bool ok = engine::captureFrames(engine, {.file = *o.screenshot, .frames = o.frames, .frameTime = 1.0f / 60,
                                                   .width = o.width, .height = o.height, .qualityLevel = o.quality,
                                                   .taps = o.taps, .gles = o.gles});
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return ok ? 0 : 1;
}

int play(const Options& o) {
    auto window = engine::Window::create(
        {.width = o.width, .height = o.height, .fullscreen = o.fullscreen, .highDpi = true, .vsync = true, .gles = o.gles});
    if (!window) return 1;
    auto renderer = engine::GlRenderer::create();
    if (!renderer) return 1;

    const std::filesystem::path folder = o.dataFolder ? *o.dataFolder : engine::defaultDataFolder();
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
    const char* why = nullptr;
    const std::optional<Options> options = parse(argc, argv, why);
    if (!options) return usage(why);
    return options->screenshot ? capture(*options) : play(*options);
}
