#pragma once
// The game's sound effects by name (the names of content/sound: "shot", "headHit", "bodyHit",
// "animalDeath", "buttonClick", "keyClick1", "keyClick2", "reload", "dinoAttack", "playerDeath",
// "alert"), made once and shared by every scene.
#include <memory>
#include <string_view>

#include "engine/audio/Audio.h"

namespace content {

// nullptr (and a log line) for an unknown name.
std::shared_ptr<const engine::AudioClip> soundEffect(std::string_view name);

} // namespace content
