#pragma once
// Moves its object along its own forward axis: birds crossing the sky, drifting clouds.
#include "engine/core/Behaviour.h"

namespace game {

class move : public engine::Behaviour {
public:
    float speed = 5; // metres per game second

protected:
    void update() override;
};

} // namespace game
