#pragma once
// The game's sound effects, synthesised at start-up (no recorded files): "shot", "head-hit",
// "body-hit", "death", "click", "key-click", "key-click-2", "reload", "dino-attack",
// "player-death", "alert". The same name always gives the same clip.
#include <memory>
#include <string_view>

#include "engine/audio/Audio.h"

namespace content {

// nullptr (and a log line) for an unknown name.
std::shared_ptr<const engine::AudioClip> soundEffect(std::string_view name);

} // namespace content
