#pragma once
// The plain countdown the briefing timers share: the remaining time falls by the game frame time
// and shows as "MM:SS"; at zero it shows "00:00" and the level fails, once.
#include <string>

#include "engine/ui/Widgets.h"

namespace game {

class gameHandler;

// "{0:D2}:{1:D2}": minutes and seconds, each zero-padded to two digits (02:05).
std::string countdownText(int minutes, int seconds);

struct CountdownStep {
    bool expired = false;     // the time is at or below zero
    bool justExpired = false; // ... and this is the first frame it is
};

// One frame of a countdown: lowers `remaining` by `gameSeconds` while it is above zero, splits
// it into minutes and seconds, and writes the read-out to `text` (when set). Once the time is
// out the read-out stays "00:00". `expiredBefore` carries the state between frames.
CountdownStep stepCountdown(float& remaining, int& minutes, int& seconds, engine::Label* text, float gameSeconds,
                            bool& expiredBefore);

} // namespace game
