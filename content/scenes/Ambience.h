#pragma once
// The hunting grounds' ambient sounds, synthesised like the effects of content/sound: the rain's
// hiss (a seamless loop), the desert wind (a loop) and three calls of each kind of bird, so that a
// random call differs from the last. Made once and shared.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"

namespace content {

std::shared_ptr<const engine::AudioClip> rainLoop();
std::shared_ptr<const engine::AudioClip> windLoop();
// Three songbird calls (forest), three crow calls (snow), three hawk cries (desert).
std::vector<std::shared_ptr<const engine::AudioClip>> birdCalls(int environment);

} // namespace content
