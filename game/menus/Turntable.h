#pragma once
// Turns its object slowly about the vertical axis on the real clock, so it keeps turning while the
// game clock stands still (the rifle on the weapon shop's stage).
#include "engine/core/Behaviour.h"

namespace game {

class Turntable : public engine::Behaviour {
public:
    float degreesPerSecond = 25; // scene-set

protected:
    void update() override;
};

} // namespace game
