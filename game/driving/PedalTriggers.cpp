/*
 * Feeds the triggers into the vertical axis and turns the top face button into view calls on the
 * car. Two flags remember what is currently held, so that each is released once, on letting go or
 * on disabling.
 */
#include "game/driving/PedalTriggers.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "game/driving/car.h"

namespace game {

void PedalTriggers::checkReferences(engine::ReferenceCheck& check) const { check.require(*this, "vehicle", vehicle); }

void PedalTriggers::update() {
    engine::Input& input = engine().subsystem<engine::Input>();
    const float throttle = input.gamepadAxis(engine::GamepadAxis::RightTrigger);
    const float back = input.gamepadAxis(engine::GamepadAxis::LeftTrigger);
    if (throttle > deadZone || back > deadZone) {
        // Both pedals at once cancel out: 0.8 throttle and 0.3 back give 0.5.
        input.setVirtualAxis(engine::Input::kVertical, throttle - back);
        m_writing = true;
    } else if (m_writing) {
        input.clearVirtualAxis(engine::Input::kVertical);
        m_writing = false;
    }
    const bool view = input.gamepadButton(engine::GamepadButton::North);
    // Acts on changes only, so a held button calls CameDown once.
    if (view != m_viewHeld) {
        m_viewHeld = view;
        if (car* v = vehicle.get()) view ? v->CameDown() : v->CameUp();
    }
}

void PedalTriggers::onDisable() {
    if (m_writing) engine().subsystem<engine::Input>().clearVirtualAxis(engine::Input::kVertical);
    m_writing = false;
    if (m_viewHeld)
        if (car* v = vehicle.get()) v->CameUp();
    m_viewHeld = false;
}

} // namespace game
