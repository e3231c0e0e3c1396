/*
 * Turns pointer events into input values for three on-screen controls. The joystick and the button
 * write into Input from within their press, drag and release handlers, and both route a normal
 * release through pointerLost, so letting go and losing the finger clean up the same way. The
 * touch zone writes nothing to Input: its handlers add up movement during pointer delivery, and
 * afterPointers then folds the sum into the look delta and empties it for the next frame.
 */
#include "engine/ui/TouchControls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// VirtualJoystick
// ---------------------------------------------------------------------------------------------

VirtualJoystick::VirtualJoystick(VirtualJoystickDesc desc)
    : Control(desc.interactable, ControlColors{}), m_desc(std::move(desc)) {
    // The test is negated so that NaN, which fails every comparison, also lands here. A finite 1.5
    // becomes 0.9; NaN and infinities become 0. The upper limit below 1 keeps the divisor 1 -
    // deadZone in follow() above zero.
    if (!(m_desc.deadZone >= 0 && m_desc.deadZone <= 0.9f)) {
        logWarning("VirtualJoystick: dead zone {} clamped to 0..0.9", m_desc.deadZone);
        m_desc.deadZone = std::isfinite(m_desc.deadZone) ? std::clamp(m_desc.deadZone, 0.0f, 0.9f) : 0.0f;
    }
    if (!(m_desc.knobSize >= 0.05f && m_desc.knobSize <= 1)) {
        logWarning("VirtualJoystick: knob size {} clamped to 0.05..1", m_desc.knobSize);
        m_desc.knobSize = std::isfinite(m_desc.knobSize) ? std::clamp(m_desc.knobSize, 0.05f, 1.0f) : 0.4f;
    }
    if (m_desc.horizontalAxis.empty() || m_desc.verticalAxis.empty())
        logWarning("VirtualJoystick: an axis name is empty; that axis is not written");
}

// A control rectangle without area has no usable radius, so the value is then zero instead of a
// division by zero.
void VirtualJoystick::follow(const PointerEvent& e) {
    const float radius = 0.5f * std::min(e.controlRect.size.x, e.controlRect.size.y);
    Vec2 v{0};
    if (radius > 0) {
        v = (e.position - e.controlRect.centre()) / radius;
        v.y = -v.y; // screen y grows downwards, the axis upwards
        const float length = glm::length(v);
        if (length > 1) v /= length;
        const float clampedLength = std::min(length, 1.0f);
        // Rescales the rest of the range so the output starts at 0 at the edge of the dead zone
        // and still reaches 1 at the rim. With a dead zone of 0.2 and a length of 0.6 the result
        // has length (0.6 - 0.2) / 0.8 = 0.5; dividing by clampedLength keeps the direction.
        if (clampedLength <= m_desc.deadZone)
            v = Vec2{0};
        else if (m_desc.deadZone > 0)
            v *= (clampedLength - m_desc.deadZone) / (1 - m_desc.deadZone) / clampedLength;
    }
    m_value = v;
    writeAxes();
}

void VirtualJoystick::writeAxes() {
    Input& input = engine().subsystem<Input>();
    if (!m_desc.horizontalAxis.empty()) input.setVirtualAxis(m_desc.horizontalAxis, m_value.x);
    if (!m_desc.verticalAxis.empty()) input.setVirtualAxis(m_desc.verticalAxis, m_value.y);
}

void VirtualJoystick::pointerDown(const PointerEvent& e) { follow(e); }
void VirtualJoystick::pointerDrag(const PointerEvent& e) { follow(e); }
void VirtualJoystick::pointerUp(const PointerEvent&, bool, bool) { pointerLost(); }

// Input is looked up with findSubsystem and checked, so this also works when there is no Input to
// clear.
void VirtualJoystick::pointerLost() {
    m_value = Vec2{0};
    if (auto* input = engine().findSubsystem<Input>()) {
        input->clearVirtualAxis(m_desc.horizontalAxis);
        input->clearVirtualAxis(m_desc.verticalAxis);
    }
}

// ---------------------------------------------------------------------------------------------
// VirtualButton
// ---------------------------------------------------------------------------------------------

VirtualButton::VirtualButton(VirtualButtonDesc desc)
    : Control(desc.interactable, desc.colors), m_name(std::move(desc.buttonName)) {
    if (m_name.empty()) logWarning("VirtualButton: empty button name; presses write nothing");
}

void VirtualButton::pointerDown(const PointerEvent&) {
    if (!m_name.empty()) engine().subsystem<Input>().setVirtualButton(m_name, true);
}
void VirtualButton::pointerUp(const PointerEvent&, bool, bool) { pointerLost(); }
void VirtualButton::pointerLost() {
    if (auto* input = engine().findSubsystem<Input>(); input && !m_name.empty()) input->setVirtualButton(m_name, false);
}

// ---------------------------------------------------------------------------------------------
// TouchZone
// ---------------------------------------------------------------------------------------------

TouchZone::TouchZone(TouchZoneDesc desc) : Control(desc.interactable, ControlColors{}) { setSmoothing(desc.smoothing); }

void TouchZone::setSmoothing(float s) {
    if (!std::isfinite(s)) {
        logWarning("TouchZone: ignored a non-finite smoothing; keeping {}", m_smoothing);
        return;
    }
    m_smoothing = std::clamp(s, 0.0f, 1.0f);
}

void TouchZone::pointerDrag(const PointerEvent& e) { m_frameMovement += e.delta; }
void TouchZone::pointerUp(const PointerEvent& e, bool, bool canceled) {
    // The last movement arrives with the release and still counts; that of a canceled touch is
    // dropped.
    if (!canceled) m_frameMovement += e.delta;
}

void TouchZone::afterPointers(UiSystem&) {
    // With smoothing 0.5 the fraction is 0.55: from rest, two frames of 10 pixels give 5.5 and
    // then 7.975.
    const float follow = 1 - 0.9f * m_smoothing;
    m_look += (m_frameMovement - m_look) * follow;
    // The smoothed delta shrinks by a fraction each idle frame, so a tiny remainder is cut to
    // exactly zero.
    if (glm::length(m_look) < 1e-3f) m_look = Vec2{0};
    m_frameMovement = Vec2{0};
}

// Clears both vectors so a zone enabled again does not start with old movement.
void TouchZone::onDisable() {
    Control::onDisable();
    m_look = Vec2{0};
    m_frameMovement = Vec2{0};
}

} // namespace engine
