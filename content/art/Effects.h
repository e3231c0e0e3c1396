#pragma once
// Particle effects of the hunt, as descriptions for engine::ParticleSystem:
//   rain          falling streaks from a box around its object (put it above the player, turned to
//                 face down: its forward is the way the rain falls); starts
//                 with emission off, the weather turns it on at 500 particles per second
//   blood         a burst of dark red drops that fall, for a hit
//   muzzleFlash   a short additive flash and sparks along the object's forward
//   dust          a puff of dust where a bullet strikes the ground
#include "engine/render/ParticleSystem.h"

namespace art {

engine::ParticleSystemDesc rainEffect();
engine::ParticleSystemDesc bloodEffect();
engine::ParticleSystemDesc muzzleFlashEffect();
engine::ParticleSystemDesc dustEffect();

} // namespace art
