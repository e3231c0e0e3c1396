/*
 * A single registered call flips IsCalle and sets both sides from it, giving the slider the
 * opposite state to the widgets.
 */
#include "game/util/UiHIderShow.h"

#include "engine/core/Log.h"

namespace game {

UiHIderShow::UiHIderShow() {
    registerOp("HIdeShowUI", [this] { HIdeShowUI(); });
}

void UiHIderShow::HIdeShowUI() {
    // The old flag is the widgets' new state: from false, Ui goes off, Slider goes on and IsCalle
    // becomes true.
    const bool showUi = IsCalle;
    IsCalle = !IsCalle;
    int missing = 0;
    for (const auto& widget : Ui) {
        if (engine::GameObject* o = widget.get()) o->setActive(showUi);
        else ++missing;
    }
    if (engine::GameObject* slider = Slider.get()) slider->setActive(!showUi);
    else ++missing;
    if (missing > 0) engine::logWarning("UiHIderShow on '{}': {} missing references skipped", gameObject().path(), missing);
}

} // namespace game
