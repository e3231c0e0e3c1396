// The SDL2 window and its events.
//
//   1. keys and controller buttons: SDL codes to ours
//   2. creation of the window and the GL context
//   3. events: pointer, touch, keys, text, controllers, window
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderWorld.h"

namespace engine {

// ---- 1. key maps -------------------------------------------------------------------------------

namespace {

// Maps physical key positions, not the letters of the player's layout. The three ranges count on
// Key listing its letters, digits and function keys in SDL's order without gaps: SDL_SCANCODE_C
// lies 2 after A, so it becomes Key::A + 2.
Key keyFromScancode(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
    // Stops at 9 because SDL places 0 after 9; the switch handles 0 by itself.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Num1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
    switch (s) {
    case SDL_SCANCODE_0: return Key::Num0;
    case SDL_SCANCODE_UP: return Key::Up;
    case SDL_SCANCODE_DOWN: return Key::Down;
    case SDL_SCANCODE_LEFT: return Key::Left;
    case SDL_SCANCODE_RIGHT: return Key::Right;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_AC_BACK: return Key::Escape; // the Android back key
    case SDL_SCANCODE_RETURN: return Key::Enter;
    case SDL_SCANCODE_KP_ENTER: return Key::Enter;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_PAGEUP: return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
    case SDL_SCANCODE_INSERT: return Key::Insert;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
    case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_MINUS: return Key::Minus;
    case SDL_SCANCODE_EQUALS: return Key::Equals;
    case SDL_SCANCODE_COMMA: return Key::Comma;
    case SDL_SCANCODE_PERIOD: return Key::Period;
    case SDL_SCANCODE_SLASH: return Key::Slash;
    case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
    case SDL_SCANCODE_APOSTROPHE: return Key::Apostrophe;
    case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
    case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
    case SDL_SCANCODE_GRAVE: return Key::Grave;
    // pollEvents drops unknown keys before they reach Input.
    default: return Key::Unknown;
    }
}

// Buttons are named by position, so A is South and Y is North. On false `out` is left untouched
// and must not be read.
bool gamepadButtonFrom(Uint8 b, GamepadButton& out) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A: out = GamepadButton::South; return true;
    case SDL_CONTROLLER_BUTTON_B: out = GamepadButton::East; return true;
    case SDL_CONTROLLER_BUTTON_X: out = GamepadButton::West; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = GamepadButton::North; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = GamepadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_START: out = GamepadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_GUIDE: out = GamepadButton::Guide; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = GamepadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = GamepadButton::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: out = GamepadButton::LeftStick; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: out = GamepadButton::RightStick; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = GamepadButton::DPadUp; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = GamepadButton::DPadDown; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = GamepadButton::DPadLeft; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = GamepadButton::DPadRight; return true;
    default: return false;
    }
}

// Besides the axis it reports whether the sign must be turned, which holds for the two stick y
// axes only. On false `out` is not set.
bool gamepadAxisFrom(Uint8 a, GamepadAxis& out, bool& flipY) {
    flipY = false;
    switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX: out = GamepadAxis::LeftX; return true;
    case SDL_CONTROLLER_AXIS_LEFTY: out = GamepadAxis::LeftY; flipY = true; return true;
    case SDL_CONTROLLER_AXIS_RIGHTX: out = GamepadAxis::RightX; return true;
    case SDL_CONTROLLER_AXIS_RIGHTY: out = GamepadAxis::RightY; flipY = true; return true;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: out = GamepadAxis::LeftTrigger; return true;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: out = GamepadAxis::RightTrigger; return true;
    default: return false;
    }
}

// For other buttons, such as the side ones, `known` is false and the returned Left means nothing;
// the caller must check `known` first.
MouseButton mouseButtonFrom(Uint8 b, bool& known) {
    known = true;
    switch (b) {
    case SDL_BUTTON_LEFT: return MouseButton::Left;
    case SDL_BUTTON_RIGHT: return MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
    default: known = false; return MouseButton::Left;
    }
}

} // namespace

