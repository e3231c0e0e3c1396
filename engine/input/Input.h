#pragma once
// Input: this frame's touches, keys, mouse and game-controller state, the named axes and buttons,
// and the queue of raw events that the platform layer fills between frames.
//
//   auto& input = engine.subsystem<engine::Input>();
//   input.pushTouchDown(7, {100, 200});           // platform (or a test), between frames
//   engine.step(1 / 60.0f);                        // Input phase: the queue becomes this frame
//   input.touches()[0].phase == TouchPhase::Began;
//
// Conventions
// - Positions are window pixels, origin at the top-left corner, y pointing down.
// - Raw events are queued in arrival order and applied at the start of the next frame (the Input
//   phase, on the real clock). State read during a frame never changes within that frame, except
//   for the virtual axes and buttons that on-screen controls write (they apply at once).
// - A touch that both begins and ends (or is cancelled) before one frame reads it still shows as
//   Began in one frame and Ended in the next: its later events wait one frame.
// - A key that goes down and up before one frame reads it is down-this-frame and up-this-frame in
//   that frame, and not held.
// - Finger ids are small integers: a new touch takes the lowest id not in use. With
//   mouseActsAsTouch (the default, for machines without a touch screen) the left mouse button is
//   a touch too, taking id 0 when no other finger holds it.
// - Bad events (non-finite positions, unknown touches, out-of-range keys, invalid UTF-8) are
//   dropped with one log line each; the rest of the queue is applied as usual.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace engine {

// Keyboard keys, independent of the platform's key codes.
enum class Key : uint16_t {
    Unknown,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Up, Down, Left, Right,
    Space, Escape, Enter, Backspace, Tab, Delete, Home, End, PageUp, PageDown, Insert,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Minus, Equals, Comma, Period, Slash, Semicolon, Apostrophe, LeftBracket, RightBracket,
    Backslash, Grave,
    Count
};
constexpr int kKeyCount = static_cast<int>(Key::Count);
// "A", "Num5", "Escape", "F11"... ("" for Unknown or out of range).
std::string_view keyName(Key key);
// The inverse of keyName, case-insensitive; Key::Unknown for names it does not know.
Key keyFromName(std::string_view name);

enum class MouseButton : uint8_t { Left, Right, Middle, Count };
constexpr int kMouseButtonCount = static_cast<int>(MouseButton::Count);

// Game-controller buttons by position (South is the bottom face button).
enum class GamepadButton : uint8_t {
    South, East, West, North, Back, Start, Guide, LeftShoulder, RightShoulder, LeftStick, RightStick,
    DPadUp, DPadDown, DPadLeft, DPadRight, Count
};
constexpr int kGamepadButtonCount = static_cast<int>(GamepadButton::Count);

// Stick axes are -1..1 with +x right and +y up (the platform flips its own y); triggers are 0..1.
enum class GamepadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
constexpr int kGamepadAxisCount = static_cast<int>(GamepadAxis::Count);

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0};      // window pixels
    Vec2 deltaPosition{0}; // since the previous frame; 0 in the frame the touch began
    Vec2 startPosition{0}; // where it began
    bool fromMouse = false;
};

// One step of text editing, in the order typed during the frame (text fields apply them in order).
struct TextEdit {
    enum class Kind : uint8_t { Text, Backspace, Enter, Escape };
    Kind kind = Kind::Text;
    std::string text{}; // UTF-8, for Kind::Text
};

// The keyboard keys of the built-in axes and buttons, which the player may remap. The arrow keys
// stay on the axes besides these (the menus move their focus with them too). Key::Unknown leaves a
// direction or button without a key.
struct KeyBindings {
    Key left = Key::A;         // "Horizontal" -1
    Key right = Key::D;        // "Horizontal" +1
    Key down = Key::S;         // "Vertical" -1
    Key up = Key::W;           // "Vertical" +1
    Key jump = Key::Space;     // "Jump"
    Key back = Key::Escape;    // "Back" (the controller's East and Back buttons too)
    Key fullscreen = Key::F11; // the platform's fullscreen switch
    bool operator==(const KeyBindings&) const = default;
};

struct InputSettings {
    bool mouseActsAsTouch = true;      // the platform clears this where a touch screen is present
    float stickDeadZone = 0.2f;        // 0..0.95: stick values inside it read 0, the rest rescales
    float digitalAxisSensitivity = 3;  // units per real second: keys and d-pad ramp axis() up
    float digitalAxisGravity = 3;      // units per real second: axis() falls back to 0 on release
};

class Input final : public Subsystem {
public:
    // Built-in names.
    // Built-in names (keys as bound by default; see KeyBindings).
    static constexpr std::string_view kHorizontal = "Horizontal"; // A/D, Left/Right, left stick x, d-pad
    static constexpr std::string_view kVertical = "Vertical";     // S/W, Down/Up, left stick y, d-pad
    static constexpr std::string_view kJump = "Jump";             // Space, South button
    static constexpr std::string_view kBack = "Back";             // Escape, East and Back buttons

    explicit Input(Engine& engine);

