#pragma once
// Switches its own object off destroyTimer game seconds after it starts (once in its life).
// The wait holds while the game clock is paused.
#include "engine/core/Behaviour.h"

namespace game {

class offSelf : public engine::Behaviour {
public:
    offSelf();

    float destroyTimer = 0; // game seconds

protected:
    void start() override;

private:
    engine::Routine SwitchOff();
};

} // namespace game
