#pragma once
// Switches its own object off offtime game seconds after each time it is enabled: a warning or a
// hint that shows for a moment. Switching it off sooner cancels the wait; the next enabling starts
// a new one. The wait holds while the game clock is paused.
#include "engine/core/Behaviour.h"

namespace game {

class ffSelf : public engine::Behaviour {
public:
    ffSelf();

    float offtime = 1; // game seconds

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::Routine SwitchOff();
};

} // namespace game
