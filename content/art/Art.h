#pragma once
// The game's art, all made in code (no downloaded assets):
//   Materials.h  the shared materials (colour lives in the vertices)
//   Sprites.h    crosshairs, the scope overlay, the bullet icon, round shapes
//   Ground.h     the three grounds (forest, snow, desert): heights and the painted mesh
//   Plants.h     trees, bushes, grass, cacti and rocks, scattered as instances
//   Animals.h    deer, bison, raptor, rex and triceratops as named parts, with their clips
//   Gear.h       ten rifles, the bullet, the pickup
//   Effects.h    rain, blood, muzzle flash and dust particles
//   Showcase.h   "ArtShowcase", a scene with all of it
#include "content/art/Animals.h"
#include "content/art/Effects.h"
#include "content/art/Gear.h"
#include "content/art/Ground.h"
#include "content/art/Materials.h"
#include "content/art/Plants.h"
#include "content/art/Showcase.h"
#include "content/art/Sprites.h"
#include "engine/core/Engine.h"

namespace art {

// Adds the sprites to the engine's RenderWorld and registers the showcase scene. Call once per
// engine, after the game's own scenes (the showcase takes the next build index).
void registerArt(engine::Engine& engine);

} // namespace art
