#pragma once
// Detaches its object from its parent when it starts, keeping its place in the world, so that it
// no longer follows the parent (smoke left behind by a moving object, a decal).
#include "engine/core/Behaviour.h"

namespace game {

class REMOVErOOT : public engine::Behaviour {
protected:
    void start() override;
};

} // namespace game
