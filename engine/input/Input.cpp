// Input: event queue and per-frame state.
//
// Sections: key names; event intake (validation); the frame (applying the queue, touch phases,
// axis ramps); queries.
#include "engine/input/Input.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

namespace {

// The mouse's touch shares m_live, applyTouch and the waiting rules with real fingers. This id is
// what tells it apart, and it also sets Touch::fromMouse when the touch begins.
constexpr int64_t kMouseRawId = INT64_MIN; // the mouse's touch, when it acts as one

// Indexed by the numeric value of Key, so slot 0 is Unknown with an empty name. A key added to the
// enumeration needs its name at the same place here.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z",
    "Num0", "Num1", "Num2", "Num3", "Num4", "Num5", "Num6", "Num7", "Num8", "Num9",
    "Up", "Down", "Left", "Right",
    "Space", "Escape", "Enter", "Backspace", "Tab", "Delete", "Home", "End", "PageUp", "PageDown",
    "Insert",
    "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Minus", "Equals", "Comma", "Period", "Slash", "Semicolon", "Apostrophe", "LeftBracket",
    "RightBracket", "Backslash", "Grave",
};
// With too few names the array's tail is filled with empty views, so back() would no longer be
// "Grave" and the build stops. Two names swapped in the middle still pass, so their order has to
// be kept by hand.
static_assert(kKeyNames.back() == "Grave", "key names must follow the Key enumeration");

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // The size test has to come first: this form of std::equal reads as many characters from b as
    // a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values other than EOF, and a plain char above
               // 0x7F may be negative, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool isFinite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not a valid, shortest-form
