#pragma once
// Read-outs of a scene load, shared by the loaders.
#include <string>

namespace game {

// The share of an asynchronous load that is done: its progress (0..0.9 while building, 0.9 once
// built) over 0.9, clamped to 0..1.
float loadFraction(float progress);

// `fraction` x 100 to the nearest integer, halves to the even number, then " %": "50 %".
std::string roundedPercentText(float fraction);

// `fraction` x 100 rounded down, then "%": "50%". A fraction that misses a whole percent only by
// float error (0.49999997 for a half) counts as that percent, so half a load never reads "49%".
std::string flooredPercentText(float fraction);

} // namespace game
