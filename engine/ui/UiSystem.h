#pragma once
// UiSystem: hit-testing of touches against the widget trees, delivery of presses, drags, releases
// and typing to controls, the "over UI" query, and the draw list for a widget drawer.
//
// When it runs: in the Input phase, right after the Input model has applied this frame's events.
// So clicks, slider changes and the on-screen controls' axes are seen by this frame's updates,
// and aiming can ask isTouchOverUi() for a touch in the very frame it begins. Touches are handled
// one by one in the order they began; each is hit-tested against the widgets as they stand then
// (after the handlers run for earlier touches; widgets moved during updates count from the next
// frame).
//
// Button states as drawn: the control's tint on its own object's graphics (hovered, pressed,
// disabled: see ControlColors); a pressed button and everything under it move down by the
// pressed offset; a control that is not interactable fades everything under it to its disabled
// opacity.
//
// Draw order (and so hit order, topmost last): canvases by sort order, equal orders in the order
// they were first enabled; within a canvas depth first in hierarchy order, a parent before its
// children, later siblings on top; on one object, its components in order. Inactive objects,
// disabled components and objects below a disabled canvas take no part in drawing or hits.
//
// Press semantics, per finger: the press hits the topmost raycast target under it; the nearest
// control on that object or above it takes the press if it is interactable (if it is not, the
// press is absorbed). The control keeps the finger until it is released or cancelled, wherever
// it moves. A button clicks when the release hits the same button. Each control holds one finger
// at a time; a second finger pressing it is absorbed.
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/input/Input.h"
#include "engine/ui/Layout.h"
#include "engine/ui/TouchControls.h"
#include "engine/ui/Widgets.h"

namespace engine {

// One thing to draw: an image (a rectangle of a colour, optionally a sprite, optionally partly
// filled) or a text. Strings view the widget's own data: valid until the widget changes or the
// next frame starts.
struct DrawItem {
    enum class Kind : uint8_t { Image, Text };
    Kind kind = Kind::Image;
    Rect rect{};               // window pixels, origin top-left
    Color color{};             // already tinted by the object's control
    std::string_view sprite{}; // Image: "" for a plain rectangle
    float fillAmount = 1;      // Image: 0..1
    FillMethod fillMethod = FillMethod::Horizontal;
    float slice = 0;           // Image: nine-slice corner size in window pixels (0: stretched)
    float sliceSource = 0;     // Image: the same corner in the sprite's pixels
    std::string_view text{};   // Text
    float fontSize = 0;        // Text: pixels
    TextAlign align = TextAlign::Center;
    FontFace face = FontFace::Text; // Text
    bool caret = false;        // Text: a focused text field; draw a caret after the text
    const Component* source = nullptr; // the widget that asked for it
    int canvasSortOrder = 0;
};

class UiSystem final : public Subsystem {
public:
    // Raw touch ids from here up are used by clickWidget and pressWidget.
    static constexpr int64_t kSyntheticTouchBase = int64_t{0x5EED} << 40;

    explicit UiSystem(Engine& engine);

    void onPhase(FramePhase phase, float seconds) override;

    // --- queries -----------------------------------------------------------------------------
    // The widgets to draw this frame, in draw order (rebuilt by each call).
    const std::vector<DrawItem>& drawList();
    // The topmost raycast target at a window position, or nullptr.
    GameObject* hitTest(Vec2 position);
    // True while the finger's touch (including in the frame it ends) began on a widget other than
    // a touch zone. False for touches that began on no widget and for fingers with no touch.
    bool isTouchOverUi(int fingerId) const;
    // True when a raycast target (other than a touch zone) lies under the position now.
    bool isPositionOverUi(Vec2 position);
    // The control a finger holds, or nullptr.
    Control* pressedControl(int fingerId) const;
    // The control the mouse pointer rests on (see Control::isHovered), or nullptr.
    Control* hoveredControl() const { return m_hovered.get(); }

    TextField* focusedTextField() const;
    // Moves the focus (nullptr: none), ending the edit of the field that had it.
    void setFocus(TextField* field);

    // --- driving widgets through the real input path (tests, bots) ---------------------------
    // Window position of a widget's centre; empty (with a log line) when the object is not a live
    // widget on screen.
    std::optional<Vec2> screenCentre(const GameObject& widget);
    // True when a press at the widget's centre would reach it (or one of its descendants).
    bool isReachable(const GameObject& widget);
    // Queues a press and a release at the widget's centre. The press is seen in the next frame
    // and the release one frame later, so the click lands two frames after the call. False (with
    // a log line) when the widget has no place on screen.
    bool clickWidget(const GameObject& widget);
    // Queues a press at the widget's centre; returns the raw touch id for pushTouchMove/Up, or
    // nothing (with a log line) when the widget has no place on screen.
    std::optional<int64_t> pressWidget(const GameObject& widget);

    // --- called by widgets ---------------------------------------------------------------------
    void addCanvas(Canvas& canvas);
    void removeCanvas(const Canvas& canvas);
    uint64_t nextCanvasSequence() { return ++m_canvasSequence; }
    void addControl(Control& control);
    void removeControl(const Control& control);
    Input& input() { return m_input; }

private:
    friend class TextField;
    // Drops the focus without ending the edit (the field was disabled).
    void dropFocus();
    struct Pointer {
        Ref<Control> control{};// the control that took the press, if any
        bool overUi = false;
    };
    struct HitEntry {
        GameObject* object;
        Rect rect;
        float scale;
        bool countsAsOverUi;
    };
    template <class Visit> void walk(Visit&& visit);
    void rebuildHits();
    const HitEntry* hit(Vec2 position);
    Control* controlFor(GameObject* hitObject) const;
    PointerEvent eventFor(const Touch& touch, const Control& control);
    void deliverPointers();
    void deliverTyping();
    void updateHover();

    Engine& m_engine;
    Input& m_input;
    std::vector<Ref<Canvas>> m_canvases;
    std::vector<Ref<Control>> m_controls;
    std::unordered_map<int, Pointer> m_pointers; // by finger id
    std::vector<HitEntry> m_hits;
    bool m_hitsValid = false;
    std::vector<DrawItem> m_draw;
    Ref<TextField> m_focus;
    Ref<Control> m_hovered;
    bool m_mouseSeen = false; // the mouse has moved or clicked: a pointer is there to hover
    uint64_t m_canvasSequence = 0;
    int64_t m_nextSyntheticId = kSyntheticTouchBase;
};

} // namespace engine
