#pragma once
// Widgets: labels, images, panels, buttons, sliders and text fields, as components on objects
// under a canvas (layout: engine/ui/Layout.h; hit-testing and drawing: engine/ui/UiSystem.h).
//
// Graphics (Label, Image, Panel) are what is drawn; an enabled graphic with raycastTarget set
// catches presses, so nothing under it receives them. Controls (Button, Slider, TextField and the
// touch controls) react to presses; a control always catches presses on its own rectangle, also
// when it is not interactable. A press that lands on a graphic goes to the nearest control on the
// same object or above it in the hierarchy (a label on a button clicks the button).
//
// Sizes are in reference units (see Layout.h); colours are linear 0..1 with alpha.
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/Event.h"
#include "engine/ui/Layout.h"

namespace engine {

class UiSystem;
struct TextEdit;

enum class TextAlign : uint8_t { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// The typeface a text is set in: the text face for reading (body, read-outs in sentences), the
// display face for titles, captions and numbers. The drawer maps each to a font file.
enum class FontFace : uint8_t { Text, Display };

// --- graphics --------------------------------------------------------------------------------

class Graphic : public Component {
public:
    bool raycastTarget() const { return m_raycastTarget; }
    void setRaycastTarget(bool on) { m_raycastTarget = on; }
    Color color() const { return m_color; }
    void setColor(Color c) { m_color = c; }

protected:
    Graphic(Color color, bool raycastTarget) : m_color(color), m_raycastTarget(raycastTarget) {}

private:
    Color m_color;
    bool m_raycastTarget;
};

struct LabelDesc {
    std::string text{};
    float fontSize = 24; // reference units; at least 1
    Color color{1, 1, 1, 1};
    TextAlign align = TextAlign::Center;
    bool raycastTarget = false;
    FontFace face = FontFace::Text;
};

class Label final : public Graphic {
public:
    explicit Label(LabelDesc desc = {});
    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }
    float fontSize() const { return m_fontSize; }
    void setFontSize(float size); // clamped to at least 1, logged when below
    TextAlign align() const { return m_align; }
    void setAlign(TextAlign align) { m_align = align; }
    FontFace face() const { return m_face; }
    void setFace(FontFace face) { m_face = face; }

private:
    std::string m_text;
    float m_fontSize;
    TextAlign m_align;
    FontFace m_face;
};

// How a partly filled image is cut: Horizontal fills from the left edge, Vertical from the bottom
// edge, Radial clockwise from the top (12 o'clock) around the centre.
enum class FillMethod : uint8_t { Horizontal, Vertical, Radial };

struct ImageDesc {
    Color color{1, 1, 1, 1};
    std::string sprite{}; // sprite name for the drawer; "" draws a plain rectangle of the colour
    float fillAmount = 1; // 0..1, clamped
    FillMethod fillMethod = FillMethod::Horizontal;
    bool raycastTarget = true;
    // Width / height of the picture; above 0 the sprite keeps that shape, as large as fits and
    // centred in the rectangle, instead of stretching to it. 0 stretches.
    float aspect = 0;
    // With an aspect: the parts of the rectangle the picture leaves uncovered are filled with the
    // colour (bars around a scope, letterboxing).
    bool fillOutside = false;
    // Above 0: the sprite is drawn as nine slices, its corners and edges this many reference
    // units wide kept at their shape and only the middle stretched (rounded panels of any size).
    // The sprite's own corner is `slice` pixels of the picture.
    float slice = 0;
};

class Image : public Graphic {
public:
    explicit Image(ImageDesc desc = {});
    const std::string& sprite() const { return m_sprite; }
    void setSprite(std::string name) { m_sprite = std::move(name); }
    float fillAmount() const { return m_fillAmount; }
    // Clamped to 0..1; a non-finite value is logged and ignored.
    void setFillAmount(float amount);
    FillMethod fillMethod() const { return m_fillMethod; }
    void setFillMethod(FillMethod method) { m_fillMethod = method; }
    float aspect() const { return m_aspect; }
    // Non-finite or negative values are logged and count as 0 (stretch).
    void setAspect(float aspect);
    bool fillOutside() const { return m_fillOutside; }
    void setFillOutside(bool on) { m_fillOutside = on; }
    float slice() const { return m_slice; }
    void setSlice(float units) { m_slice = std::isfinite(units) && units > 0 ? units : 0; }

private:
    std::string m_sprite;
    float m_fillAmount = 1;
    FillMethod m_fillMethod;
    float m_aspect = 0;
    bool m_fillOutside = false;
    float m_slice = 0;
};

// A background image for a group of widgets. As a raycast target (the default) it keeps presses
// from reaching whatever lies under it.
class Panel final : public Image {
public:
    explicit Panel(ImageDesc desc = {.color = {1, 1, 1, 0.4f}});
};

// --- controls --------------------------------------------------------------------------------

// One pointer (a touch, or the mouse acting as one) as a control sees it.
struct PointerEvent {
    int fingerId = 0;
    Vec2 position{0};     // window pixels
    Vec2 delta{0};        // since the previous frame
    Rect controlRect{};   // the control's own rectangle this frame, window pixels
    float scale = 1;      // canvas pixels per reference unit
};

// Tints that controls apply to the graphics on their own object: hovered by the mouse 8%
// lighter, pressed 10% darker, not interactable at 40% opacity (the opacity also fades the
// widgets under the control, its caption and icon).
struct ControlColors {
    Color normal{1, 1, 1, 1};
    Color hovered{1.08f, 1.08f, 1.08f, 1};
    Color pressed{0.9f, 0.9f, 0.9f, 1};
    Color disabled{1, 1, 1, 0.4f};
    float pressedOffset = 2; // reference units a pressed button and its contents move down
};

class Control : public Component {
public:
    bool interactable() const { return m_interactable; }
    void setInteractable(bool on);
    // A pointer went down on this control and has not been released yet.
    bool isPressed() const { return m_pressedBy >= 0; }
    int pressingFinger() const { return m_pressedBy; } // -1 when not pressed
    // The mouse pointer rests on this control (topmost under it), with no press held elsewhere.
    // Never true for touches or while the cursor is locked.
    bool isHovered() const { return m_hovered; }
    const ControlColors& colors() const { return m_colors; }
    void setColors(const ControlColors& colors) { m_colors = colors; }
    // The colour the drawer multiplies into the graphics of this object.
    Color tint() const;

protected:
    Control(bool interactable, ControlColors colors) : m_interactable(interactable), m_colors(colors) {}

