#include "content/Scenes.h"

#include "content/scenes/HuntScene.h"

namespace content {

void registerGame(engine::Engine& engine) {
    possibleTargetLayer();
    registerHuntPrefabs(engine);
    engine.registerScene(forest().sceneName, [](engine::SceneBuild& b) { buildHuntScene(b, forest()); });
    engine.registerScene(snow().sceneName, [](engine::SceneBuild& b) { buildHuntScene(b, snow()); });
    engine.registerScene(desert().sceneName, [](engine::SceneBuild& b) { buildHuntScene(b, desert()); });
}

const char* firstScene() { return "DemoScene"; }

} // namespace content
