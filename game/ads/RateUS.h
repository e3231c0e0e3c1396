#pragma once
// On a button: its clicks open the store page of this game through the ad service.
#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace game {

class RateUS : public engine::Behaviour {
public:
    engine::Ref<engine::Button> RateUSButton; // the button on the same object, found when created

protected:
    void awake() override;
};

} // namespace game
