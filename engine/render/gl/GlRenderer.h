#pragma once
// The GPU side of rendering, on OpenGL 3.3 core or OpenGL ES 3.0 (one set of shaders, see GlShaders.h): the renderer that draws the RenderWorld's frame
// plan (sky, shadows, instanced meshes, outlines, transparent meshes, particles, fog) and the
// widget drawer that draws the UiSystem's widgets and the immediate-mode GUI with Dear ImGui.
//
// Both need the platform's OpenGL context to be current on the game thread while they are
// created, used and destroyed.
//
//   auto renderer = engine::GlRenderer::create();            // after the window exists
//   engine.subsystem<engine::RenderWorld>().setBackend(renderer.get());
//   engine.subsystem<engine::WidgetDrawer>().init();
//   ... engine.step(dt); window.swap();
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/Widgets.h"

namespace engine {

struct GlRendererDesc {
    // Frames a mesh may go undrawn before its GPU buffers are freed (the mesh may be gone).
    int meshEvictionFrames = 300;
};

class GlRenderer final : public RenderBackend {
public:
    // nullptr, with a log line, when the context is older than 3.3 or a shader does not build.
    static std::unique_ptr<GlRenderer> create(GlRendererDesc desc = {});
    ~GlRenderer() override;

    // Draws into the default framebuffer (through a smaller offscreen target when the quality
    // level's resolution scale is below 1). Counts every draw call into `stats`.
    void render(const FramePlan& plan, RenderStats& stats) override;
    // A new context is current after the old one was lost: forgets every GL name of the old
    // context (without deleting: they died with it) and builds shaders and buffers again. Meshes
    // upload again as they are drawn.
    bool resetContext() override;
    // Frees the buffers of every mesh; each uploads again the next time it is drawn.
    void dropCaches() override;

    // True when drawing through OpenGL ES 3.0 (phones, `--gles`), false on desktop OpenGL 3.3.
    bool isEmbeddedContext() const;
    // Meshes with buffers on the GPU.
    int cachedMeshCount() const;
    // Waits until the GPU has finished every command given so far (benchmarks time whole frames).
    void finish() const;

private:
    struct Impl;
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// The default framebuffer's back buffer, read after a frame is drawn and before the swap: RGBA8,
// rows from the top. Empty for sizes below 1.
std::vector<uint8_t> readFramebuffer(int width, int height);

// A font file and the Debian package that installs it (named in the error when it is missing).
struct FontFile {
    std::string path;
    std::string package;
};

// The two faces of the interface (engine/ui/Widgets.h FontFace). A face whose file is missing or
// unreadable is logged as an error naming the file and its package, and falls back to `fallback`,
// then to Dear ImGui's built-in bitmap font.
struct WidgetDrawerDesc {
    FontFile textFont{"/usr/share/fonts/truetype/lato/Lato-Regular.ttf", "fonts-lato"};
    FontFile displayFont{"/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf", "fonts-league-spartan"};
    FontFile fallback{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core"};
    float fontPixels = 48;        // the size the text face is rasterised at; drawn text scales from it
    float displayFontPixels = 64; // the display face, drawn larger
};

// Draws, in the Gui phase: the widgets of every canvas in draw order, then the immediate-mode GUI
// (engine/render/Gui.h) on top, whose passes it runs inside its frame. F3 toggles a read-out of
// the frame's figures. Without init() (headless), it does nothing and the engine runs the GUI
// passes itself.
class WidgetDrawer final : public Subsystem {
public:
    explicit WidgetDrawer(Engine& engine);
    ~WidgetDrawer() override;

    // Builds the fonts and GL objects; needs a current context. A missing font file logs an error
    // and falls back (see WidgetDrawerDesc). False (and nothing drawn) when the GL objects fail.
    bool init(WidgetDrawerDesc desc = {});
    bool isReady() const;
    bool hasFont() const; // the text face's own file loaded
    // The file a face is drawn with now: its own, the fallback, or "" for the built-in font.
    std::string fontFileOf(FontFace face) const;

    void onPhase(FramePhase phase, float seconds) override;
    // Frees the sprites' textures; each is made again when next drawn.
    void onLowMemory() override;
    // A new context is current after the old one was lost: forgets the old GL names and sets up
    // again as init() did. False (and nothing drawn) when that fails or init() never ran.
    bool resetContext();
    // Frees the fonts and GL objects while their context is still current, before its window
    // goes: afterwards the drawer is not ready and draws nothing (no GL call) until init() runs
    // again on a new context. Nothing happens when it is not ready.
    void shutdown();

private:
    struct Impl;
    Engine& m_engine;
    WidgetDrawerDesc m_desc{};
    std::unique_ptr<Impl> m_impl;
};

} // namespace engine
