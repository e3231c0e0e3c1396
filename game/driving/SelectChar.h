#pragma once
// The plain character picker: a carousel of models with "Previous" and "Next" (see CharCarousel).
// Its current model starts at 0 in every new scene.
#include "game/driving/CharCarousel.h"

namespace game {

class SelectChar : public CharCarousel {
public:
    int currentChar = 0;

protected:
    void awake() override { spawnModels(); }
    void onGui() override { drawCarousel(currentChar, false); }
};

} // namespace game
