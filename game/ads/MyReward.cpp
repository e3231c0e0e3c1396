/*
 * Routes both scene operations into one choice between two video placements, made afresh at each
 * call from what the ad service reports as loaded.
 */
#include "game/ads/MyReward.h"

#include "engine/services/Services.h"
#include "game/ads/AdRewards.h"

namespace game {

MyReward::MyReward() {
    registerOp("ShowRewardedVideo", [this] { ShowRewardedVideo(); });
    registerOp("ShowRewardedVideo1", [this] { ShowRewardedVideo1(); });
}

void MyReward::onEnable() {
    installAdRewards(engine());
    engine().subsystem<engine::Services>().ads().loadRewardedVideo(1);
}

void MyReward::ShowRewardedVideo() { watch(); }
void MyReward::ShowRewardedVideo1() { watch(); }

void MyReward::watch() {
    engine::AdService& ads = engine().subsystem<engine::Services>().ads();
    // With 0 ready and 1 missing, a load of 1 is asked for first, then 0 is shown unless 1 is
    // ready by then.
    if (!ads.isRewardedVideoAvailable(0) || !ads.isRewardedVideoAvailable(1)) ads.loadRewardedVideo(1);
    if (ads.isRewardedVideoAvailable(1)) {
        ads.showRewardedVideo(1);
        return;
    }
    if (ads.isRewardedVideoAvailable(0)) {
        ads.showRewardedVideo(0);
        return;
    }
    ads.loadRewardedVideo(1);
}

} // namespace game