// encoding of a code point.
size_t utf8SequenceLength(std::string_view s, size_t i) {
    // Bytes are read as unsigned because char may be signed, and then the comparison with 0x80 and
    // the shifts below would go wrong.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    uint32_t minimum = 0;
    uint32_t cp = 0;
    if (lead < 0x80) return 1;
    // The lead byte's high bits give the length, and its low bits are the first bits of the code
    // point. `minimum` is the smallest code point that needs that length. A stray continuation
    // byte (0x80..0xBF) matches no pattern and ends in return 0.
    if ((lead & 0xE0) == 0xC0) { length = 2; minimum = 0x80; cp = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; minimum = 0x800; cp = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; minimum = 0x10000; cp = lead & 0x07; }
    else return 0;
    // A sequence cut off by the end of the text is invalid. This must be tested before the loop
    // reads the following bytes.
    if (i + length > s.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits. For E2 82 AC: cp starts at 2, becomes 0x82 and
        // then 0x20AC, and the length is 3.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // Rejects overlong forms, values past the Unicode range and UTF-16 surrogates. C0 80, for
    // example, decodes to 0, which is below the minimum of 0x80 for two bytes.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

} // namespace

std::string_view keyName(Key key) {
    const auto index = static_cast<size_t>(key);
    return index < kKeyNames.size() ? kKeyNames[index] : std::string_view{};
}

Key keyFromName(std::string_view name) {
    if (name.empty()) return Key::Unknown;
    // Starts at 1 because slot 0 is Unknown's empty name. The search is linear over the whole
    // table, which suits reading settings more than per-frame use.
    for (size_t i = 1; i < kKeyNames.size(); ++i)
        if (equalsIgnoreCase(kKeyNames[i], name)) return static_cast<Key>(i);
    return Key::Unknown;
}

Input::Input(Engine& engine) : m_engine(engine) {}

void Input::setSettings(const InputSettings& settings) {
    m_settings = settings;
    // The condition is written as a negated range so that NaN, which fails every comparison, is
    // replaced too. The upper limit keeps the divisor 1 - dz in stickValue at 0.05 or more.
    if (!(m_settings.stickDeadZone >= 0 && m_settings.stickDeadZone <= 0.95f)) {
        logWarning("Input: stick dead zone {} is outside 0..0.95; using 0.2", settings.stickDeadZone);
        m_settings.stickDeadZone = 0.2f;
    }
    // A rate of 0 would leave the ramp in processFrame standing still, and a negative one would
    // drive it away from its target. NaN is caught by the negation here as well.
    if (!(m_settings.digitalAxisSensitivity > 0)) {
        logWarning("Input: digital axis sensitivity {} must be above 0; using 3", settings.digitalAxisSensitivity);
        m_settings.digitalAxisSensitivity = 3;
    }
    if (!(m_settings.digitalAxisGravity > 0)) {
        logWarning("Input: digital axis gravity {} must be above 0; using 3", settings.digitalAxisGravity);
        m_settings.digitalAxisGravity = 3;
    }
}

// ---------------------------------------------------------------------------------------------
// Event intake
// ---------------------------------------------------------------------------------------------

void Input::queue(Event event) { m_queue.push_back(std::move(event)); }

// Filters at intake so that NaN or infinity never reaches the stored positions, where it would
// spread into every delta computed from them. `what` only names the event in the log line.
bool Input::checkPosition(Vec2 p, std::string_view what) const {
    if (isFinite(p)) return true;
    logWarning("Input: dropped {} with a non-finite position ({}, {})", what, p.x, p.y);
    return false;
}

void Input::pushTouchDown(int64_t rawId, Vec2 position) {
    if (checkPosition(position, "touch down")) queue({.kind = EventKind::TouchDown, .rawId = rawId, .position = position});
}
void Input::pushTouchMove(int64_t rawId, Vec2 position) {
    if (checkPosition(position, "touch move")) queue({.kind = EventKind::TouchMove, .rawId = rawId, .position = position});
}
void Input::pushTouchUp(int64_t rawId, Vec2 position) {
    if (checkPosition(position, "touch up")) queue({.kind = EventKind::TouchUp, .rawId = rawId, .position = position});
}
// A cancel carries no position; the touch keeps the last one it had.
void Input::pushTouchCancel(int64_t rawId) { queue({.kind = EventKind::TouchCancel, .rawId = rawId}); }

void Input::pushMouseMove(Vec2 position) {
    if (checkPosition(position, "mouse move")) queue({.kind = EventKind::MouseMove, .position = position});
}
void Input::pushMouseButton(MouseButton button, bool down, Vec2 position) {
    // processFrame uses the code as an index into m_mouse without another check, so this test is
    // what keeps that access in range. The key, controller button and controller axis intakes do
    // the same for their tables.
    if (static_cast<int>(button) >= kMouseButtonCount) {
        logWarning("Input: dropped an event for unknown mouse button {}", static_cast<int>(button));
        return;
    }
    if (checkPosition(position, "mouse button"))
        queue({.kind = EventKind::MouseButton, .position = position, .code = static_cast<int>(button), .down = down});
}
void Input::pushMouseWheel(float steps) {
    if (!std::isfinite(steps)) {
        logWarning("Input: dropped a non-finite mouse wheel step");
        return;
    }
    queue({.kind = EventKind::MouseWheel, .value = steps});
}

void Input::pushMouseMotion(Vec2 relative) {
    if (checkPosition(relative, "mouse motion")) queue({.kind = EventKind::MouseMotion, .position = relative});
}

void Input::pushKey(Key key, bool down, bool repeat) {
    if (static_cast<int>(key) >= kKeyCount) {
        logWarning("Input: dropped an event for out-of-range key code {}", static_cast<int>(key));
        return;
    }
    queue({.kind = EventKind::Key, .code = static_cast<int>(key), .down = down, .repeat = repeat});
}

// Copies the valid, printable sequences into a new string and queues that. Text that ends up empty
// queues nothing, so a Text event always has content.
void Input::pushText(std::string_view utf8) {
    std::string clean;
    clean.reserve(utf8.size());
    size_t dropped = 0;
    for (size_t i = 0; i < utf8.size();) {
        const size_t length = utf8SequenceLength(utf8, i);
        if (length == 0) {
            ++dropped;
            // Skips a single byte and tries again from the next, so one bad byte does not take the
            // good text after it along: "a", 0xFF, "b" becomes "ab" with one byte dropped.
            ++i;
            continue;
        }
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Only one-byte sequences can be ASCII control characters; the lead byte of a longer
        // sequence is 0xC0 or above.
        if (length == 1 && (lead < 0x20 || lead == 0x7F)) {
            ++dropped; // control characters arrive as key events, never as text
        } else {
            clean.append(utf8.substr(i, length));
        }
        i += length;
    }
    if (dropped > 0) logWarning("Input: dropped {} invalid or control byte(s) from typed text", dropped);
    if (!clean.empty()) queue({.kind = EventKind::Text, .text = std::move(clean)});
}

void Input::pushGamepadButton(GamepadButton button, bool down) {
    if (static_cast<int>(button) >= kGamepadButtonCount) {
        logWarning("Input: dropped an event for unknown controller button {}", static_cast<int>(button));
        return;
    }
    queue({.kind = EventKind::PadButton, .code = static_cast<int>(button), .down = down});
}

void Input::pushGamepadAxis(GamepadAxis axis, float value) {
    if (static_cast<int>(axis) >= kGamepadAxisCount) {
        logWarning("Input: dropped an event for unknown controller axis {}", static_cast<int>(axis));
        return;
    }
    if (!std::isfinite(value)) {
        logWarning("Input: dropped a non-finite value for controller axis {}", static_cast<int>(axis));
        return;
    }
    // Clamped here so that stickValue, which rescales from the dead zone up to 1, cannot return
    // more than 1 in size.
    queue({.kind = EventKind::PadAxis, .code = static_cast<int>(axis), .value = std::clamp(value, -1.0f, 1.0f)});
}

void Input::pushGamepadDisconnected() { queue({.kind = EventKind::PadDisconnected}); }
void Input::pushFocusLost() { queue({.kind = EventKind::FocusLost}); }

void Input::setScreenSize(Vec2 pixels) {
    // isFinite is tested first because NaN would slip through the two comparisons. A rejected
    // size, such as the 0 x 0 some platforms report for a minimized window, leaves the previous
    // one in force.
    if (!isFinite(pixels) || pixels.x < 1 || pixels.y < 1) {
        logWarning("Input: ignored screen size {} x {}; keeping {} x {}", pixels.x, pixels.y, m_screenSize.x, m_screenSize.y);
        return;
    }
    m_screenSize = pixels;
}

void Input::setDisplayScale(float scale) {
    // Takes effect at once instead of passing through the queue, like the screen size.
    if (!std::isfinite(scale) || scale < 0.25f || scale > 8) {
        logWarning("Input: ignored display scale {}; keeping {}", scale, m_displayScale);
        return;
    }
    m_displayScale = scale;
}

// ---------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------

void Input::onPhase(FramePhase phase, float seconds) {
    // Phases other than Input are ignored. `seconds` becomes the time step of the axis ramps.
    if (phase == FramePhase::Input) processFrame(seconds);
}

// Keeps the edge bits of one key or button. Only a change of the held state sets an edge, so a
// second down or a release of something not held has no effect. kDown survives a release in the
// same frame: a tap goes from 0 to kHeld|kDown (3) to kDown|kUp (6), which reads as pressed and
// released but not held.
void Input::press(uint8_t& edges, bool down) {
    if (down) {
        if (!(edges & kHeld)) edges |= kDown;
        edges |= kHeld;
    } else if (edges & kHeld) {
        edges = static_cast<uint8_t>((edges & ~kHeld) | kUp);
    }
}

// The pointer goes into m_live, so it is valid only until a touch is added or removed. Finished
// touches are found too, and applyTouch relies on that to hold back a reused id.
Input::LiveTouch* Input::findRaw(int64_t rawId) {
    for (auto& t : m_live)
        if (t.rawId == rawId) return &t;
    return nullptr;
}

// Tries ids upward from 0; with 0 and 2 taken the answer is 1. A finished touch still occupies its
// id until the next frame removes it, so no two entries in touches() share a finger id.
int Input::lowestFreeFinger() const {
    for (int id = 0;; ++id) {
        const bool used = std::any_of(m_live.begin(), m_live.end(), [&](const LiveTouch& t) { return t.touch.fingerId == id; });
        if (!used) return id;
    }
}

bool Input::applyTouch(const Event& e) {
    LiveTouch* live = findRaw(e.rawId);
    // A touch that ended this frame keeps its place until the next frame, so anything more for
    // its raw id (a new touch reusing the id) waits.
    if (live && live->finished) return false;
    switch (e.kind) {
    case EventKind::TouchDown:
        // The second down keeps the finger id, phase and start position of the touch already there
        // and only moves it, so one raw id never has two entries.
        if (live) {
            logWarning("Input: touch {} went down again while down; taken as a move", e.rawId);
            live->touch.position = e.position;
            return true;
        }
        m_live.push_back({.rawId = e.rawId,
                          .touch = {.fingerId = lowestFreeFinger(), .phase = TouchPhase::Began, .position = e.position,
                                    .startPosition = e.position, .fromMouse = e.rawId == kMouseRawId},
                          .endOfLastFrame = e.position,
                          .beganThisFrame = true});
        return true;
    case EventKind::TouchMove:
        // Returning true means the event is dealt with, here by dropping it. False would make it
        // wait and be tried again next frame.
        if (!live) {
            logWarning("Input: dropped a move of touch {}, which is not down", e.rawId);
            return true;
        }
        live->touch.position = e.position;
        return true;
    case EventKind::TouchUp:
    case EventKind::TouchCancel:
        if (!live) {
            logWarning("Input: dropped the {} of touch {}, which is not down", e.kind == EventKind::TouchUp ? "release" : "cancel", e.rawId);
            return true;
        }
        // Began must be seen for one frame before the touch can end.
        if (live->beganThisFrame) return false;
        // Only a release brings a position; the default (0, 0) of a cancel event must not
        // overwrite the real one.
        if (e.kind == EventKind::TouchUp) live->touch.position = e.position;
        live->touch.phase = e.kind == EventKind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
        // The entry stays in m_live so that this frame's touches() can show the Ended or Canceled
        // phase. The next processFrame erases it before applying anything.
        live->finished = true;
        return true;
    default:
        return true;
    }
}

// Works in a fixed order: drop finished touches and clear last frame's edges and sums, apply the
// queue, publish m_touches and the mouse delta, then ramp the digital axes. The reset has to come
// before the events, which set the new edges, and the ramps after them, since they read the keys
// as they now stand.
void Input::processFrame(float realSeconds) {
    const uint64_t frame = m_engine.clock().frameCount();
    // Makes a second call in the same frame harmless; otherwise it would wipe the edges just set
    // and ramp the axes twice. m_processedFrame starts at UINT64_MAX so that frame 0 is not taken
    // as already done.
    if (frame == m_processedFrame) return;
    m_processedFrame = frame;

    std::erase_if(m_live, [](const LiveTouch& t) { return t.finished; });
    for (auto& t : m_live) {
        t.beganThisFrame = false;
        // Taken before this frame's events move the touch, as the base for deltaPosition. The
        // phase starts as Stationary and is raised to Moved, Ended or Canceled further down.
        t.endOfLastFrame = t.touch.position;
        t.touch.phase = TouchPhase::Stationary;
        t.touch.deltaPosition = Vec2{0};
    }
    // Drops kDown and kUp but keeps kHeld, so an edge lasts one frame while a held key stays held.
    // Virtual buttons are cleared here as well, so their edges last from the moment they are set
    // until the next call.
    const auto clearEdges = [](uint8_t& edges) { edges &= kHeld; };
    for (auto& e : m_keys) clearEdges(e);
    for (auto& e : m_mouse) clearEdges(e);
    for (auto& e : m_pad) clearEdges(e);
    for (auto& [name, b] : m_virtualButtons) clearEdges(b.edges);
    m_anyDown = false;
    m_textEdits.clear();
    m_mouseWheel = 0;
    m_mouseAtFrameStart = m_mousePosition;
    m_mouseRelative = Vec2{0};
    m_focusLost = false;
    m_backClaimed = false;

    std::vector<Event> events;
    // Swapping leaves m_queue empty and the loop on its own vector, so an event pushed meanwhile
    // cannot invalidate the iteration.
    events.swap(m_queue);
    std::vector<Event> later;
    std::vector<int64_t> waiting; // raw ids whose events wait for the next frame, in order
    // Touch events keep their order per raw id: once one waits, the rest of that id waits too.
    const auto touchEvent = [&](Event e) {
        // The waiting test short-circuits applyTouch, which keeps later events of an id from
        // overtaking. If down, up and down arrive for raw id 7 in one go, the first frame shows
        // Began while the other two wait. The second frame applies the up (Ended) and holds the
        // last down, which begins a new touch in the third.
        if (std::find(waiting.begin(), waiting.end(), e.rawId) != waiting.end() || !applyTouch(e)) {
            waiting.push_back(e.rawId);
            later.push_back(std::move(e));
        }
    };

    for (Event& e : events) {
        switch (e.kind) {
        case EventKind::TouchDown:
        case EventKind::TouchMove:
        case EventKind::TouchUp:
        case EventKind::TouchCancel:
            touchEvent(std::move(e)); // also the mouse's own touch, when held back from an earlier frame
            break;
        case EventKind::MouseMove:
            m_mousePosition = e.position;
            // Moves with no mouse touch in m_live only update the position; passing them on would
            // log a dropped move each time.
            if (findRaw(kMouseRawId)) touchEvent({.kind = EventKind::TouchMove, .rawId = kMouseRawId, .position = e.position});
            break;
        case EventKind::MouseButton: {
            m_mousePosition = e.position;
            uint8_t& edges = m_mouse[static_cast<size_t>(e.code)];
            // Read before press() changes the bits, because both the any-key flag and the mouse's
            // touch depend on whether this is a real change.
            const bool wasHeld = edges & kHeld;
            press(edges, e.down);
            if (e.down && !wasHeld) m_anyDown = true;
            if (e.code == static_cast<int>(MouseButton::Left) && wasHeld != e.down) {
                // A mouse touch may exist only as a held-back down event, when the previous one
                // ended this frame. Its release must then be queued behind it, or the touch would
                // begin next frame and stay down.
                const bool mouseTouchLive = findRaw(kMouseRawId) != nullptr ||
                                            std::find(waiting.begin(), waiting.end(), kMouseRawId) != waiting.end();
                // The setting and the cursor lock matter only for starting a touch. The release
                // branch does not look at them, so a touch begun before the cursor was locked
                // still ends.
                if (e.down && m_settings.mouseActsAsTouch && !m_cursorLocked)
                    touchEvent({.kind = EventKind::TouchDown, .rawId = kMouseRawId, .position = e.position});
                else if (!e.down && mouseTouchLive)
                    touchEvent({.kind = EventKind::TouchUp, .rawId = kMouseRawId, .position = e.position});
            }
            break;
        }
        case EventKind::MouseWheel:
            m_mouseWheel += e.value;
            break;
        case EventKind::MouseMotion:
            m_mouseRelative += e.position;
            break;
        case EventKind::Key: {
            const auto key = static_cast<Key>(e.code);
            // Must run before press(), which sets kHeld. Unknown keys are never marked held, so
            // each non-repeat press of one counts as a key going down.
            if (e.down && !e.repeat) m_anyDown = m_anyDown || !(m_keys[static_cast<size_t>(e.code)] & kHeld);
            if (key != Key::Unknown && !e.repeat) press(m_keys[static_cast<size_t>(e.code)], e.down);
            // Auto-repeats are let through here, unlike for the held state above, so holding
            // Backspace keeps deleting.
            if (e.down) {
                if (key == Key::Backspace) m_textEdits.push_back({.kind = TextEdit::Kind::Backspace});
                else if (key == Key::Enter) m_textEdits.push_back({.kind = TextEdit::Kind::Enter});
                else if (key == Key::Escape) m_textEdits.push_back({.kind = TextEdit::Kind::Escape});
            }
            break;
        }
        case EventKind::Text:
            // Joins neighbouring text but starts a new entry after an editing key, which keeps the
            // typed order: "a", "b", Backspace, "c" becomes "ab", Backspace, "c".
            if (!m_textEdits.empty() && m_textEdits.back().kind == TextEdit::Kind::Text)
                m_textEdits.back().text += e.text;
            else
                m_textEdits.push_back({.kind = TextEdit::Kind::Text, .text = std::move(e.text)});
            break;
        case EventKind::PadButton: {
            uint8_t& edges = m_pad[static_cast<size_t>(e.code)];
            if (e.down && !(edges & kHeld)) m_anyDown = true;
            press(edges, e.down);
            break;
        }
        case EventKind::PadAxis:
            m_padAxes[static_cast<size_t>(e.code)] = e.value;
            break;
        case EventKind::PadDisconnected:
            // Releasing through press() gives each held button a kUp edge, so code waiting for
            // buttonUp sees the release as if the player had let go.
            for (auto& edges : m_pad) press(edges, false);
            m_padAxes.fill(0);
            break;
        case EventKind::FocusLost: {
            m_focusLost = true;
            for (auto& edges : m_keys) press(edges, false);
            for (auto& edges : m_mouse) press(edges, false);
            for (auto& edges : m_pad) press(edges, false);
            m_padAxes.fill(0);
            std::vector<int64_t> rawIds;
            // Touches that already ended this frame need no cancel. One that began this frame has
            // its cancel held back by touchEvent, so it shows Began now and Canceled in the next
            // frame.
            for (const auto& t : m_live)
                if (!t.finished) rawIds.push_back(t.rawId);
            for (int64_t rawId : rawIds) touchEvent({.kind = EventKind::TouchCancel, .rawId = rawId});
            break;
        }
        }
    }
    // Events pushed while the queue was applied (none today) stay behind the held-back ones.
    later.insert(later.end(), std::make_move_iterator(m_queue.begin()), std::make_move_iterator(m_queue.end()));
    m_queue = std::move(later);

    m_touches.clear();
    for (auto& t : m_live) {
        // A touch in its first frame keeps Began and a zero delta even if it already moved. One
        // that goes down at x = 10 and moves to 14 shows position 14, start 10 and delta 0; the
        // next delta counts from 14.
        if (!t.beganThisFrame) {
            t.touch.deltaPosition = t.touch.position - t.endOfLastFrame;
            // Only Stationary is raised to Moved. A touch released at a new place keeps Ended and
            // still reports the last delta.
            if (t.touch.phase == TouchPhase::Stationary && t.touch.deltaPosition != Vec2{0})
                t.touch.phase = TouchPhase::Moved;
        }
        m_touches.push_back(t.touch);
    }
    // With a free cursor the position difference supplies the delta; with a locked one the
    // position stands still and the relative motion does.
    m_mouseDelta = m_mousePosition - m_mouseAtFrameStart + m_mouseRelative;

    // Keys and d-pad ramp towards their target on the real clock.
    const float dt = std::max(realSeconds, 0.0f);
    // Index 0 is horizontal and 1 vertical, as in axisIndex. The targets use the same keys and
    // d-pad buttons as axisRaw, so a change to one belongs in the other too.
    for (int i = 0; i < 2; ++i) {
        const float target = i == 0 ? digitalValue(bound(m_bindings.left) || key(Key::Left) || gamepadButton(GamepadButton::DPadLeft),
                                                   bound(m_bindings.right) || key(Key::Right) || gamepadButton(GamepadButton::DPadRight))
                                    : digitalValue(bound(m_bindings.down) || key(Key::Down) || gamepadButton(GamepadButton::DPadDown),
                                                   bound(m_bindings.up) || key(Key::Up) || gamepadButton(GamepadButton::DPadUp));
        float& s = m_digital[static_cast<size_t>(i)].smoothed;
        if (target == 0) {
            const float step = m_settings.digitalAxisGravity * dt;
            // Once the rest is no larger than a step, the value lands exactly on 0 instead of
            // swinging around it. With gravity 3 and dt 0.1 the step is 0.3, so 0.8 falls to 0.5,
            // 0.2 and then 0.
            s = std::abs(s) <= step ? 0 : s - std::copysign(step, s);
        } else {
            // From 0.6 with target -1, sensitivity 3 and dt 0.1, the value is set to 0 and reaches
            // -0.3 in the same frame, without first ramping back down.
            if (s != 0 && (s > 0) != (target > 0)) s = 0; // reversing snaps through 0
            const float step = m_settings.digitalAxisSensitivity * dt;
            // Moves towards the target by at most one step and stops exactly on it: with a step of
            // 0.3, the values from rest are 0.3, 0.6, 0.9 and 1.
            s = std::abs(target - s) <= step ? target : s + std::copysign(step, target - s);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

const Touch* Input::touch(int fingerId) const {
    // Searches the list published by processFrame, so the pointer is valid until the next frame
    // rebuilds it.
    for (const auto& t : m_touches)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

namespace {
// Reads an edge byte with a range check, so values such as Count read as not held and without
// edges instead of indexing past the table.
template <size_t N, class E> uint8_t edgesOf(const std::array<uint8_t, N>& table, E e) {
    const auto index = static_cast<size_t>(e);
    return index < N ? table[index] : 0;
}
} // namespace

bool Input::key(Key k) const { return edgesOf(m_keys, k) & kHeld; }
bool Input::keyDown(Key k) const { return edgesOf(m_keys, k) & kDown; }
bool Input::keyUp(Key k) const { return edgesOf(m_keys, k) & kUp; }
bool Input::mouseButton(MouseButton b) const { return edgesOf(m_mouse, b) & kHeld; }
bool Input::mouseButtonDown(MouseButton b) const { return edgesOf(m_mouse, b) & kDown; }
bool Input::mouseButtonUp(MouseButton b) const { return edgesOf(m_mouse, b) & kUp; }
bool Input::gamepadButton(GamepadButton b) const { return edgesOf(m_pad, b) & kHeld; }
bool Input::gamepadButtonDown(GamepadButton b) const { return edgesOf(m_pad, b) & kDown; }
bool Input::gamepadButtonUp(GamepadButton b) const { return edgesOf(m_pad, b) & kUp; }

float Input::gamepadAxis(GamepadAxis axis) const {
    const auto index = static_cast<size_t>(axis);
    return index < m_padAxes.size() ? m_padAxes[index] : 0;
}

// Opposite directions held together cancel out: 1 - 1 = 0, which the ramp treats as released.
float Input::digitalValue(bool negative, bool positive) const {
    return static_cast<float>(positive) - static_cast<float>(negative);
}

float Input::stickValue(GamepadAxis axis) const {
    const float v = gamepadAxis(axis);
    const float dz = m_settings.stickDeadZone;
    if (std::abs(v) <= dz) return 0;
    // Rescales what lies past the dead zone to the full range, so the value grows from 0 without a
    // jump and still reaches 1. With a dead zone of 0.2, 0.6 gives 0.4 / 0.8 = 0.5 and -0.6 gives
    // -0.5.
    return std::copysign((std::abs(v) - dz) / (1 - dz), v);
}

int Input::axisIndex(std::string_view name) const {
    if (name == kHorizontal) return 0;
    if (name == kVertical) return 1;
    return -1;
}

void Input::reportUnknown(std::string_view kind, std::string_view name) const {
    // The kind is part of the stored key, so the same unknown name is reported once as an axis and
    // once as a button. m_reportedNames is mutable because the const queries end up here.
    std::string key = fmt::format("{}:{}", kind, name);
    if (m_reportedNames.insert(key).second)
        logWarning("Input: unknown {} \"{}\" reads as {}", kind, name, kind == "axis" ? "0" : "released");
}

float Input::axisRaw(std::string_view name) const {
    // A virtual value wins outright, even at 0 and even over the built-in names, until
    // clearVirtualAxis removes it.
    if (auto it = m_virtualAxes.find(std::string(name)); it != m_virtualAxes.end()) return it->second;
    const int index = axisIndex(name);
    if (index < 0) {
        reportUnknown("axis", name);
        return 0;
    }
    const float digital = index == 0
        ? digitalValue(bound(m_bindings.left) || key(Key::Left) || gamepadButton(GamepadButton::DPadLeft),
                       bound(m_bindings.right) || key(Key::Right) || gamepadButton(GamepadButton::DPadRight))
        : digitalValue(bound(m_bindings.down) || key(Key::Down) || gamepadButton(GamepadButton::DPadDown),
                       bound(m_bindings.up) || key(Key::Up) || gamepadButton(GamepadButton::DPadUp));
    const float stick = stickValue(index == 0 ? GamepadAxis::LeftX : GamepadAxis::LeftY);
    // On a tie the digital value is kept. Left held (-1) with the stick at 0.5 gives -1.
    return std::abs(stick) > std::abs(digital) ? stick : digital;
}

float Input::axis(std::string_view name) const {
    if (auto it = m_virtualAxes.find(std::string(name)); it != m_virtualAxes.end()) return it->second;
    const int index = axisIndex(name);
    if (index < 0) {
        reportUnknown("axis", name);
        return 0;
    }
    // Only keys and d-pad are smoothed, in processFrame; the stick is analog already and is
    // compared as it is.
    const float digital = m_digital[static_cast<size_t>(index)].smoothed;
    const float stick = stickValue(index == 0 ? GamepadAxis::LeftX : GamepadAxis::LeftY);
    return std::abs(stick) > std::abs(digital) ? stick : digital;
}

bool Input::button(std::string_view name) const {
    const auto v = m_virtualButtons.find(std::string(name));
    // Unlike a virtual axis, a virtual button does not replace the built-in sources but is
    // combined with them, so Jump is held while any one of them is.
    const bool virtualHeld = v != m_virtualButtons.end() && (v->second.edges & kHeld);
    if (name == kJump) return virtualHeld || bound(m_bindings.jump) || gamepadButton(GamepadButton::South);
    if (name == kBack)
        return virtualHeld || bound(m_bindings.back) || gamepadButton(GamepadButton::East) || gamepadButton(GamepadButton::Back);
    // A virtual button keeps its map entry after release, so a name that was set once is no longer
    // reported as unknown.
    if (v == m_virtualButtons.end()) reportUnknown("button", name);
    return virtualHeld;
}

bool Input::buttonDown(std::string_view name) const {
    const auto v = m_virtualButtons.find(std::string(name));
    const bool virtualDown = v != m_virtualButtons.end() && (v->second.edges & kDown);
    const auto boundDown = [this](Key k) { return k != Key::Unknown && keyDown(k); };
    if (name == kJump) return virtualDown || boundDown(m_bindings.jump) || gamepadButtonDown(GamepadButton::South);
    if (name == kBack)
        return !m_backClaimed &&
               (virtualDown || boundDown(m_bindings.back) || gamepadButtonDown(GamepadButton::East) ||
                gamepadButtonDown(GamepadButton::Back));
    if (v == m_virtualButtons.end()) reportUnknown("button", name);
    return virtualDown;
}

bool Input::buttonUp(std::string_view name) const {
    const auto v = m_virtualButtons.find(std::string(name));
    const bool virtualUp = v != m_virtualButtons.end() && (v->second.edges & kUp);
    const auto boundUp = [this](Key k) { return k != Key::Unknown && keyUp(k); };
    if (name == kJump) return virtualUp || boundUp(m_bindings.jump) || gamepadButtonUp(GamepadButton::South);
    if (name == kBack)
        return virtualUp || boundUp(m_bindings.back) || gamepadButtonUp(GamepadButton::East) ||
               gamepadButtonUp(GamepadButton::Back);
    if (v == m_virtualButtons.end()) reportUnknown("button", name);
    return virtualUp;
}

void Input::setVirtualAxis(std::string_view name, float value) {
    if (!std::isfinite(value)) {
        logWarning("Input: ignored a non-finite value for virtual axis \"{}\"", name);
        return;
    }
    m_virtualAxes[std::string(name)] = std::clamp(value, -1.0f, 1.0f);
}

// Erasing a name that was never set does nothing. Afterwards the built-in names read from keys and
// stick again.
void Input::clearVirtualAxis(std::string_view name) { m_virtualAxes.erase(std::string(name)); }

bool Input::hasVirtualAxis(std::string_view name) const { return m_virtualAxes.contains(std::string(name)); }

void Input::setVirtualButton(std::string_view name, bool held) {
    // operator[] creates the button on first use, even for a release, with no bits set. Repeating
    // the same state every frame is fine, since press() only makes an edge on a change.
    // anyKeyDown() does not count virtual presses.
    press(m_virtualButtons[std::string(name)].edges, held);
}

} // namespace engine
