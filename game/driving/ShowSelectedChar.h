#pragma once
// Shows the model picked last in a styled picker at the world origin, with a "Back" button to
// "main-styled". Without a styled picker earlier in the process (no templates), or with a current
// index outside them, it shows no model and says so in the log.
#include "engine/core/Behaviour.h"

namespace game {

class ShowSelectedChar : public engine::Behaviour {
public:
    static constexpr const char* kPickerScene = "main-styled";

    // The model shown, if any.
    engine::GameObject* shown() const { return m_shown.get(); }

protected:
    void awake() override;
    void onGui() override;

private:
    engine::Ref<engine::GameObject> m_shown;
};

} // namespace game
