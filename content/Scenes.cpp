#include "content/Scenes.h"

#include "content/scenes/HuntScene.h"
#include "content/scenes/MenuScene.h"

namespace content {

void registerGame(engine::Engine& engine) {
    possibleTargetLayer();
    registerHuntPrefabs(engine);
    // Build order: the start scene first, then the menu, then the three hunting grounds.
    engine.registerScene("Start", [](engine::SceneBuild& b) { buildStartScene(b); });
    engine.registerScene("mainMenu", [](engine::SceneBuild& b) { buildMenuScene(b); });
    engine.registerScene(forest().sceneName, [](engine::SceneBuild& b) { buildHuntScene(b, forest()); });
    engine.registerScene(snow().sceneName, [](engine::SceneBuild& b) { buildHuntScene(b, snow()); });
    engine.registerScene(desert().sceneName, [](engine::SceneBuild& b) { buildHuntScene(b, desert()); });
}

const char* firstScene() { return "Start"; }

} // namespace content
