#pragma once
// Moves a body across the screen from the on-screen joystick's "Horizontal"/"Vertical" axes, or
// from a one-finger drag (the first touch, while it moves), at `speed` world units per game
// second, kept inside the main camera's view (viewport x 0.04 .. 0.96, y 0.07 .. 0.93, at the
// body's depth).
//
// The body is moved through its transform: `rb` names the object that is moved (this component's
// own object while unset). A drag towards the top of the screen moves the body up.
#include "engine/core/Behaviour.h"

namespace game {

class moveGun : public engine::Behaviour {
public:
    // Scene-set.
    float speed = 100;
    engine::Ref<engine::GameObject> rb; // the moved body; empty: this object

protected:
    void update() override;

private:
    bool m_warnedCamera = false;
};

} // namespace game
