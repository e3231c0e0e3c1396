#pragma once
// The look limits of one shooting position, in whole degrees from the rig's start orientation:
// the target yaw stays within -left .. right and the target pitch within -up .. down.
#include "engine/core/Behaviour.h"

namespace game {

class PlayerLookLimit : public engine::Behaviour {
public:
    // Scene-set.
    int left = 0;
    int right = 0;
    int up = 0;
    int down = 0;
};

} // namespace game