    // Called by the UiSystem, in the Input phase, only while the control is live and interactable
    // (pointerDown) or holds the pointer (the others).
    virtual void pointerDown(const PointerEvent&) {}
    virtual void pointerDrag(const PointerEvent&) {} // the pointer moved this frame
    // `overSelf`: the release landed on this control; `canceled`: the platform cancelled the touch.
    virtual void pointerUp(const PointerEvent&, bool /*overSelf*/, bool /*canceled*/) {}
    // The control lost its pointer without a release (disabled, deactivated, made non-interactable).
    virtual void pointerLost() {}
    // Once per frame after pointers were delivered, while the control is live.
    virtual void afterPointers(UiSystem&) {}
    // Whether a touch that starts here counts as "over UI" (touch zones feed the look: they do not).
    virtual bool countsAsOverUi() const { return true; }

    void onEnable() override;
    void onDisable() override;

private:
    friend class UiSystem;
    void release();
    int m_pressedBy = -1;
    bool m_hovered = false;
    bool m_interactable;
    ControlColors m_colors;
};

struct ButtonDesc {
    bool interactable = true;
    ControlColors colors{};
};

// Clicks when a press and its release both land on this button while it is interactable.
// Held controls (a brake pedal, a view button kept down) use the press and release events:
// onPress fires when a pointer takes hold of the interactable button; onRelease fires once for
// each onPress, when that pointer lets go wherever it is (before onClick when it clicks), is
// cancelled, or the button loses it (disabled, deactivated, made non-interactable).
class Button final : public Control {
public:
    explicit Button(ButtonDesc desc = {});
    Event<> onClick{"Button.onClick"};
    Event<> onPress{"Button.onPress"};
    Event<> onRelease{"Button.onRelease"};

protected:
    void pointerDown(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e, bool overSelf, bool canceled) override;
    void pointerLost() override;

private:
    void releaseHold();
    bool m_held = false;
};

enum class SliderDirection : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

struct SliderDesc {
    float minValue = 0;
    float maxValue = 1;  // at least minValue
    float value = 0;     // clamped to the range
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    bool interactable = true;
    ControlColors colors{};
    Color backgroundColor{0.3f, 0.3f, 0.3f, 1};
    Color fillColor{1, 1, 1, 1};
    Color handleColor{1, 1, 1, 1};
    std::string backgroundSprite{}, fillSprite{}, handleSprite{};
    bool showHandle = true; // a square handle, as wide as the slider is thick
    // The track (background and fill) is drawn this share of the slider's thickness, centred,
    // so a thin track can carry a larger handle; presses land anywhere on the slider. 0.05..1.
    float trackThickness = 1;
    // Above 0: the track's and fill's sprites are drawn as nine slices with corners this many
    // reference units (and sprite pixels), as ImageDesc::slice.
    float slice = 0;
};

// A value in min..max. A press on the slider sets the value from where it lands; dragging moves
// it. The rectangle drawn: the slider's own rectangle as background, the part up to the value as
// fill, and a handle centred on the value.
class Slider final : public Control {
public:
    explicit Slider(SliderDesc desc = {});

