// Frame benchmarks on the GPU renderer at 1280 x 720: the hunt ("DemoScene" in play, entered past
// its flight to the stand and its briefing as a player would), the art showcase, and an empty scene (sky only) in the same run, so the cost of
// the hunt's content shows against the fixed cost of a frame. Each iteration is one whole engine
// frame (game logic, render plan, GL draws, widgets) waited for with glFinish. Counters report
// the draw calls and triangles of the last frame.
//
//   SDL_VIDEODRIVER=offscreen build/release/bench/bench_render                    desktop OpenGL 3.3
//   SDL_VIDEODRIVER=offscreen WS_GL_API=gles build/release/bench/bench_render     OpenGL ES 3.0
// The first line on stderr says which one drew. With WS_BENCH_SHOTS=DIR each benchmark also writes
// its last frame to DIR/<name>-<quality>.png, to see what was timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string_view>

#include "content/Scenes.h"
#include "content/art/Art.h"
#include "content/sound/Sounds.h"
#include "engine/audio/Audio.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Render.h"
#include "engine/render/gl/GlRenderer.h"
#include "tools/sim/HuntDriver.h"

namespace {
using namespace engine;

// One window and context for the whole run; each benchmark brings its own engine.
struct Gpu {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    static Gpu& get() {
        static Gpu gpu = [] {
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            Gpu g;
            const char* api = std::getenv("WS_GL_API");
            const bool gles = api && std::string_view(api) == "gles";
            g.window = Window::create({.title = "bench", .resizable = false, .highDpi = false, .vsync = false, .hidden = true,
                                       .gles = gles});
            if (g.window) g.renderer = GlRenderer::create();
            if (g.renderer)
                std::fprintf(stderr, "bench_render: drawing through %s\n",
                             g.renderer->isEmbeddedContext() ? "OpenGL ES 3.0" : "OpenGL 3.3 core");
            return g;
        }();
        return gpu;
    }
};

void empty(SceneBuild& b) {
    GameObject& cam = b.scene().createObject("MainCamera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>();
    GameObject& sun = b.scene().createObject("Sun");
    sun.transform().setEulerAngles({50, 30, 0});
    sun.addComponent<Light>();
}

void runFrames(benchmark::State& state, const std::string& scene, bool intoPlay, int quality) {
    Gpu& gpu = Gpu::get();
    if (!gpu.renderer) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    auto prefs = makeMemoryPrefStore();
    const auto folder = std::filesystem::temp_directory_path() / "wildscope-bench-render";
    Engine engine(EngineDesc{.dataFolder = folder, .randomSeed = 1, .prefs = prefs.get()});
    if (!content::registerGame(engine)) {
        state.SkipWithError("the game's data cannot be read");
        return;
    }
    art::registerArt(engine);
    sound::registerSounds(engine.subsystem<AudioSystem>().clips());
    engine.registerScene("Empty", empty);
    RenderWorld& world = engine.subsystem<RenderWorld>();
    world.setBackend(gpu.renderer.get());
    world.forceQualityLevel(quality); // the game's saved graphics choice does not override it
    engine.subsystem<WidgetDrawer>().init();
    if (!engine.loadScene(scene, true)) {
        state.SkipWithError("scene did not load");
        return;
    }
    // A hunt opens on its flight to the stand and then its briefing: the frames timed are play's.
    if (intoPlay && !sim::HuntDriver(engine).enterHunt()) {
        state.SkipWithError("the hunt did not start");
        return;
    }
    // Let the scene settle.
    for (int i = 0; i < 90; ++i) {
        gpu.window->pollEvents(engine);
        engine.step(1.0f / 60);
    }
    // The process's CPU time over all its threads: the software renderer's workers included, and
    // much less disturbed by a busy machine than the wall clock.
    const auto processCpu = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    const double cpuBefore = processCpu();
    for (auto _ : state) {
        gpu.window->pollEvents(engine);
        engine.step(1.0f / 60);
        gpu.renderer->finish();
        gpu.window->swap();
    }
    const double cpuPerFrame = (processCpu() - cpuBefore) / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    if (const char* shots = std::getenv("WS_BENCH_SHOTS")) {
        // One more frame, read back before its swap.
        gpu.window->pollEvents(engine);
        engine.step(1.0f / 60);
        const auto file = std::filesystem::path(shots) / (scene + "-" + std::to_string(quality) + ".png");
        writePng(file, world.screenWidth(), world.screenHeight(),
                 readFramebuffer(world.screenWidth(), world.screenHeight()));
        gpu.window->swap();
    }
    const RenderStats& s = world.stats();
    state.counters["quality"] = world.qualityLevel();
    state.counters["all_threads_cpu_ms"] = cpuPerFrame * 1e3;
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["shadow_calls"] = s.shadowDrawCalls;
    state.counters["widget_calls"] = s.widgetDrawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["items"] = s.items;
    world.setBackend(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

void BM_EmptyFrame(benchmark::State& state) { runFrames(state, "Empty", false, int(state.range(0))); }
void BM_HuntFrame(benchmark::State& state) { runFrames(state, "DemoScene", true, int(state.range(0))); }
void BM_ShowcaseFrame(benchmark::State& state) { runFrames(state, std::string(art::kShowcaseScene), false, int(state.range(0))); }

// Argument: the quality level (0 low, 1 medium, 2 high). The hunt sets its own level from the
// player's saved choice every frame (medium on a fresh store), so it runs at that one. Times are
// wall-clock: Mesa's software renderer draws on its own threads.
BENCHMARK(BM_EmptyFrame)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_HuntFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_ShowcaseFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

} // namespace
