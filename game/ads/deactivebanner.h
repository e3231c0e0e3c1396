#pragma once
// Hides the banner when it is created and every time its object is enabled (on the hunt's play
// screen, so no banner covers the hunt).
#include "engine/core/Behaviour.h"

namespace game {

class deactivebanner : public engine::Behaviour {
protected:
    void awake() override;
    void onEnable() override;
};

} // namespace game
