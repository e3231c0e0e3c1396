#include "game/loading/LoadProgress.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h" // fmt::format

namespace game {

float loadFraction(float progress) {
    return std::clamp(progress / 0.9f, 0.0f, 1.0f);
}

std::string roundedPercentText(float fraction) {
    // nearbyint follows the default rounding mode: halves go to the even number.
    return fmt::format("{} %", static_cast<int>(std::nearbyint(fraction * 100)));
}

std::string flooredPercentText(float fraction) {
    // A build of n steps reports 0.9 k / n, which over 0.9 lands a few float steps below k / n;
    // a thousandth of a percent is far above that error and far below anything a player reads.
    constexpr float kFloatSlack = 1e-3f;
    return fmt::format("{}%", static_cast<int>(std::floor(fraction * 100 + kFloatSlack)));
}

} // namespace game
