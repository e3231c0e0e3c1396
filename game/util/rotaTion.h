#pragma once
// Turns its object in its own axes by RotaeAxis x Speed degrees per game second (Euler angles).
#include "engine/core/Behaviour.h"

namespace game {

class rotaTion : public engine::Behaviour {
public:
    float Speed = 20;             // multiplier of RotaeAxis
    engine::Vec3 RotaeAxis{0};    // Euler angles, degrees per game second at Speed 1
    bool IsReached = false;       // kept for scenes that set it; nothing reads it

protected:
    void update() override;
};

} // namespace game
