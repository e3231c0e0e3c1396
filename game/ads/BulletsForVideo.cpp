/*
 * Ties one press of the offer's button to one grant of bullets. WatchForBullets sets m_requested,
 * and the listener, registered only while the component is enabled, turns the next completed video
 * into gameHandler::Added and clears the flag. Disabling drops both the listener and the request.
 */
#include "game/ads/BulletsForVideo.h"

#include "engine/services/Services.h"
#include "game/ads/MyReward.h"
#include "game/hunt/gameHandler.h"

namespace game {

BulletsForVideo::BulletsForVideo() {
    registerOp("WatchForBullets", [this] { WatchForBullets(); });
    registerOp("Decline", [this] { Decline(); });
}

void BulletsForVideo::onEnable() {
    m_requested = false;
    engine::Ref<BulletsForVideo> self(*this);
    m_listener = engine().subsystem<engine::Services>().ads().addRewardedListener(
        [self](const engine::RewardedVideoEvent& event) {
            // Videos started elsewhere are reported here too, so only an enabled offer with an
            // open request may react.
            BulletsForVideo* offer = self.get();
            if (!offer || !offer->isActiveAndEnabled() || !offer->m_requested) return;
            // A skipped or failed video leaves the request open, so a later completed one still
            // counts.
            if (event.result != engine::RewardedResult::Completed) return;
            offer->m_requested = false;
            gameHandler::Added = true;
        });
}

void BulletsForVideo::onDisable() {
    engine().subsystem<engine::Services>().ads().removeListener(m_listener);
    m_listener = 0;
    m_requested = false;
}

void BulletsForVideo::WatchForBullets() {
    // Called before the network check, because its toast is wanted when there is no network.
    gameHandler* handler = gameHandler::_instancee.get();
    if (handler) handler->GetBullets();
    auto& services = engine().subsystem<engine::Services>();
    if (!engine::isReachable(services.network().reachability())) return;
    // Set before the video is asked for, so the request is already open whenever the result
    // arrives.
    m_requested = true;
    if (auto* reward = gameObject().getComponent<MyReward>()) reward->ShowRewardedVideo();
}

void BulletsForVideo::Decline() {
    gameObject().setActive(false);
    if (gameHandler* handler = gameHandler::_instancee.get()) handler->SHowLevelFail();
}

} // namespace game
