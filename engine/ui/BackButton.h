#pragma once
// The way back out of a panel for the keyboard and the controller: the back key (Input's "Back":
// the back key binding, Escape by default, and the controller's B or Back button) presses the
// button a BackButton sits on, through the real input path (a tap at its centre, as the focus
// ring presses), while that button can be pressed: live, interactable and not covered.
//
//   GameObject& close = button(...);           // the panel's own CLOSE or BACK
//   close.addComponent<engine::BackButton>();  // Escape and B press it while it shows
//
// One level at a time: of the back buttons that could be pressed, the one shown last goes first,
// so a dialog opened over a panel closes before the panel does. A back press that a back button
// takes is claimed (Input::claimBack): behaviours reading Input::backPressed() in that frame do not
// see it, so a screen's own back rule (the main menu's prompt, the hunt's pause) acts only where
// no panel is open to go back from. Nothing is taken while Input::capturingKeys() (a key being
// rebound) or while the cursor is locked (the hunt takes aim).
//
// The choice is made in the Input phase, before any update, and the tap lands on the next frame.
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

namespace engine {

class BackButton : public Behaviour {
public:
    // The panel the button leads out of. When set, the button counts only while that panel is
    // open (active in the hierarchy): a header button that stands for the panel below it.
    Ref<GameObject> panel;

    // Increases each time the button is shown; the highest of the candidates is pressed.
    uint64_t shownOrder() const { return m_shownOrder; }
    // It could take a back press now (live, interactable, its panel open, not covered).
    bool canTakeBack();

protected:
    void awake() override;
    void onEnable() override;

private:
    uint64_t m_shownOrder = 0;
};

// The frame's part of it; created by the first back button. Not used directly.
class BackNavigation final : public Subsystem {
public:
    explicit BackNavigation(Engine& engine) : m_engine(engine) {}
    void add(BackButton& button);
    uint64_t nextOrder() { return ++m_order; }
    // The back button the back key would press now, or nullptr.
    BackButton* target();

    void onPhase(FramePhase phase, float seconds) override;

private:
    Engine& m_engine;
    std::vector<Ref<BackButton>> m_buttons;
    uint64_t m_order = 0;
};

} // namespace engine
