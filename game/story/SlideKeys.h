#pragma once
// Lets the keys step a slide show while it is on screen: every frame its object is active it hands
// the keys to the show's SlideManager::ListenForInput.
#include "engine/core/Behaviour.h"

namespace game {

class SlideManager;

class SlideKeys : public engine::Behaviour {
public:
    // Scene-set.
    engine::Ref<SlideManager> show;

protected:
    void update() override;
};

} // namespace game
