#include <SDL.h>

#include "engine/platform/Platform.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/services/Services.h"

namespace engine {

FrameLoop::FrameLoop(Window& window, Engine& engine, FrameLoopDesc desc)
    : m_window(window), m_engine(engine), m_desc(desc) {}

bool FrameLoop::runFrame() {
    m_window.pollEvents(m_engine);
    if (m_window.shouldClose()) return false;
    if (m_window.takeContextReset()) {
        // Everything on the GPU went with the old context.
        if (RenderBackend* backend = m_engine.subsystem<RenderWorld>().backend()) backend->resetContext();
        if (WidgetDrawer* drawer = m_engine.findSubsystem<WidgetDrawer>()) drawer->resetContext();
    }
    if (Services* services = m_engine.findSubsystem<Services>(); services && services->quit().isQuitRequested())
        return false;
    if (m_window.isPaused()) {
        // Nothing steps while the window is away: the game clock (and the real frame time the
        // engine sees) stands still until focus returns.
        m_wasPaused = true;
        SDL_WaitEventTimeout(nullptr, int(m_desc.pausedWait * 1000));
        return true;
    }
    float seconds = m_desc.fixedFrameTime;
    const uint64_t now = SDL_GetPerformanceCounter();
    if (seconds <= 0) {
        // The first frame, and the first after a pause, count as one 60th of a second.
        seconds = (m_lastCounter == 0 || m_wasPaused)
                      ? 1.0f / 60.0f
                      : float(double(now - m_lastCounter) / double(SDL_GetPerformanceFrequency()));
    }
    m_lastCounter = now;
    m_wasPaused = false;
    m_engine.step(seconds);
    m_window.swap();
    // A frame cap without vsync: wait out the rest of the frame's share of a second.
    if (const int cap = m_window.frameCap(); cap > 0 && m_desc.fixedFrameTime <= 0) {
        const double period = 1.0 / cap;
        const double spent = double(SDL_GetPerformanceCounter() - now) / double(SDL_GetPerformanceFrequency());
        if (spent < period) SDL_Delay(Uint32((period - spent) * 1000));
    }
    ++m_frames;
    return true;
}

} // namespace engine
