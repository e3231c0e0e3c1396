#pragma once
// The out-of-bullets rule of a hunt (on the object named "Scripts", beside the level controller):
// when play is on, the play screen would refuse the next shot (the shot counter has passed the
// allowance) and the kill target is not met, and this has held for Grace seconds of game time
// (so the last bullet's flight and the kill it makes are counted first), the level controller's
// `bulletsFailed` is raised and the game clock stops. The controller then opens the extra-bullets
// offer the first time; when the offer was already used, the failure panels open.
#include "engine/core/Behaviour.h"

namespace game {

class OutOfBullets : public engine::Behaviour {
public:
    float Grace = 5.0f; // seconds of game time, [0, 10]

protected:
    void update() override;

private:
    float m_heldFor = 0;
};

} // namespace game