    const InputSettings& settings() const { return m_settings; }
    void setSettings(const InputSettings& settings);
    // The keys of the built-in axes and buttons; applies from the next read on.
    const KeyBindings& keyBindings() const { return m_bindings; }
    void setKeyBindings(const KeyBindings& bindings) { m_bindings = bindings; }

    // --- raw events: the platform (or a test) pushes these between frames --------------------
    // `rawId` is the platform's own finger id, any value; ids are reused after the touch ends.
    void pushTouchDown(int64_t rawId, Vec2 position);
    void pushTouchMove(int64_t rawId, Vec2 position);
    void pushTouchUp(int64_t rawId, Vec2 position);
    void pushTouchCancel(int64_t rawId);
    void pushMouseMove(Vec2 position);
    void pushMouseButton(MouseButton button, bool down, Vec2 position);
    void pushMouseWheel(float steps); // + away from the user
    // Relative motion in window pixels, as the platform reports it while the cursor is locked (the
    // position then stands still). Adds to mouseDelta().
    void pushMouseMotion(Vec2 relative);
    // `repeat`: the platform's auto-repeat of a held key (text fields use it; held state ignores it).
    void pushKey(Key key, bool down, bool repeat = false);
    void pushText(std::string_view utf8);
    void pushGamepadButton(GamepadButton button, bool down);
    void pushGamepadAxis(GamepadAxis axis, float value);
    // Controller unplugged: its buttons go up and its axes return to 0.
    void pushGamepadDisconnected();
    // The window lost focus (or the app was paused): keys and buttons go up, touches are cancelled.
    void pushFocusLost();
    // Window size in pixels; widgets lay out against it. Applies at once. Default 1280 x 720.
    void setScreenSize(Vec2 pixels);
    Vec2 screenSize() const { return m_screenSize; }
    // How many of the window's pixels make one pixel of a 96 dpi display (the platform reads it
    // from the display: 144 dpi is 1.5). Widgets scale their size range by it. Values outside
    // 0.25..8 or non-finite are ignored with a warning. Default 1.
    void setDisplayScale(float scale);
    float displayScale() const { return m_displayScale; }

    // Turns the queued events into this frame's state. The Input phase calls it; it does nothing
    // when this frame's events were already applied (so other subsystems may call it first).
    void processFrame(float realSeconds);

    // --- this frame's state ------------------------------------------------------------------
    // Current touches, in the order they began. Valid until the next frame.
    const std::vector<Touch>& touches() const { return m_touches; }
    int touchCount() const { return static_cast<int>(m_touches.size()); }
    const Touch* touch(int fingerId) const; // nullptr when no such touch this frame

    bool key(Key key) const;     // held
    bool keyDown(Key key) const; // went down this frame
    bool keyUp(Key key) const;   // went up this frame
    // A key, mouse button or controller button went down this frame.
    bool anyKeyDown() const { return m_anyDown; }

    Vec2 mousePosition() const { return m_mousePosition; }
    Vec2 mouseDelta() const { return m_mouseDelta; } // position change plus relative motion
    // The window lost focus before this frame (the game pauses what should not run unattended).
    bool focusLost() const { return m_focusLost; }
    float mouseWheel() const { return m_mouseWheel; } // steps this frame
    bool mouseButton(MouseButton button) const;
    bool mouseButtonDown(MouseButton button) const;
    bool mouseButtonUp(MouseButton button) const;

    bool gamepadButton(GamepadButton button) const;
    bool gamepadButtonDown(GamepadButton button) const;
    bool gamepadButtonUp(GamepadButton button) const;
    float gamepadAxis(GamepadAxis axis) const; // raw, before the dead zone

    // Named axes, -1..1. axisRaw: keys give -1, 0 or 1, sticks their value past the dead zone; of
    // keyboard, d-pad and stick, the one furthest from 0 wins. axis: the same, with keys and d-pad
    // ramped by the settings' sensitivity and gravity (snapping to 0 when reversed). A virtual
    // value, while set, replaces both. Unknown names read 0 (logged once per name).
    float axis(std::string_view name) const;
    float axisRaw(std::string_view name) const;

    // Named buttons: "Jump", "Back", or any virtual button name. Unknown names read false
    // (logged once per name).
    bool button(std::string_view name) const;
    bool buttonDown(std::string_view name) const;
    bool buttonUp(std::string_view name) const;
    // The back key (Escape, controller East or Back) went down this frame, and no open panel's
    // back button took it (see claimBack).
    bool backPressed() const { return buttonDown(kBack); }
    // Takes this frame's back press: "Back" reads as not pressed for the rest of the frame. The
    // panels' back buttons claim the press they act on, before the frame's updates.
    void claimBack() { m_backClaimed = true; }

    // Text typed this frame, in order, with backspace, enter and escape presses between.
    const std::vector<TextEdit>& textEdits() const { return m_textEdits; }

    // --- virtual controls (on-screen joystick and buttons); apply at once ---------------------
    // Sets an axis override in -1..1 (clamped); any name may be used. Stays until cleared.
    void setVirtualAxis(std::string_view name, float value);
    void clearVirtualAxis(std::string_view name);
    bool hasVirtualAxis(std::string_view name) const;
    // Holds or releases a virtual button; a change counts as down/up in the current frame.
    void setVirtualButton(std::string_view name, bool held);

