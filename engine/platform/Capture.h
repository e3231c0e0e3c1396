#pragma once
// Offscreen captures of the running game: a hidden window with the GPU renderer and the widget
// drawer, a fixed number of frames at a fixed frame time, and the last frame written as a PNG.
// The game binary (--screenshot FILE --frames N) and the headless runner share this, so a capture
// shows exactly what a player would see after those frames.
//
// Headless machines: set SDL_VIDEODRIVER=offscreen (EGL on Mesa's software renderer, no X) or
// run under xvfb-run.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"

namespace engine {

struct CaptureDesc {
    std::filesystem::path file{};
    int frames = 60;               // [Limit: >= 1]
    float frameTime = 1.0f / 60;   // real seconds per frame
    int width = 1280;              // window size, screen units
    int height = 720;
    int qualityLevel = -1;         // 0..2 to force one; -1 keeps the game's
    // Widgets to press, by object name or path, through the real input path (a press and a
    // release at the widget's centre): the first at frame 10, the next 20 frames later, and so on.
    // A widget that is not on screen at its turn is logged and skipped.
    std::vector<std::string> taps{};
    bool gles = WindowDesc::kGlesOnly; // draw through OpenGL ES 3.0 instead of desktop OpenGL 3.3
};

// Runs the frames on `engine` (whose scene is loaded) and writes the PNG. False, with a log line,
// when the window, the renderer or the file fails. The capture's window, renderer and widget
// drawer last only as long as the call: afterwards the engine runs headless again.
bool captureFrames(Engine& engine, const CaptureDesc& desc);

// The presses of a capture that fall due before frame `frame` (0-based) is stepped. A test that
// replays a capture headless calls this before each step, so its engine sees the same input.
void applyCaptureTaps(Engine& engine, const CaptureDesc& desc, int frame);

} // namespace engine
