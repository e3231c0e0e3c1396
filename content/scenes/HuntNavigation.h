#pragma once
// The navigation mesh of a hunting ground: its bake settings and the build step that bakes it
// off the game thread while the loading screen runs.
#include "engine/core/Engine.h"
#include "engine/nav/Navigation.h"

namespace content {

// The hunting grounds' bake: one-metre cells (agents are put on the true ground by the navigation
// world, so the mesh surface need only be roughly right).
engine::NavBakeSettings huntNavSettings();

// Adds the build step that makes (or loads, or shares) the scene's navigation mesh. In an
// asynchronous load the bake runs on a worker thread and the step waits for it frame by frame,
// moving the loading bar; in a load that blocks it waits at once.
void addHuntNavigationStep(engine::SceneBuild& build);

} // namespace content
