#include "game/loading/LoadingScreen.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "game/loading/LoadProgress.h"

namespace game {

void LoadingScreen::awake() {
    engine().clock().setTimeScale(1);
}

void LoadingScreen::update() {
    if (isLoaded) return;
    if (time > maxtime) {
        // A scene that cannot be loaded is logged by the engine; isLoaded still stops the retries.
        engine().loadScene(LoadingSceneName);
        isLoaded = true;
        return;
    }
    time += engine().clock().deltaTime();
    // The last frame before the load can pass maxtime: the fill, like the image's, stays at 1.
    // A time set to 0 or less with a maxtime of 0 would divide 0 by 0.
    const float fill = maxtime > 0 ? std::clamp(time / maxtime, 0.0f, 1.0f) : 1.0f;
    if (SliderImg) SliderImg->setFillAmount(fill);
    if (LoadingText) LoadingText->setText(roundedPercentText(fill));
}

} // namespace game
