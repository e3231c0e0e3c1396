/*
 * Clicks one on-screen button when back is pressed. Buttons register on awake and take an order
 * number whenever they are enabled; in the Input phase, target() picks the eligible one with the
 * highest number and UiSystem clicks it. Presses are left alone while keys are being captured or
 * the cursor is locked.
 */
#include "engine/ui/BackButton.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"

namespace engine {

void BackButton::awake() { engine().subsystem<BackNavigation>().add(*this); }

void BackButton::onEnable() { m_shownOrder = engine().subsystem<BackNavigation>().nextOrder(); }

bool BackButton::canTakeBack() {
    if (!isActiveAndEnabled()) return false;
    const Button* button = gameObject().getComponent<Button>();
    if (!button || !button->isActiveAndEnabled() || !button->interactable()) return false;
    // A panel that was set but is gone counts as closed.
    if (!(panel.handle() == Handle{}) && !(panel && panel->activeInHierarchy())) return false;
    return engine().subsystem<UiSystem>().isReachable(gameObject());
}

void BackNavigation::add(BackButton& button) {
    // Dead references are dropped on each add; until then target() skips them.
    std::erase_if(m_buttons, [](const Ref<BackButton>& b) { return !b; });
    const Ref<BackButton> ref(button);
    if (std::find(m_buttons.begin(), m_buttons.end(), ref) == m_buttons.end()) m_buttons.push_back(ref);
}

BackButton* BackNavigation::target() {
    BackButton* best = nullptr;
    for (const Ref<BackButton>& ref : m_buttons) {
        BackButton* b = ref.get();
        if (!b || !b->canTakeBack()) continue;
        // Strictly greater, so of two equal orders the one registered first wins.
        if (!best || b->shownOrder() > best->shownOrder()) best = b;
    }
    return best;
}

void BackNavigation::onPhase(FramePhase phase, float seconds) {
    if (phase != FramePhase::Input) return;
    Input& input = m_engine.subsystem<Input>();
    input.processFrame(seconds); // this frame's keys (does nothing when already applied)
    if (!input.backPressed() || input.capturingKeys() || input.cursorLocked()) return;
    BackButton* b = target();
    if (!b) return;
    // The press is claimed just when clickWidget reports success; otherwise it stays unclaimed.
    if (m_engine.subsystem<UiSystem>().clickWidget(b->gameObject())) input.claimBack();
}

} // namespace engine
