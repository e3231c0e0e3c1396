#pragma once
// The game's scenes in build order, and its prefabs.
#include "engine/core/Engine.h"

namespace content {

// Reads the level catalogue and registers every scene and prefab of the game on `engine`. Call once
// per engine. A bad catalogue is logged (file and field) and registers nothing: false.
[[nodiscard]] bool registerGame(engine::Engine& engine);

// The scene the game opens with.
const char* firstScene();

} // namespace content
