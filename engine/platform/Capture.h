#pragma once
// Offscreen captures of the running game: a hidden window with the GPU renderer and the widget
// drawer, a fixed number of frames at a fixed frame time, and the last frame written as a PNG.
// The game binary (--screenshot FILE --frames N) and the headless runner share this, so a capture
// shows exactly what a player would see after those frames.
//
// Headless machines: set SDL_VIDEODRIVER=offscreen (EGL on Mesa's software renderer, no X) or
// run under xvfb-run.
#include <filesystem>

#include "engine/core/Engine.h"

namespace engine {

struct CaptureDesc {
    std::filesystem::path file{};
    int frames = 60;               // [Limit: >= 1]
    float frameTime = 1.0f / 60;   // real seconds per frame
    int width = 1280;              // window size, screen units
    int height = 720;
    int qualityLevel = -1;         // 0..2 to force one; -1 keeps the game's
};

// Runs the frames on `engine` (whose scene is loaded) and writes the PNG. False, with a log line,
// when the window, the renderer or the file fails.
bool captureFrames(Engine& engine, const CaptureDesc& desc);

} // namespace engine
