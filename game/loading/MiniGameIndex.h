#pragma once
// Returns to the start scene, at build position 0.
#include "engine/core/Behaviour.h"

namespace game {

class MiniGameIndex : public engine::Behaviour {
public:
    // Registers "LoadScene".
    MiniGameIndex();

    // Loads the scene at build position 0 in one step (it replaces this scene at the next frame).
    void LoadScene();
};

} // namespace game