    // --- flags the platform reads --------------------------------------------------------------
    // A locked cursor is hidden and held in place; the mouse then only reports relative motion,
    // and its left button is a button, never the first finger.
    void setCursorLocked(bool locked) { m_cursorLocked = locked; }
    bool cursorLocked() const { return m_cursorLocked; }
    void setCursorVisible(bool visible) { m_cursorVisible = visible; }
    bool cursorVisible() const { return m_cursorVisible; }
    // Window mode and frame pacing the game asks for. The platform applies them between frames and
    // keeps fullscreenWanted() in step with its own toggle (F11).
    void setFullscreenWanted(bool on) { m_fullscreenWanted = on; }
    bool fullscreenWanted() const { return m_fullscreenWanted; }
    // 0: wait for the display's vertical sync; otherwise at most this many frames per second
    // without vsync. [Limit: 0 or 15..1000]
    void setFrameCap(int framesPerSecond) { m_frameCap = framesPerSecond == 0 ? 0 : std::clamp(framesPerSecond, 15, 1000); }
    int frameCap() const { return m_frameCap; }
    // Set while a text field has focus (the platform shows the on-screen keyboard).
    void setTextInputWanted(bool wanted) { m_textInputWanted = wanted; }
    bool textInputWanted() const { return m_textInputWanted; }
    // Set while a behaviour takes the next key press as data (a key being rebound): the focus ring
    // and the panels' back buttons leave the keys alone, and the platform's fullscreen key too.
    void setCapturingKeys(bool capturing) { m_capturingKeys = capturing; }
    bool capturingKeys() const { return m_capturingKeys; }

    void onPhase(FramePhase phase, float seconds) override;

private:
    enum Edge : uint8_t { kHeld = 1, kDown = 2, kUp = 4 };
    enum class EventKind : uint8_t {
        TouchDown, TouchMove, TouchUp, TouchCancel, MouseMove, MouseButton, MouseWheel, Key, Text,
        PadButton, PadAxis, PadDisconnected, FocusLost, MouseMotion
    };
    struct Event {
        EventKind kind;
        int64_t rawId = 0;
        Vec2 position{0};
        int code = 0;      // key, button or axis
        bool down = false;
        bool repeat = false;
        float value = 0;
        std::string text{};
    };
    struct LiveTouch {
        int64_t rawId;
        Touch touch;
        Vec2 endOfLastFrame{0};
        bool beganThisFrame = false;
        bool finished = false; // Ended or Canceled this frame; removed next frame
    };
    struct VirtualButton {
        uint8_t edges = 0;
    };
    struct DigitalAxis {
        float smoothed = 0;
    };

    void queue(Event event);
    bool checkPosition(Vec2 p, std::string_view what) const;
    // Applies one touch event; returns false when it must wait for the next frame.
    bool applyTouch(const Event& e);
    LiveTouch* findRaw(int64_t rawId);
    int lowestFreeFinger() const;
    static void press(uint8_t& edges, bool down);
    void cancelAllTouches();
    float digitalValue(bool negative, bool positive) const;
    float stickValue(GamepadAxis axis) const;
    int axisIndex(std::string_view name) const; // 0 horizontal, 1 vertical, -1 other
    bool bound(Key k) const { return k != Key::Unknown && key(k); } // a binding's key held
    void reportUnknown(std::string_view kind, std::string_view name) const;

    Engine& m_engine;
    InputSettings m_settings;
    KeyBindings m_bindings;
    std::vector<Event> m_queue;
    std::vector<LiveTouch> m_live;
    std::vector<Touch> m_touches;
    std::array<uint8_t, kKeyCount> m_keys{};
    std::array<uint8_t, kMouseButtonCount> m_mouse{};
    std::array<uint8_t, kGamepadButtonCount> m_pad{};
    std::array<float, kGamepadAxisCount> m_padAxes{};
    std::array<DigitalAxis, 2> m_digital{};
    std::unordered_map<std::string, float> m_virtualAxes;
    std::unordered_map<std::string, VirtualButton> m_virtualButtons;
    mutable std::unordered_set<std::string> m_reportedNames;
    std::vector<TextEdit> m_textEdits;
    Vec2 m_mousePosition{0};
    Vec2 m_mouseDelta{0};
    Vec2 m_mouseAtFrameStart{0};
    Vec2 m_mouseRelative{0};
    bool m_focusLost = false;
    float m_mouseWheel = 0;
    Vec2 m_screenSize{1280, 720};
    float m_displayScale = 1;
    bool m_anyDown = false;
    bool m_cursorLocked = false;
    bool m_cursorVisible = true;
    bool m_textInputWanted = false;
    bool m_capturingKeys = false;
    bool m_backClaimed = false;
    bool m_fullscreenWanted = false;
    int m_frameCap = 0;
    bool m_mouseTouchDown = false;
    uint64_t m_processedFrame = UINT64_MAX;
};

} // namespace engine
