#pragma once
// A level group's bullet allowance, as a number the scene sets on the group. It does nothing by
// itself; the level controller's own table decides the allowance.
#include "engine/core/Object.h"

namespace game {

class LevelBulletsCounter : public engine::Component {
public:
    int Bullets = 0;
};

} // namespace game