// ---- 2. creation -------------------------------------------------------------------------------

struct Window::Impl {
    // Owned, as are the context and the controllers; released in the destructor.
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Open controllers by SDL instance id, which stays the same while a device is plugged in,
    // unlike its device index.
    std::unordered_map<SDL_JoystickID, SDL_GameController*> controllers;
    // In screen units; the drawable size in pixels is kept in Window.
    int windowWidth = 0, windowHeight = 0;
    // This and the next two flags hold what SDL was last told. pollEvents compares them with
    // Input's wishes and calls SDL only on a difference; the starting values are SDL's own
    // defaults.
    bool textInput = false;
    bool relativeMouse = false;
    bool cursorShown = true;
    // Read once at creation; when set, pollEvents keeps the mouse from acting as a finger.
    bool touchScreen = false;
    int frameCap = 0;            // as last applied (0: vsync)
    bool pacingFromGame = false; // windows made without vsync (captures) keep their own pacing

    // The context goes before the window it was made for. The null checks matter because create
    // can give up before either exists.
    ~Impl() {
        for (auto& [id, c] : controllers) SDL_GameControllerClose(c);
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        // SDL's video stays up for the life of the process: quitting it unloads the GL driver,
        // and a later window would load it again (and leak checkers lose track of its memory).
    }
};

