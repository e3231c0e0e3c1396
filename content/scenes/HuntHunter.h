#pragma once
// The hunter seen from outside in the hunt scenes: his figure (the hunter picked in "main-styled")
// where the rifleman stands, hidden from the rifleman's own cameras, and the kill camera's wide
// shot over his shoulder.
#include "engine/core/Engine.h"

namespace content {

void buildHuntHunter(engine::Scene& scene, engine::GameObject& player);

} // namespace content
