#pragma once
// "ArtShowcase": a small hunting ground that shows the art together (forest ground with its
// plants, every animal species, the rifle in hand, the crosshair and the hunt's controls), for
// looking at the art in the game window and for the render tests and benchmarks, which need a
// scene whose layout they know.
#include <string_view>

#include "content/art/Animals.h"
#include "engine/core/Engine.h"

namespace art {

inline constexpr std::string_view kShowcaseScene = "ArtShowcase";

// Where things stand, in world metres. The ground is flat (at kGroundHeight) inside a clearing of
// kClearingRadius around the origin.
namespace showcase {
inline constexpr float kTerrainSize = 300;     // the ground spans -150 .. 150 on x and z
inline constexpr float kGroundHeight = 2;
inline constexpr float kClearingRadius = 42;
inline constexpr engine::Vec3 kCamera{0, kGroundHeight + 1.7f, 0};
inline constexpr engine::Vec3 kCameraEuler{4, 0, 0}; // degrees: a little down, looking along +z
inline constexpr float kFieldOfView = 60;
inline constexpr engine::Vec3 kDeer{2, kGroundHeight, 24};
inline constexpr float kDeerYaw = 100;
} // namespace showcase

// Builds the showcase into a scene (the scene builder registerShowcase uses).
void buildShowcase(engine::SceneBuild& build);
void registerShowcase(engine::Engine& engine);

} // namespace art
