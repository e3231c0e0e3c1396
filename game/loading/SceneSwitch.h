#pragma once
// Switches to the scene at build position 1 a set time after its scene starts.
#include "engine/core/Behaviour.h"

namespace game {

class SceneSwitch : public engine::Behaviour {
public:
    // Registers "Switch", the key of its timer call.
    SceneSwitch();

    int time = 0; // game seconds from start to the switch; 0 or less switches in the first frame

    // Loads the scene at build position 1 in one step (it replaces this scene at the next frame).
    void Switch();

protected:
    void start() override;
};

} // namespace game
