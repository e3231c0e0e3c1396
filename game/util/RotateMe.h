#pragma once
// Spins its object about the object's own right axis: windmill sails, wheels, a fan.
#include "engine/core/Behaviour.h"

namespace game {

class RotateMe : public engine::Behaviour {
public:
    float Speed = 0;   // degrees per game second about the own right (x) axis; negative turns back
    bool bus1 = false; // kept for scenes that set it; nothing reads it
    bool bus2 = false; // kept for scenes that set it; nothing reads it

protected:
    void update() override;
};

} // namespace game
