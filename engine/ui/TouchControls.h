#pragma once
// On-screen touch controls: a joystick that writes two virtual axes, a button that holds a
// virtual button, and a touch zone that turns drags into a look delta. They are controls (see
// Widgets.h): laid out with a UiRect under a canvas, pressed through the UiSystem, and they write
// into the Input model at once, so this frame's updates read them.
#include <string>

#include "engine/ui/Widgets.h"

namespace engine {

struct VirtualJoystickDesc {
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    float deadZone = 0;          // 0..0.9 of the radius: a knob nearer the centre reads 0
    Color baseColor{1, 1, 1, 0.5f};
    Color knobColor{1, 1, 1, 0.8f};
    std::string baseSprite{}, knobSprite{};
    float knobSize = 0.4f;       // knob diameter as a fraction of the joystick's smaller side
    bool interactable = true;
};

// A press on the joystick takes hold of it; the knob follows the finger within a circle whose
// radius is half the joystick's smaller side. The value is the knob's offset over the radius,
// x right and y up, length at most 1. While held it is written to the two virtual axes; on release
// (or when the joystick stops being live) the axes are cleared, so keys and controllers apply again.
class VirtualJoystick final : public Control {
public:
    explicit VirtualJoystick(VirtualJoystickDesc desc = {});
    Vec2 value() const { return m_value; }
    const VirtualJoystickDesc& desc() const { return m_desc; }

protected:
    void pointerDown(const PointerEvent& e) override;
    void pointerDrag(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e, bool overSelf, bool canceled) override;
    void pointerLost() override;

private:
    void follow(const PointerEvent& e);
    void writeAxes();
    VirtualJoystickDesc m_desc;
    Vec2 m_value{0};
};

struct VirtualButtonDesc {
    std::string buttonName = "Jump";
    bool interactable = true;
    ControlColors colors{};
};

// Holds the virtual button from press to release (wherever the release lands).
class VirtualButton final : public Control {
public:
    explicit VirtualButton(VirtualButtonDesc desc = {});
    const std::string& buttonName() const { return m_name; }

protected:
    void pointerDown(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e, bool overSelf, bool canceled) override;
    void pointerLost() override;

private:
    std::string m_name;
};

struct TouchZoneDesc {
    float smoothing = 0; // 0..1 (clamped); see TouchZone
    bool interactable = true;
};

// A press inside the zone takes hold of it; each frame the finger's movement becomes the look
// delta (window pixels this frame). With smoothing s the delta moves from its previous value
// towards this frame's movement by the fraction 1 - 0.9 s: 0 passes the movement straight
// through, 1 is the smoothest (and still follows). Touches that start on a zone are not "over UI".
class TouchZone final : public Control {
public:
    explicit TouchZone(TouchZoneDesc desc = {});
    Vec2 lookDelta() const { return m_look; }
    float smoothing() const { return m_smoothing; }
    void setSmoothing(float s); // clamped to 0..1; a non-finite value is logged and ignored

protected:
    void pointerDrag(const PointerEvent& e) override;
    void pointerUp(const PointerEvent& e, bool overSelf, bool canceled) override;
    void afterPointers(UiSystem& ui) override;
    bool countsAsOverUi() const override { return false; }
    void onDisable() override;

private:
    Vec2 m_look{0};
    Vec2 m_frameMovement{0}; // movement of the held finger delivered this frame
    float m_smoothing = 0;
};

} // namespace engine
