// Widgets: graphics, the control base, buttons, sliders and text fields.
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

// UTF-8 continuation bytes have the top two bits 10, so masking with 0xC0 leaves 0x80: 0xA9
// matches, while the lead byte 0xC3 and ASCII do not.
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte length of the first `count` code points of `text`.
size_t utf8Prefix(std::string_view text, int count) {
    // Each pass takes one byte and then its continuation bytes, so a cut never splits a character.
    // For "aéb" (61 C3 A9 62) and a count of 2, i goes to 1, then 2, then past A9 to 3.
    size_t i = 0;
    for (int n = 0; n < count && i < text.size(); ++n) {
        ++i;
        while (i < text.size() && isContinuation(text[i])) ++i;
    }
    // A text with fewer code points than `count` gives its whole size, so resizing to this result
    // never lengthens it.
    return i;
}

} // namespace

// Counts the bytes that start a code point: "aé" has three bytes and gives 2.
int utf8Length(std::string_view text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return !isContinuation(c); }));
}

// The path is captured while the target still exists, because the warning needs it after the
// object is gone. `op` is noted first, since the capture moves it away.
std::function<void()> callOp(Behaviour& target, std::string op) {
    target.noteWiredOp(op, false);
    return [ref = Ref<Behaviour>(target), path = target.gameObject().path(), op = std::move(op)] {
        if (Behaviour* b = ref.get()) b->call(op);
        else logWarning("UI: \"{}\" not called: its target {} is gone", op, path);
    };
}

// The flag passed to noteWiredOp marks the one-integer form. The argument is fixed at wiring time,
// so each invocation passes the same number.
std::function<void()> callOp(Behaviour& target, std::string op, int argument) {
    target.noteWiredOp(op, true);
    return [ref = Ref<Behaviour>(target), path = target.gameObject().path(), op = std::move(op), argument] {
        if (Behaviour* b = ref.get()) b->call(op, argument);
        else logWarning("UI: \"{}\"({}) not called: its target {} is gone", op, argument, path);
    };
}

// ---------------------------------------------------------------------------------------------
// Graphics
// ---------------------------------------------------------------------------------------------

Label::Label(LabelDesc desc)
    : Graphic(desc.color, desc.raycastTarget), m_text(std::move(desc.text)), m_fontSize(desc.fontSize), m_align(desc.align),
      m_face(desc.face) {
    // Repeats the initialiser's assignment through the setter so that the descriptor's size gets
    // the same lower limit.
    setFontSize(desc.fontSize);
}

void Label::setFontSize(float size) {
    // Written as a negated comparison so that NaN, for which every comparison is false, also ends
    // up as 1.
    if (!(size >= 1)) {
        logWarning("Label: font size {} raised to 1", size);
        size = 1;
    }
    m_fontSize = size;
}

Image::Image(ImageDesc desc)
    : Graphic(desc.color, desc.raycastTarget), m_sprite(std::move(desc.sprite)), m_fillMethod(desc.fillMethod),
      m_fillOutside(desc.fillOutside) {
    // These go through the setters so descriptor values are checked too. A non-finite fill amount
    // keeps the member's default of 1.
    setFillAmount(desc.fillAmount);
    setAspect(desc.aspect);
    setSlice(desc.slice);
}

void Image::setAspect(float aspect) {
    if (!std::isfinite(aspect) || aspect < 0) {
        logWarning("Image: aspect {} is not a width / height ratio; the picture stretches", aspect);
        aspect = 0;
    }
    m_aspect = aspect;
}

