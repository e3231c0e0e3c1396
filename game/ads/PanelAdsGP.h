#pragma once
// On a panel that shows ads while it is open (result, failure, pause): opening it hides the
// service's icon ad, shows the large banner in its corner (unless the scene holds a native ad)
// and asks for one interstitial; closing it shows the icon ad again. The banner stays until a
// deactivebanner or the service hides it.
#include "engine/core/Behaviour.h"

namespace game {

enum class BannerPostion { TopLeft = 0, TopRight = 1 };

class PanelAdsGP : public engine::Behaviour {
public:
    BannerPostion BigBannerPostion = BannerPostion::TopLeft;

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
};

} // namespace game
