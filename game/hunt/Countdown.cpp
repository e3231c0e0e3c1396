/*
 * Advances a countdown by one frame on state the caller owns: the remaining time, its split and
 * the expiry flag come in by reference, so nothing is kept here between calls.
 */
#include "game/hunt/Countdown.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace game {

std::string countdownText(int minutes, int seconds) { return fmt::format("{:02}:{:02}", minutes, seconds); }

CountdownStep stepCountdown(float& remaining, int& minutes, int& seconds, engine::Label* text, float gameSeconds,
                            bool& expiredBefore) {
    CountdownStep step;
    // The frame that reaches zero still returns from this branch with both flags false; expiry is
    // reported on the next call.
    if (remaining > 0) {
        // Never below zero: the frame that crosses it reads 00:00, not a negative minute.
        remaining = std::max(0.0f, remaining - gameSeconds);
        minutes = static_cast<int>(std::floor(remaining / 60));
        // For example, 125.7 s left gives 2 minutes and a remainder of 5.7, shown as 02:05.
        seconds = static_cast<int>(std::floor(std::fmod(remaining, 60.0f)));
        if (text) text->setText(countdownText(minutes, seconds));
        return step;
    }
    minutes = 0;
    seconds = 0;
    if (text) text->setText(countdownText(0, 0));
    step.expired = true;
    step.justExpired = !expiredBefore;
    expiredBefore = true;
    return step;
}

} // namespace game