void Image::setFillAmount(float amount) {
    // Has to come before the clamp, which would pass NaN through. Finite values are pulled in
    // instead: 1.3 is stored as 1.
    if (!std::isfinite(amount)) {
        logWarning("Image: ignored a non-finite fill amount; keeping {}", m_fillAmount);
        return;
    }
    m_fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

Panel::Panel(ImageDesc desc) : Image(std::move(desc)) {}

// ---------------------------------------------------------------------------------------------
// Control
// ---------------------------------------------------------------------------------------------

void Control::setInteractable(bool on) {
    if (m_interactable == on) return;
    m_interactable = on;
    // The flag is already off here, so listeners reached through pointerLost see a control that is
    // not interactable.
    if (!on) release();
}

// The first matching state wins: disabled, then pressed, then hovered. A pressed control keeps the
// pressed tint even when the pointer has moved off it.
Color Control::tint() const {
    if (!m_interactable) return m_colors.disabled;
    if (isPressed()) return m_colors.pressed;
    return m_hovered ? m_colors.hovered : m_colors.normal;
}

void Control::release() {
    m_hovered = false;
    if (m_pressedBy < 0) return;
    // Cleared before pointerLost, so listeners see isPressed() as false, and a nested release()
    // returns early instead of reporting the loss twice.
    m_pressedBy = -1;
    pointerLost();
}

void Control::onEnable() { engine().subsystem<UiSystem>().addControl(*this); }

void Control::onDisable() {
    release();
    // Uses the lookup that can return null, so a control can still be disabled when there is no
    // UiSystem.
    if (auto* ui = engine().findSubsystem<UiSystem>()) ui->removeControl(*this);
}

// ---------------------------------------------------------------------------------------------
// Button
// ---------------------------------------------------------------------------------------------

Button::Button(ButtonDesc desc) : Control(desc.interactable, desc.colors) {}

void Button::pointerDown(const PointerEvent&) {
    // Set before the listeners run, so that if one of them makes the button lose its pointer,
    // releaseHold finds the hold and fires the matching onRelease.
    m_held = true;
    onPress.invoke();
}

// Shared by pointerUp and pointerLost. The flag is cleared before the event, so a listener that
// disables the button and comes back here does not fire onRelease a second time.
void Button::releaseHold() {
    if (!m_held) return;
    m_held = false;
    onRelease.invoke();
}

void Button::pointerLost() { releaseHold(); }

void Button::pointerUp(const PointerEvent&, bool overSelf, bool canceled) {
    // Listeners may deactivate or destroy this button: the release goes first, and a listener
    // that took the button away ends the click too.
    releaseHold();
    if (!overSelf || canceled || !interactable() || !isActiveAndEnabled()) return;
    // Listeners may deactivate or destroy this button; nothing here touches it afterwards.
    onClick.invoke();
}

// ---------------------------------------------------------------------------------------------
// Slider
// ---------------------------------------------------------------------------------------------

Slider::Slider(SliderDesc desc) : Control(desc.interactable, desc.colors), m_desc(std::move(desc)) {
    const float min = m_desc.minValue, max = m_desc.maxValue;
    // Start from an empty range, so a non-finite one that setRange rejects leaves 0..0 and not the
    // unchecked descriptor values.
    m_desc.minValue = m_desc.maxValue = 0;
    m_value = 0;
    setRange(min, max);
    float start = m_desc.value;
    if (!std::isfinite(start)) {
        logWarning("Slider: non-finite start value; using the minimum {}", m_desc.minValue);
        start = m_desc.minValue;
    }
    m_value = constrain(start);
    // desc().value keeps this constrained start value; later changes go to m_value only.
    m_desc.value = m_value;
    m_desc.trackThickness = std::isfinite(m_desc.trackThickness) ? std::clamp(m_desc.trackThickness, 0.05f, 1.0f) : 1.0f;
    m_desc.slice = std::isfinite(m_desc.slice) && m_desc.slice > 0 ? m_desc.slice : 0;
}

// Expects a finite value and minValue <= maxValue, which setRange maintains. Rounding can leave a
// fractional range, hence the second clamp: in 0.4..3.6, 3.6 rounds to 4 and comes back to 3, and
// 0.4 rounds to 0 and is raised to 1.
float Slider::constrain(float v) const {
    v = std::clamp(v, m_desc.minValue, m_desc.maxValue);
    if (m_desc.wholeNumbers) v = std::clamp(std::round(v), std::ceil(m_desc.minValue), std::floor(m_desc.maxValue));
    return v;
}

void Slider::assign(float value, bool notify) {
    if (!std::isfinite(value)) {
        logWarning("Slider on {}: ignored a non-finite value; keeping {}", gameObject().path(), m_value);
        return;
    }
    const float v = constrain(value);
    // Compared after constraining, so pushing past an end is no change: at 1 in 0..1, setting 1.4
    // gives 1 again and fires nothing.
    if (v == m_value) return;
    m_value = v;
    if (notify) onValueChanged.invoke(v);
}

void Slider::setValue(float value) { assign(value, true); }

void Slider::setLook(const SliderDesc& look) {
    m_desc.colors = look.colors;
    m_desc.backgroundColor = look.backgroundColor;
    m_desc.fillColor = look.fillColor;
    m_desc.handleColor = look.handleColor;
    m_desc.backgroundSprite = look.backgroundSprite;
    m_desc.fillSprite = look.fillSprite;
    m_desc.handleSprite = look.handleSprite;
    m_desc.showHandle = look.showHandle;
    m_desc.trackThickness = std::isfinite(look.trackThickness) ? std::clamp(look.trackThickness, 0.05f, 1.0f) : 1.0f;
    m_desc.slice = std::isfinite(look.slice) && look.slice > 0 ? look.slice : 0;
    // tint() reads the colours held by Control, so the copy in m_desc alone would not change what
    // is shown.
    setColors(m_desc.colors);
}
void Slider::setValueWithoutNotify(float value) { assign(value, false); }

void Slider::setRange(float min, float max) {
    if (!std::isfinite(min) || !std::isfinite(max)) {
        logWarning("Slider: ignored a non-finite range {}..{}", min, max);
        return;
    }
    if (min > max) {
        logWarning("Slider: range {}..{} is reversed; collapsed to {}", min, max, min);
        max = min;
    }
    m_desc.minValue = min;
    m_desc.maxValue = max;
    // Needs the new bounds stored first. With a value of 8, changing 0..10 to 0..5 moves it to 5
    // and fires onValueChanged(5).
    const float v = constrain(m_value);
    if (v != m_value) {
        m_value = v;
        onValueChanged.invoke(v);
    }
}

void Slider::setWholeNumbers(bool on) {
    m_desc.wholeNumbers = on;
    // Switching on moves 2.6 to 3 and notifies. Switching off leaves the value alone, since the
    // rounded value already lies in the range.
    const float v = constrain(m_value);
    if (v != m_value) {
        m_value = v;
        onValueChanged.invoke(v);
    }
}

float Slider::normalizedValue() const {
    const float range = m_desc.maxValue - m_desc.minValue;
    // An empty range would divide by zero. In 10..20 a value of 15 gives 0.5.
    return range > 0 ? (m_value - m_desc.minValue) / range : 0.0f;
}

void Slider::setNormalizedValue(float t) {
    if (!std::isfinite(t)) {
        logWarning("Slider: ignored a non-finite normalised value");
        return;
    }
    t = std::clamp(t, 0.0f, 1.0f);
    // In 10..20, t = 0.25 gives 12.5, which setValue rounds to 13 for whole numbers. Listeners are
    // notified as for any setValue.
    setValue(m_desc.minValue + (m_desc.maxValue - m_desc.minValue) * t);
}

// Turns the pointer's place along the slider's axis into 0..1. With the rectangle starting at x =
// 100 and 200 wide, a pointer at 150 gives 0.25 for LeftToRight and 0.75 for RightToLeft. A drag
// beyond the rectangle falls outside 0..1 and is clamped by setNormalizedValue.
void Slider::setFromPointer(const PointerEvent& e) {
    const Rect& r = e.controlRect;
    const bool horizontal = m_desc.direction == SliderDirection::LeftToRight || m_desc.direction == SliderDirection::RightToLeft;
    const float length = horizontal ? r.size.x : r.size.y;
    // A rectangle without length has no position to read, and the division below needs a positive
    // one.
    if (length <= 0) return;
    const float along = horizontal ? (e.position.x - r.min.x) / length : (e.position.y - r.min.y) / length;
    float t = 0;
    switch (m_desc.direction) {
    case SliderDirection::LeftToRight: t = along; break;
    case SliderDirection::RightToLeft: t = 1 - along; break;
    case SliderDirection::TopToBottom: t = along; break;
    case SliderDirection::BottomToTop: t = 1 - along; break; // y grows downwards
    }
    setNormalizedValue(t);
}

void Slider::pointerDown(const PointerEvent& e) { setFromPointer(e); }
void Slider::pointerDrag(const PointerEvent& e) { setFromPointer(e); }

// ---------------------------------------------------------------------------------------------
// TextField
// ---------------------------------------------------------------------------------------------

TextField::TextField(TextFieldDesc desc) : Control(desc.interactable, desc.colors), m_desc(std::move(desc)) {
    if (m_desc.characterLimit < 0) {
        logWarning("TextField: character limit {} counts as no limit", m_desc.characterLimit);
        m_desc.characterLimit = 0;
    }
    // The negated test also catches NaN.
    if (!(m_desc.fontSize >= 1)) {
        logWarning("TextField: font size {} raised to 1", m_desc.fontSize);
        m_desc.fontSize = 1;
    }
    // Runs after the limit is corrected, because assign cuts by it. From here m_text is the only
    // copy of the text, and desc().text stays empty.
    assign(std::move(m_desc.text), false);
    m_desc.text.clear();
}

// Every text change passes through here. The cut comes before the comparison, so typing into a
// full field produces the same text, returns false and fires nothing. With a limit of 3, "añb!"
// keeps 4 of its 5 bytes.
bool TextField::assign(std::string text, bool notify) {
    if (m_desc.characterLimit > 0) text.resize(utf8Prefix(text, m_desc.characterLimit));
    if (text == m_text) return false;
    m_text = std::move(text);
    if (notify) onValueChanged.invoke(m_text);
    return true;
}

void TextField::setText(std::string text) { assign(std::move(text), true); }
void TextField::setTextWithoutNotify(std::string text) { assign(std::move(text), false); }

void TextField::setCharacterLimit(int limit) {
    m_desc.characterLimit = std::max(limit, 0);
    // Passes a copy of the current text back through assign, which cuts it to the new limit and
    // notifies only if something was removed.
    assign(m_text, true);
}

// The field keeps no focus flag of its own; the UiSystem holds the one focused field, so two
// fields cannot both report the focus.
bool TextField::isFocused() const {
    const auto* ui = gameObject().engine().findSubsystem<UiSystem>();
    return ui && ui->focusedTextField() == this;
}

void TextField::focus() {
    if (!isActiveAndEnabled() || !interactable()) {
        logWarning("TextField on {}: cannot take the focus while {}", gameObject().path(),
                   interactable() ? "inactive or disabled" : "not interactable");
        return;
    }
    engine().subsystem<UiSystem>().setFocus(this);
}

void TextField::endEdit() {
    if (isFocused()) engine().subsystem<UiSystem>().setFocus(nullptr);
}

void TextField::pointerDown(const PointerEvent&) {
    // A press on a field that already has the focus leaves the running edit alone.
    if (!isFocused()) focus();
}

void TextField::onDisable() {
    Control::onDisable();
    // Checked against this field so that disabling it does not take the focus from another.
    // dropFocus is used rather than endEdit because losing the focus this way must not fire
    // onEndEdit.
    if (auto* ui = engine().findSubsystem<UiSystem>(); ui && ui->focusedTextField() == this) ui->dropFocus();
}

void TextField::applyEdits(const std::vector<TextEdit>& edits) {
    for (const TextEdit& edit : edits) {
        switch (edit.kind) {
        case TextEdit::Kind::Text: {
            // Appends the whole piece and lets assign cut what exceeds the limit. Each edit
            // notifies separately, so listeners see every intermediate text.
            std::string next = m_text + edit.text;
            assign(std::move(next), true);
            break;
        }
        case TextEdit::Kind::Backspace: {
            if (m_text.empty()) break;
            // Steps back from the last byte to the start of its code point: for "aé" (3 bytes) cut
            // goes from 2 to 1, leaving "a".
            size_t cut = m_text.size() - 1;
            while (cut > 0 && isContinuation(m_text[cut])) --cut;
            assign(m_text.substr(0, cut), true);
            break;
        }
        case TextEdit::Kind::Enter:
        case TextEdit::Kind::Escape:
            endEdit();
            return; // the rest of this frame's typing belongs to no field
        }
        // A listener may have moved the focus or disabled this field.
        if (!isFocused()) return;
    }
}

} // namespace engine
