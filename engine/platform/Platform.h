#pragma once
// The platform layer on SDL2: the game window with its OpenGL 3.3 core (or OpenGL ES 3.0) context, the events that
// feed the engine's Input, the frame loop, and PNG screenshots.
//
//   auto window = engine::Window::create({});               // 1280 x 720, resizable, vsync
//   auto renderer = engine::GlRenderer::create();
//   engine.subsystem<engine::RenderWorld>().setBackend(renderer.get());
//   engine::FrameLoop loop(*window, engine);
//   while (loop.runFrame()) {}
//
// Coordinates: the engine works in drawable pixels (on a high-DPI screen, more than the window's
// size in screen units). The window converts mouse and touch positions to drawable pixels (origin
// top-left, y down) before they reach Input, and tells Input and the RenderWorld the drawable size
// at start and after every resize.
//
// Input: the mouse acts as the first finger unless the machine has a touch screen; SDL touch
// events become touches (their own ids); keys, text and game controllers (opened as they are
// plugged in) go to Input, whose axes "Horizontal" and "Vertical", button "Jump" and back key they
// drive. The fullscreen key of Input::keyBindings (F11 by default) toggles fullscreen. Losing
// focus releases every key and touch and pauses the game.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

struct WindowDesc {
    std::string title = "Wildscope";
    int width = 1280;        // screen units. [Limit: >= 64]
    int height = 720;        // screen units. [Limit: >= 64]
    bool resizable = true;
    bool fullscreen = false; // desktop fullscreen
    bool highDpi = true;     // a drawable at the screen's full pixel density
    bool vsync = true;
    bool hidden = false;     // no visible window (screenshots, benchmarks)
    // An OpenGL ES 3.0 context instead of desktop OpenGL 3.3 core: what phones have, and on the
    // desktop (`--gles`) the way to run that path here. The mobile build has only this one.
    bool gles = kGlesOnly;
#if defined(WS_GLES_ONLY)
    static constexpr bool kGlesOnly = true;
#else
    static constexpr bool kGlesOnly = false;
#endif
};

class Window {
public:
    // nullptr, with a log line saying what failed (no video device, no OpenGL 3.3 or ES 3.0 context).
    static std::unique_ptr<Window> create(const WindowDesc& desc);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Takes every pending platform event: input goes to the engine's Input, sizes to Input and
    // the RenderWorld, focus changes pause and resume, a close request sets shouldClose().
    void pollEvents(Engine& engine);
    // Shows the frame just drawn.
    void swap();

    bool shouldClose() const { return m_shouldClose; }
    void requestClose() { m_shouldClose = true; }
    // True from losing focus to regaining it; the frame loop does not step the game meanwhile.
    bool isPaused() const { return m_paused; }
    bool isFullscreen() const { return m_fullscreen; }
    // Frames per second the game asked for without vsync (Input::frameCap), 0 for vsync.
    int frameCap() const;
    void setFullscreen(bool on);

    // The phone's lifecycle, as SDL reports it (the same events can be pushed in tests):
    // entering the background pauses like losing focus (the frame loop steps nothing, the game's
    // audio pauses with it, and the game sees focus lost, so a hunt opens its pause panel; saved
    // keys are already on disk, each set is durable when it returns); coming back resumes and, if
    // the GL context did not survive, makes a new one (contextWasReset() then reports it once);
    // a low-memory warning asks the engine's subsystems to drop their caches.
    bool isInBackground() const { return m_background; }
    // Throws the GL context away and makes a new one current: what a phone does to an app in the
    // background. Every GL object of the old context is gone. False, with a log line, on failure.
    bool recreateContext();
    // True once after the context was made again; the frame loop then has the renderer and the
    // widget drawer set themselves up again.
    bool takeContextReset() {
        const bool reset = m_contextReset;
        m_contextReset = false;
        return reset;
    }

    int drawableWidth() const { return m_drawableWidth; }
    int drawableHeight() const { return m_drawableHeight; }
    // Drawable pixels per screen unit (2 on a typical high-DPI screen).
    float pixelScale() const { return m_pixelScale; }
    // The display's density against a 96 dpi one (displayScaleOfDpi of what SDL reports for the
    // display the window is on), read at creation and when the window moves to another display;
    // Input::displayScale() carries it to the widgets.
    float displayScale() const { return m_displayScale; }

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    void refreshSize(Engine* engine);
    void refreshDisplayScale();
    std::unique_ptr<Impl> m_impl;
    bool m_shouldClose = false;
    bool m_paused = false;
    bool m_background = false;
    bool m_contextReset = false;
    bool m_fullscreen = false;
    int m_drawableWidth = 0, m_drawableHeight = 0;
    float m_pixelScale = 1;
    float m_displayScale = 1;
};

// The display scale for a reported density in dots per inch: 96 dpi is 1, 144 dpi 1.5. A display
// that reports nothing usable (SDL's offscreen and some virtual drivers report no density; a
// figure outside 24..1000 dpi is a driver's mistake) counts as 96 dpi: 1.
float displayScaleOfDpi(float dpi);

struct FrameLoopDesc {
    // Real seconds given to each engine frame; 0 measures the real time between frames.
    // Screenshots, tests and benchmarks use a fixed time so runs repeat exactly.
    float fixedFrameTime = 0;
    // Real seconds to wait for events while paused (the loop then returns to its caller).
    float pausedWait = 0.05f;
};

// One frame of the game: events, engine step, present. Nothing else.
class FrameLoop {
public:
    FrameLoop(Window& window, Engine& engine, FrameLoopDesc desc = {});
    // Runs one frame; false once the window should close or the game asked to quit (then no
    // frame was stepped). While paused it only waits for events.
    bool runFrame();
    // Frames stepped so far (paused turns do not count).
    uint64_t framesStepped() const { return m_frames; }

private:
    Window& m_window;
    Engine& m_engine;
    FrameLoopDesc m_desc;
    uint64_t m_frames = 0;
    uint64_t m_lastCounter = 0;
    bool m_wasPaused = false;
};

// Writes RGBA8 pixels (rows from the top) as a PNG. False, with a log line naming the file, when
// the size does not match the pixels or the file cannot be written.
bool writePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba);

} // namespace engine
