#pragma once
// A button's toggle between a group of widgets and a slider: the first press hides `Ui` and shows
// `Slider`, the next brings `Ui` back and hides `Slider`. Missing entries are skipped with one log
// line per press.
#include <vector>

#include "engine/core/Behaviour.h"

namespace game {

class UiHIderShow : public engine::Behaviour {
public:
    // Registers "HIdeShowUI" for the button.
    UiHIderShow();

    std::vector<engine::Ref<engine::GameObject>> Ui;
    engine::Ref<engine::GameObject> Slider;
    bool IsCalle = false; // true while `Ui` is hidden

    void HIdeShowUI();
};

} // namespace game
