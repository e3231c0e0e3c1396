#pragma once
// The hunting lodge, the menu's mini-game: a shooting gallery with bullet time and a thermal
// scope, the trophy of the furthest hunt, the store of scopes and ammunition, the board of the
// first hunts, and the lodge's life (windmill, vane, fan, fire, a dog on its round). Its showcase
// room shows the game's animals for a while and returns to the lodge.
#include "engine/core/Engine.h"

namespace content {

inline constexpr const char* kLodgeScene = "Lodge";
inline constexpr const char* kShowcaseScene = "Showcase";

void buildLodgeScene(engine::SceneBuild& build);
void buildShowcaseScene(engine::SceneBuild& build);
// The bullet of the gallery's bullet time ("LodgeBullet") and the muzzle puff ("LodgeMuzzle").
void registerLodgePrefabs(engine::Engine& engine);

// The menu's entry to the lodge: a button on the main panel that loads the lodge through an
// asynchronous loading screen of its own (under `root`, the menu's canvas).
void addLodgeEntry(engine::Scene& scene, engine::Transform* mainPanel, engine::Transform* root);

} // namespace content
