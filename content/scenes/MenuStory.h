#pragma once
// The menu's words: the level selection's typed description of the chosen level, and the
// "How to hunt" slide show of the main panel.
#include "content/StoryTable.h"
#include "engine/core/Engine.h"

namespace game {
class GameMainMenu;
class levelSelectionSInglePage;
} // namespace game

namespace content {

// Call once the level selection and the main panel exist.
void buildMenuStory(engine::Scene& scene, engine::Transform* root, game::GameMainMenu& menu,
                    game::levelSelectionSInglePage& selection, const StoryTable& story);

} // namespace content
