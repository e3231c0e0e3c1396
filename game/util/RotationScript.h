#pragma once
// Turns its object by 2 degrees about its own forward (z) axis every frame. The step is per
// frame, not per second: the spin's speed follows the frame rate, and a paused game keeps turning.
#include "engine/core/Behaviour.h"

namespace game {

class RotationScript : public engine::Behaviour {
public:
    static constexpr float kDegreesPerFrame = 2;

protected:
    void update() override;
};

} // namespace game
