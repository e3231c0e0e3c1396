#pragma once
// The extra-bullets offer's video (on the offer panel, beside a MyReward): WatchForBullets records
// the request through the level controller's GetBullets (which shows the toast when there is no
// network) and, with a network, plays a video through MyReward. A video watched to its end while
// the offer is open raises the level controller's `Added`, so the next frame grants the bullets.
// A skipped or failed video grants nothing; the offer stays open. Decline opens the failure panels.
#include "engine/core/Behaviour.h"
#include "engine/services/ServiceTypes.h"

namespace game {

class BulletsForVideo : public engine::Behaviour {
public:
    BulletsForVideo();

    void WatchForBullets();
    void Decline();

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::ServiceListenerId m_listener = 0;
    bool m_requested = false;
};

} // namespace game
