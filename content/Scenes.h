#pragma once
// The game's scenes in build order, and its prefabs.
#include "engine/core/Engine.h"

namespace content {

// Registers every scene and prefab of the game on `engine`. Call once per engine.
void registerGame(engine::Engine& engine);

// The scene the game opens with.
const char* firstScene();

} // namespace content
