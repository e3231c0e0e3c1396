#pragma once
// A watch-video placement: enabling its object asks the ad service to load a video for placement
// 1; either watch-video operation shows placement 1 if it is loaded, else placement 0, and
// otherwise asks for placement 1 again and shows nothing. The coins are paid by the reward of
// every completed video (game/ads/AdRewards.h), not here.
#include "engine/core/Behaviour.h"

namespace game {

class MyReward : public engine::Behaviour {
public:
    MyReward();

    int coins = 0; // not used: every completed video pays the same reward

    void ShowRewardedVideo();  // the first watch-video button
    void ShowRewardedVideo1(); // the second; the same

protected:
    void onEnable() override;

private:
    void watch();
};

} // namespace game