    float value() const { return m_value; }
    // Clamped to the range (and rounded for whole numbers); onValueChanged fires when it changes.
    void setValue(float value);
    void setValueWithoutNotify(float value);
    float minValue() const { return m_desc.minValue; }
    float maxValue() const { return m_desc.maxValue; }
    // A reversed range is logged and collapsed to `min`. The value is clamped to the new range.
    void setRange(float min, float max);
    bool wholeNumbers() const { return m_desc.wholeNumbers; }
    void setWholeNumbers(bool on);
    // 0..1 position of the value in the range (0 when the range is empty).
    float normalizedValue() const;
    void setNormalizedValue(float t);
    const SliderDesc& desc() const { return m_desc; }
    // Takes the look of `look` (colours, sprites, handle, track thickness, slices); the range,
    // value, direction and interactivity stay.
    void setLook(const SliderDesc& look);

    Event<float> onValueChanged{"Slider.onValueChanged"};

protected:
    void pointerDown(const PointerEvent& e) override;
    void pointerDrag(const PointerEvent& e) override;

private:
    float constrain(float v) const;
    void setFromPointer(const PointerEvent& e);
    void assign(float value, bool notify);
    SliderDesc m_desc;
    float m_value = 0;
};

struct TextFieldDesc {
    std::string text{};
    std::string placeholder = "Enter text...";
    int characterLimit = 0; // characters (code points); 0 for no limit
    float fontSize = 24;    // reference units
    TextAlign align = TextAlign::Left;
    Color textColor{0.1f, 0.1f, 0.1f, 1};
    Color placeholderColor{0.1f, 0.1f, 0.1f, 0.5f};
    bool interactable = true;
    ControlColors colors{};
};

// A one-line text entry. A press on it gives it the focus; while focused it takes the text typed
// in each frame (Input::textEdits) in order: text is appended up to the character limit,
// backspace deletes the last character, enter or escape end the edit. A press anywhere else also
// ends the edit. Ending the edit fires onEndEdit with the text; losing the focus because the field
// was disabled or deactivated fires nothing.
class TextField final : public Control {
public:
    explicit TextField(TextFieldDesc desc = {});

    const std::string& text() const { return m_text; }
    // Cut to the character limit; onValueChanged fires when the text changes.
    void setText(std::string text);
    void setTextWithoutNotify(std::string text);
    const std::string& placeholder() const { return m_desc.placeholder; }
    int characterLimit() const { return m_desc.characterLimit; }
    // Negative limits count as 0; the text is cut to a new, smaller limit.
    void setCharacterLimit(int limit);
    const TextFieldDesc& desc() const { return m_desc; }

    bool isFocused() const;
    void focus();   // logged and ignored while the field is not live or not interactable
    void endEdit(); // fires onEndEdit when focused

    Event<const std::string&> onValueChanged{"TextField.onValueChanged"};
    Event<const std::string&> onEndEdit{"TextField.onEndEdit"};

protected:
    void pointerDown(const PointerEvent& e) override;
    void onDisable() override;

private:
    friend class UiSystem;
    // Applies this frame's typing; returns false when the edit ended.
    void applyEdits(const std::vector<TextEdit>& edits);
    bool assign(std::string text, bool notify);
    TextFieldDesc m_desc;
    std::string m_text;
};

// Scene wiring: a listener that runs the registered operation `op` of `target` (with `argument`
// for the one-integer form). The name is checked here: an operation `target` lacks in that form is
// reported by the scene's reference check (so register operations before wiring them). It holds a
// weak reference: once the target is destroyed the listener logs the operation and does nothing.
//   playButton.onClick.add(callOp(menu, "showLevelSelectionPanel"));
std::function<void()> callOp(Behaviour& target, std::string op);
std::function<void()> callOp(Behaviour& target, std::string op, int argument);

// Number of UTF-8 code points in `text` (stray continuation bytes count as none).
int utf8Length(std::string_view text);

} // namespace engine
