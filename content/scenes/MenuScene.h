#pragma once
// The menu scene "mainMenu" and the start scene that leads to it.
#include "engine/core/Engine.h"

namespace content {

void buildMenuScene(engine::SceneBuild& build);
void buildStartScene(engine::SceneBuild& build);

} // namespace content
