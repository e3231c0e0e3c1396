#include "content/Scenes.h"

#include "content/LevelCatalogueFile.h"
#include "content/scenes/AdPlacements.h"
#include "content/scenes/HuntScene.h"
#include "content/scenes/LodgeScene.h"
#include "content/scenes/MenuScene.h"
#include "content/scenes/PickerScenes.h"

namespace content {

bool registerGame(engine::Engine& engine) {
    // The catalogue names the hunt scenes: without it there is no game to register.
    const LevelCatalogueResult catalogue = installLevelCatalogue();
    if (!catalogue) return false;
    possibleTargetLayer();
    registerHuntPrefabs(engine);
    setUpHouseAds(engine);
    // Build order: the start scene first, then the menu, then the hunting grounds in level order.
    engine.registerScene("Start", [](engine::SceneBuild& b) { buildStartScene(b); });
    engine.registerScene("mainMenu", [](engine::SceneBuild& b) { buildMenuScene(b); });
    for (int e = 0; e < catalogue.catalogue->environmentCount(); ++e) {
        const Environment environment = huntEnvironment(e, catalogue.layouts[static_cast<size_t>(e)]);
        engine.registerScene(environment.sceneName, [environment](engine::SceneBuild& b) { buildHuntScene(b, environment); });
    }
    // The menu's mini-game and its showcase room come after the hunting grounds.
    registerLodgePrefabs(engine);
    engine.registerScene(kLodgeScene, [](engine::SceneBuild& b) { buildLodgeScene(b); });
    engine.registerScene(kShowcaseScene, [](engine::SceneBuild& b) { buildShowcaseScene(b); });
    // The hunter's pickers last, so every earlier build position stays where it was.
    registerPickerScenes(engine);
    return true;
}

const char* firstScene() { return "Start"; }

} // namespace content
