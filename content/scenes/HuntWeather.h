#pragma once
// The weather and the life of the air over a hunting ground: the clear-and-rain cycle with its
// sound and wet ground over the forest, snowfall over the snow, dust haze over the desert, all on
// the game clock; birds that cross the sky now and then with their calls.
#include "engine/core/Engine.h"

namespace content {

// Adds the weather of environment `environment` (0 forest, 1 snow, 2 desert) to a hunt scene that
// already holds its "Sun" and its terrain.
void buildHuntWeather(engine::Scene& scene, int environment);

} // namespace content
