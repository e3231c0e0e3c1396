#pragma once
// Where the ads go in our scenes, and the house-ads set-up.
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/net/IconCache.h"
#include "engine/services/AdConfig.h"
#include "engine/ui/Widgets.h"

namespace game {
class gameHandler;
class GameMainMenu;
} // namespace game

namespace content {

struct HuntUi;

// Reads content/data/house_ads.json (a bad file is logged with its field, and the game runs with no
// house ads), hands it to the house-ads service, puts the pictures of the house's own apps in the
// icon cache where they are missing, and installs the reward of rewarded videos. Once per engine.
void setUpHouseAds(engine::Engine& engine);
// The configuration shipped with the game; nullopt (logged) when the file is missing or bad.
std::optional<engine::AdConfig> shippedAdConfig();
// The picture of a house app's icon: a rounded tile in its colours.
engine::DecodedImage houseIcon(const engine::HouseCreative& creative, int size = 128);

// The start scene: the configuration fetch from the ad server; the game's first screen shows no ad.
void placeStartAds(engine::Scene& scene, engine::GameObject& loadingScreen);
// A loading screen: its ad object, switched on after a short delay.
void placeLoadingAds(engine::Scene& scene, engine::GameObject& loadingScreen);
// The menu: the free-coins video, the cross-promotion icon, rate and more-games buttons.
void placeMenuAds(engine::Scene& scene, game::GameMainMenu& menu);
// The hunt: ads on the result, failure and pause panels, no banner over play, the out-of-bullets
// rule and the extra-bullets video.
void placeHuntAds(engine::Scene& scene, game::gameHandler& controller, const HuntUi& ui);

} // namespace content
