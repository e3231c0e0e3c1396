#pragma once
// Particle effects of the hunt, as descriptions for engine::ParticleSystem:
//   rain          falling streaks from a box around its object (put it above the player, turned to
//                 face down: its forward is the way the rain falls); starts
//                 with emission off, the weather turns it on at 500 particles per second
//   blood         a burst of dark red drops that fall, for a hit (fewer at low quality), with
//                 streaking droplets beside it; the wound and pool meshes leave the marks
//   muzzleFlash   a short additive flash and sparks along the object's forward
//   dust          a puff of dust where a bullet strikes the ground
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"

namespace art {

engine::ParticleSystemDesc rainEffect();
// `quality` 0 low, 1 medium, 2 high: the lower, the fewer particles.
engine::ParticleSystemDesc bloodEffect(int quality = 1);
engine::ParticleSystemDesc bloodDropletsEffect(int quality = 1);
// A wound on the hide and a pool on the ground: irregular dark-red blots about 1 m across in their
// XZ plane (scale them to size), thin in Y, shared by every hit.
engine::MeshPtr bloodStainMesh();
engine::MeshPtr bloodPoolMesh();
const engine::MaterialPtr& bloodMaterial();
engine::ParticleSystemDesc muzzleFlashEffect();
engine::ParticleSystemDesc dustEffect();

} // namespace art
