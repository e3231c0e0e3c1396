#pragma once
// On a button: its clicks open the maker's page of other apps through the ad service.
#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace game {

class MoreGames : public engine::Behaviour {
public:
    engine::Ref<engine::Button> MoreAppsButton; // the button on the same object, found when created

protected:
    void awake() override;
};

} // namespace game
