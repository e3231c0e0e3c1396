#pragma once
// The hunters the player can be: three procedural figures told apart by outfit and hat.
//
// The figure ("Model", under a root named after the hunter) stands at the feet and faces +z.
// Parts below it:
//   "Body"            the torso, pivoting at the hips (1.0 m up); carries head and arms
//   "Body/Head"       the head, with the hat (and beard) belonging to it
//   "Body/ArmL", "Body/ArmR"   pivoting at the shoulders
//   "LegL", "LegR"    pivoting at the hips
// A seated hunter (the driver's seat) has his legs raised forward and sits with his hips at the
// root: place the root on the seat.
#include <string_view>

#include "engine/core/Object.h"

namespace art {

constexpr int kHunterCount = 3;

std::string_view hunterName(int index); // "Ranger", "Tracker", "Trapper"; "" outside 0..2

// Builds hunter `index` (clamped to 0..2) under `parent` and returns its root, named after the
// hunter (pickers show the name), with the figure below it as "Model".
engine::GameObject& buildHunter(engine::Scene& scene, int index, engine::Transform* parent = nullptr, bool seated = false);

} // namespace art
