#pragma once
// The reward of a rewarded video: every video the ad service reports as watched to its end adds
// 100 coins through the game state, whichever placement, button or scene started it. A skipped or
// failed video pays nothing, and each report pays once.
//
// One listener per ad service, kept under one key: installAdRewards may be called from every scene
// (and is, from the game's set-up), and still no video pays twice.
#include "engine/core/Engine.h"

namespace game {

constexpr int kVideoRewardCoins = 100;

void installAdRewards(engine::Engine& engine);

} // namespace game
