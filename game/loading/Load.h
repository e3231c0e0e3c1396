#pragma once
// Starts loading the menu scene through the reachable loading manager as soon as its scene starts.
#include "engine/core/Behaviour.h"

namespace game {

class Load : public engine::Behaviour {
protected:
    void start() override;
};

} // namespace game
