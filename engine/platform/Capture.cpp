#include "engine/platform/Capture.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void applyCaptureTaps(Engine& engine, const CaptureDesc& desc, int frame) {
    if (frame < 10 || (frame - 10) % 20 != 0) return;
    const size_t tap = size_t((frame - 10) / 20);
    if (tap >= desc.taps.size()) return;
    GameObject* target = engine.find(desc.taps[tap]);
    if (!target) {
        logWarning("capture: no widget \"{}\" to press at frame {}", desc.taps[tap], frame);
        return;
    }
    engine.subsystem<UiSystem>().clickWidget(*target);
}

bool captureFrames(Engine& engine, const CaptureDesc& desc) {
    auto window = Window::create({.title = "Wildscope capture", .width = desc.width, .height = desc.height,
                                  .resizable = false, .highDpi = false, .vsync = false, .hidden = true,
                                  .gles = desc.gles});
    if (!window) return false;
    auto renderer = GlRenderer::create();
    if (!renderer) return false;
    RenderWorld& world = engine.subsystem<RenderWorld>();
    world.setBackend(renderer.get());
    // A forced level: the game's own settings (restored as its scenes start) do not override it.
    if (desc.qualityLevel >= 0) world.forceQualityLevel(desc.qualityLevel);
    engine.subsystem<WidgetDrawer>().init();
    std::vector<uint8_t> pixels;
    const int frames = std::max(desc.frames, 1);
    for (int i = 0; i < frames; ++i) {
        applyCaptureTaps(engine, desc, i);
        window->pollEvents(engine);
        // A hidden window has no focus to lose: the capture runs every frame.
        engine.step(desc.frameTime);
        if (i == frames - 1) pixels = readFramebuffer(window->drawableWidth(), window->drawableHeight());
        window->swap();
    }
    const bool ok = writePng(desc.file, window->drawableWidth(), window->drawableHeight(), pixels);
    if (ok) {
        const RenderStats& s = world.stats();
        logInfo("capture: {} after {} frames: {} draw calls, {} triangles", desc.file.string(), frames, s.drawCalls,
                s.triangles);
    }
    // The window and its context go when this returns: what was made on it goes first, so
    // that no later frame draws through names of a context that is gone.
    engine.subsystem<WidgetDrawer>().shutdown();
    world.setBackend(nullptr);
    world.forceQualityLevel(-1);
    return ok;
}

} // namespace engine
