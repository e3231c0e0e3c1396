#include "game/ads/AdRewards.h"

#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "game/state/GameManager.h"

namespace game {

void installAdRewards(engine::Engine& engine) {
    // The listener holds nothing of any scene: the game state outlives them all.
    engine.subsystem<engine::Services>().ads().setRewardedListener(
        "game.coins", [](const engine::RewardedVideoEvent& event) {
            if (event.result != engine::RewardedResult::Completed) return;
            GameManager::Instance().SetCoins(kVideoRewardCoins);
            engine::logInfo("rewarded video of placement {} watched: {} coins", event.placement, kVideoRewardCoins);
        });
}

} // namespace game
