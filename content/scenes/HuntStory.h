#pragma once
// What comes before and around a hunt, in our hunt scenes: the cut-scene flight to the stand, the
// typed briefing, the previews of level 1 and of levels 5 to 9, the tutorial's prompts, the
// weather clock of the snow, and the flash when the kill camera begins.
#include <functional>
#include <memory>
#include <vector>

#include "content/HuntLayout.h"
#include "content/LevelTable.h"
#include "content/StoryTable.h"
#include "content/scenes/HuntScene.h"
#include "content/scenes/HuntUi.h"
#include "engine/core/Engine.h"

namespace game {
class gameHandler;
}

namespace content {

struct HuntStoryScene {
    const Environment& environment;
    const HuntLayout& layout;
    const LevelTable& levels;
    game::gameHandler& controller;
    const HuntUi& ui;
    std::vector<engine::Ref<engine::GameObject>> levelGroups; // by level number
    std::function<float(engine::Vec2)> groundHeight;          // terrain height at world x/z
};

// Builds it all into the scene; call after the level groups exist.
void buildHuntStory(engine::Scene& scene, const StoryTable& story, const HuntStoryScene& hunt);

// Gives a kill camera made after the build (a spawned animal's) the flash the level's own kill
// cameras have. Nothing in a scene without the flash.
void addKillCamFlash(engine::Engine& engine, engine::GameObject& killCam);

} // namespace content
