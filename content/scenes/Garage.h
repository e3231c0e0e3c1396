#pragma once
// What the menu shows beyond its panels: the live hunting ground behind them with its glide camera,
// the rifle stage's orbit camera, the level selection's camera on the animal of the newest level,
// and the garage screen with its vehicles. Built into the menu scene after its panels.
#include "engine/core/Engine.h"

namespace game {
class GameMainMenu;
}

namespace content {

namespace garage {
inline constexpr const char* kPanel = "GaragePanel";
inline constexpr const char* kOpenButton = "Garage";
inline constexpr const char* kHunterButton = "Hunter";
inline constexpr const char* kViewPrevious = "ViewPrevious";
inline constexpr const char* kViewNext = "ViewNext";
} // namespace garage

// The hunting ground behind the menu (forest ground, plants, animals, a stand and the pickup), the
// menu camera's viewpoints with previous and next buttons on the main panel, the shop camera that
// orbits the rifle stage while the shop is open (`rifleStage` is moved out of the ground's way),
// and the level camera on the animals' paddock while the level selection is open.
void buildMenuShowcase(engine::Scene& scene, engine::Transform* canvasRoot, game::GameMainMenu& menu,
                       engine::GameObject& menuCamera, engine::GameObject& rifleStage);

// The garage: GARAGE on the main panel opens it; the vehicles of driving.toml on a turning stage,
// the ownership display of each (its PLAY when owned, its purchase box otherwise), buying with
// coins, and PLAY taking the vehicle to the hunts. A bad driving.toml fails the build.
void buildGarage(engine::Scene& scene, engine::Transform* canvasRoot, game::GameMainMenu& menu);

} // namespace content