// Order matters here: hints before SDL starts, GL attributes before the window, the window before
// its context, and the context before the swap interval. Each failed step logs and returns
// nullptr, and Impl's destructor releases what was made.
std::unique_ptr<Window> Window::create(const WindowDesc& desc) {
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0"); // a mouse is a mouse; Input makes it finger 0
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0"); // touches are touches, not mouse clicks too
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Without video there is no window, so this is final; missing controller support below costs
    // only a warning.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        logError("window: SDL video could not start: {}", SDL_GetError());
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        logWarning("window: game controllers are unavailable: {}", SDL_GetError());
    // Load the GL driver once for the process. Otherwise SDL unloads it with the last window,
    // and loads it again for the next one (and leak checkers lose track of its memory).
    static const bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    // Not final: SDL loads the library itself when it makes an OpenGL window, and the checks below
    // decide.
    if (!glLoaded) logWarning("window: the OpenGL library did not load up front: {}", SDL_GetError());

    auto impl = std::make_unique<Impl>();
    // A build for ES alone overrides whatever the description asks.
    const bool gles = desc.gles || WindowDesc::kGlesOnly;
    // SDL reads these when it creates the window and the context, so setting them later would have
    // no effect on this one.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // Sizes are minimums; the driver may give more.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= desc.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // Enforces the lower limit of 64: a request for 10 x 720 opens at 64 x 720.
    const int w = std::max(desc.width, 64), h = std::max(desc.height, 64);
    impl->window = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!impl->window) {
        logError("window: the {} x {} window could not be made: {}", w, h, SDL_GetError());
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        logError("window: no {} context: {}", gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core", SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    // A refusal is only logged; the window then runs without vsync.
    if (desc.vsync && SDL_GL_SetSwapInterval(1) != 0)
        logWarning("window: vsync is not available: {}", SDL_GetError());
    if (!desc.vsync) SDL_GL_SetSwapInterval(0);
    // Without vsync at creation, pollEvents ignores the game's frame cap, so captures and
    // benchmarks are not slowed.
    impl->pacingFromGame = desc.vsync;
    impl->touchScreen = SDL_GetNumTouchDevices() > 0;

    std::unique_ptr<Window> window(new Window(std::move(impl)));
    window->m_fullscreen = desc.fullscreen;
    // No engine is at hand yet, so only the window's own numbers are filled in. Input and the
    // RenderWorld get them from the first pollEvents, which calls this again with the engine.
    window->refreshSize(nullptr);
    window->refreshDisplayScale();
    logInfo("window: {} x {} ({} x {} pixels), video driver {}", window->m_impl->windowWidth,
            window->m_impl->windowHeight, window->m_drawableWidth, window->m_drawableHeight,
            SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?");
    return window;
}

Window::Window(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Here because Impl is complete only in this file.
Window::~Window() = default;

// The finite test comes first, so NaN and infinity give 1 too. 144 gives 1.5 and the lowest
// accepted density, 24, gives 0.25, while 0 or 20 give 1.
float displayScaleOfDpi(float dpi) {
    if (!std::isfinite(dpi) || dpi < 24 || dpi > 1000) return 1;
    return dpi / 96;
}

// Reads the density of the display the window is on and stores the scale. It does not tell Input;
// refreshSize does that, so it has to run afterwards.
void Window::refreshDisplayScale() {
    const int display = SDL_GetWindowDisplayIndex(m_impl->window);
    float diagonal = 0;
    // The density is asked for only if the display index is valid; `diagonal` stays 0 otherwise.
    const bool known = display >= 0 && SDL_GetDisplayDPI(display, &diagonal, nullptr, nullptr) == 0;
    const float scale = displayScaleOfDpi(known ? diagonal : 0);
    // Tells a real 96 dpi from the fallback: a reported 96 gives scale 1 without this message,
    // while a reported 0 also gives 1 but is logged as unusable.
    if (!known || (scale == 1 && diagonal != 96))
        logInfo("window: the display reports no usable density ({}); the interface is sized for 96 dpi",
                known ? fmt::format("{} dpi", diagonal) : std::string(SDL_GetError()));
    else if (scale != m_displayScale)
        logInfo("window: display density {:.0f} dpi, interface scale x{:.2f}", diagonal, scale);
    m_displayScale = scale;
}

// Measures the window in both units and, given an engine, passes the results on. With nullptr only
// the members change.
void Window::refreshSize(Engine* engine) {
    SDL_GetWindowSize(m_impl->window, &m_impl->windowWidth, &m_impl->windowHeight);
    SDL_GL_GetDrawableSize(m_impl->window, &m_drawableWidth, &m_drawableHeight);
    // At least 1 pixel each way, so that nobody downstream divides by zero or makes an empty
    // target.
    m_drawableWidth = std::max(m_drawableWidth, 1);
    m_drawableHeight = std::max(m_drawableHeight, 1);
    // Taken from the widths alone: 2560 pixels over 1280 units gives 2. A window of width 0 counts
    // as 1.
    m_pixelScale = m_impl->windowWidth > 0 ? float(m_drawableWidth) / float(m_impl->windowWidth) : 1.0f;
    if (engine) {
        engine->subsystem<Input>().setScreenSize({float(m_drawableWidth), float(m_drawableHeight)});
        engine->subsystem<RenderWorld>().setScreenSize(m_drawableWidth, m_drawableHeight);
        engine->subsystem<Input>().setDisplayScale(m_displayScale);
    }
}

// `m_fullscreen` changes only when SDL agrees, so pollEvents can tell a refusal by comparing it
// with the wish.
void Window::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(m_impl->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        logWarning("window: fullscreen {} failed: {}", on ? "on" : "off", SDL_GetError());
        return;
    }
    m_fullscreen = on;
}

void Window::swap() { SDL_GL_SwapWindow(m_impl->window); }

// Deletes the old context first, so on failure the window has none. The reset flag is raised only
// on success and stays up until takeContextReset reads it.
bool Window::recreateContext() {
    if (m_impl->context) SDL_GL_DeleteContext(m_impl->context);
    m_impl->context = SDL_GL_CreateContext(m_impl->window);
    if (!m_impl->context) {
        logError("window: the GL context could not be made again: {}", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(m_impl->window, m_impl->context);
    m_contextReset = true;
    return true;
}

// A cap of 60 comes back as 60. A negative cap comes back as 0, although pollEvents turns vsync
// off for it.
int Window::frameCap() const { return std::max(m_impl->frameCap, 0); }

// ---- 3. events ---------------------------------------------------------------------------------

void Window::pollEvents(Engine& engine) {
    // Runs in three stages: refresh the sizes, drain SDL's queue into Input, then carry out what
    // the game asked of the platform. The wishes come last so that they take in the events just
    // delivered.
    Input& input = engine.subsystem<Input>();
    refreshSize(&engine);
    // Checked on every poll, so settings that switch it back on are corrected at the next one.
    // Otherwise the mouse would count as an extra finger beside the real ones.
    if (m_impl->touchScreen && input.settings().mouseActsAsTouch) {
        InputSettings s = input.settings();
        s.mouseActsAsTouch = false;
        input.setSettings(s);
    }
    const float scale = m_pixelScale;
    // From screen units to drawable pixels: with scale 2, the point (100, 50) becomes (200, 100).
    auto pixels = [&](int x, int y) { return Vec2(float(x) * scale, float(y) * scale); };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: m_shouldClose = true; break;
        case SDL_MOUSEMOTION:
            // Skips mouse events that SDL made from touches; the finger events already report
            // those.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // A locked cursor stands still: only its relative motion means anything.
            if (m_impl->relativeMouse)
                input.pushMouseMotion(Vec2(float(e.motion.xrel) * scale, float(e.motion.yrel) * scale));
            else
                input.pushMouseMove(pixels(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            bool known = false;
            const MouseButton b = mouseButtonFrom(e.button.button, known);
            if (known) input.pushMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, pixels(e.button.x, e.button.y));
            break;
        }
        // A flipped wheel, as with natural scrolling, reports the opposite sign; turning it back
        // gives Input one meaning for up.
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID)
                input.pushMouseWheel(float(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window.
            const Vec2 p(e.tfinger.x * float(m_drawableWidth), e.tfinger.y * float(m_drawableHeight));
            // SDL's id stays the same from finger down to finger up, which lets Input follow each
            // finger. The position needs no pixel scale: 0.5 of a drawable 2560 wide is 1280.
            const int64_t id = int64_t(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) input.pushTouchDown(id, p);
            if (e.type == SDL_FINGERMOTION) input.pushTouchMove(id, p);
            if (e.type == SDL_FINGERUP) input.pushTouchUp(id, p);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const Key key = keyFromScancode(e.key.keysym.scancode);
            // The fullscreen key, as bound (F11 by default); not while a key is being rebound.
            const Key fullscreenKey = input.keyBindings().fullscreen;
            // Key repeat is ignored, or holding the key would flip the window back and forth.
            if (key != Key::Unknown && key == fullscreenKey && down && !e.key.repeat && !input.capturingKeys()) {
                setFullscreen(!m_fullscreen);
                // Brings the wish in line with the result; otherwise the comparison after the loop
                // would undo the switch at once.
                input.setFullscreenWanted(m_fullscreen);
            }
            // The fullscreen key is passed on as well, so Input sees every known key go down and
            // up.
            if (key != Key::Unknown) input.pushKey(key, down, e.key.repeat != 0);
            break;
        }
        case SDL_TEXTINPUT: input.pushText(e.text.text); break;
        case SDL_APP_WILLENTERBACKGROUND:
            if (!m_background) logInfo("window: the game goes to the background and pauses");
            // Kept apart from `m_paused` so that regaining focus alone cannot resume a game still
            // in the background.
            m_background = true;
            m_paused = true;
            input.pushFocusLost();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            if (m_background) logInfo("window: the game is back from the background");
            m_background = false;
            m_paused = false;
            // A phone may have taken the context while the game was away.
            if (SDL_GL_MakeCurrent(m_impl->window, m_impl->context) != 0) {
                logWarning("window: the GL context was lost in the background ({}); making a new one", SDL_GetError());
                // On success this raises the reset flag, which tells the frame loop that the GL
                // objects must be built again.
                recreateContext();
            }
            break;
        case SDL_APP_LOWMEMORY: engine.lowMemory(); break;
        case SDL_APP_TERMINATING: m_shouldClose = true; break;
        case SDL_CONTROLLERDEVICEADDED: {
            // On this event `which` is a device index; on removal it is an instance id. The map
            // therefore uses the id read from the opened controller.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                if (m_impl->controllers.count(id)) {
                    // SDL counts opens of the same controller, so this close only takes back the
                    // extra one; the first stays open.
                    SDL_GameControllerClose(c); // already open (reported at start and on plugging)
                } else {
                    m_impl->controllers[id] = c;
                    logInfo("input: controller \"{}\" connected", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?");
                }
            }
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = m_impl->controllers.find(e.cdevice.which);
            if (it != m_impl->controllers.end()) {
                SDL_GameControllerClose(it->second);
                m_impl->controllers.erase(it);
            }
            input.pushGamepadDisconnected();
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            GamepadButton b;
            // `b` has a value only when the lookup succeeds, and the condition keeps it from being
            // read otherwise.
            if (gamepadButtonFrom(e.cbutton.button, b)) input.pushGamepadButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            GamepadAxis a;
            bool flipY = false;
            if (!gamepadAxisFrom(e.caxis.axis, a, flipY)) break;
            // SDL's range is lopsided: -32768 / 32767 falls just below -1 and is clamped, 32767
            // gives exactly 1 and 16384 about 0.5.
            float v = std::max(float(e.caxis.value) / 32767.0f, -1.0f);
            if (flipY) v = -v; // SDL's stick y points down; ours up
            input.pushGamepadAxis(a, v);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
                if (!m_paused) logInfo("window: focus lost; the game pauses");
                m_paused = true;
                // Releases held keys and touches, since their up events may go to another window.
                input.pushFocusLost();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                if (m_paused && !m_background) logInfo("window: focus back; the game goes on");
                m_paused = m_background; // focus can come back before the app leaves the background
                break;
            // SDL can send both for one resize; the second call merely reads the same size again.
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED: refreshSize(&engine); break;
            case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                // First the new scale, then refreshSize, which hands it to Input together with the
                // new pixel size.
                refreshDisplayScale();
                refreshSize(&engine);
                break;
            case SDL_WINDOWEVENT_CLOSE: m_shouldClose = true; break;
            default: break;
            }
            break;
        default: break;
        }
    }

    // Flags the game sets for the platform.
    if (input.fullscreenWanted() != m_fullscreen) {
        // Reached when the game changed its wish, for example from a settings page; the fullscreen
        // key has already levelled the two.
        setFullscreen(input.fullscreenWanted());
        if (input.fullscreenWanted() != m_fullscreen) input.setFullscreenWanted(m_fullscreen); // refused: say so once
    }
    if (m_impl->pacingFromGame && input.frameCap() != m_impl->frameCap) {
        // Recorded before the attempt, so a refused interval is logged once and not at every poll.
        m_impl->frameCap = input.frameCap();
        // A cap of 0 means vsync, interval 1. Any other, such as 60, turns vsync off so that the
        // display's rate does not hold the swap back.
        const int interval = m_impl->frameCap == 0 ? 1 : 0;
        if (SDL_GL_SetSwapInterval(interval) != 0)
            logWarning("window: swap interval {} is not available: {}", interval, SDL_GetError());
    }
    if (input.textInputWanted() != m_impl->textInput) {
        // Text events arrive only while this is on, and on a phone it also brings up the screen
        // keyboard, so it follows the game's wish closely.
        m_impl->textInput = input.textInputWanted();
        if (m_impl->textInput) {
            SDL_StartTextInput();
        } else {
            SDL_StopTextInput();
        }
    }
    if (input.cursorLocked() != m_impl->relativeMouse) {
        // From here on the motion branch above reports relative movement, in step with SDL's mode.
        m_impl->relativeMouse = input.cursorLocked();
        SDL_SetRelativeMouseMode(m_impl->relativeMouse ? SDL_TRUE : SDL_FALSE);
    }
    if (input.cursorVisible() != m_impl->cursorShown) {
        // Separate from locking: the game may hide the cursor while it still moves freely.
        m_impl->cursorShown = input.cursorVisible();
        SDL_ShowCursor(m_impl->cursorShown ? SDL_ENABLE : SDL_DISABLE);
    }
}

} // namespace engine
