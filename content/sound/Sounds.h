#pragma once
// The game's sound effects, synthesised in code: no recorded files. Every effect is mono 16-bit
// PCM at 44100 Hz, peaking at about 0.9 of full scale, and the same seed always gives the same
// samples.
//
//   sound::registerSounds(engine.subsystem<engine::AudioSystem>().clips());
//   source.playOneShot(audio.clips().find(sound::kShot));
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"

namespace sound {

inline constexpr std::string_view kShot = "shot";               // rifle shot: crack, boom, rolling tail
inline constexpr std::string_view kHeadHit = "headHit";         // sharp wet smack
inline constexpr std::string_view kBodyHit = "bodyHit";         // dull thud
inline constexpr std::string_view kAnimalDeath = "animalDeath"; // falling groan
inline constexpr std::string_view kButtonClick = "buttonClick"; // menu button
inline constexpr std::string_view kKeyClick1 = "keyClick1";     // typewriter keys, two kinds
inline constexpr std::string_view kKeyClick2 = "keyClick2";
inline constexpr std::string_view kReload = "reload";           // magazine out, in, bolt
inline constexpr std::string_view kDinoAttack = "dinoAttack";   // roar
inline constexpr std::string_view kPlayerDeath = "playerDeath"; // falling tone and thump
inline constexpr std::string_view kAlert = "alert";             // three two-tone beeps

constexpr int kSampleRate = 44100;

// Every effect name above, in that order.
const std::vector<std::string_view>& effectNames();

// The description of one effect, ready for AudioClip::create. An unknown name logs an error and
// gives an empty description (which AudioClip::create refuses).
engine::AudioClipDesc synthesize(std::string_view name, uint32_t seed = 1);
std::shared_ptr<const engine::AudioClip> makeClip(std::string_view name, uint32_t seed = 1);

// Adds every effect to the registry; returns how many were added.
int registerSounds(engine::AudioClipRegistry& registry, uint32_t seed = 1);

} // namespace sound
