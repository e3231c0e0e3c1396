#pragma once
// Gives the button on its object the click sound: while the component is enabled, a click plays
// the sound manager's button-press sound once.
#include "engine/core/Behaviour.h"
#include "engine/ui/Event.h"
#include "engine/ui/Widgets.h"

namespace game {

class PlayButtonPressSound : public engine::Behaviour {
protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::Ref<engine::Button> m_button;
    engine::ListenerId m_listener{};
};

} // namespace game
