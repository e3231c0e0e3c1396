#pragma once
// The predator's bite: when an object tagged "Player" enters its trigger volume, the predator's
// animator gets "Attack", the player's animator gets "Die" and the player-death sound plays.
#include "engine/core/Behaviour.h"

namespace engine {
class Collider;
}

namespace game {

class collRex : public engine::Behaviour {
public:
    collRex() = default;
    void onTriggerEnter(engine::Collider& other) override;
};

} // namespace game
