/*
 * Switches the ad service's icon, banner and interstitial as its panel is enabled, disabled or
 * destroyed, remembering nothing between those calls.
 */
#include "game/ads/PanelAdsGP.h"

#include "engine/core/Log.h"
#include "engine/services/Services.h"

namespace game {

void PanelAdsGP::onEnable() {
    engine::AdService& ads = engine().subsystem<engine::Services>().ads();
    if (ads.hasIconAd()) ads.setIconAdVisible(false);
    if (!ads.hasNativeAd())
        ads.showBanner(BigBannerPostion == BannerPostion::TopRight ? engine::BannerPosition::TopRight
                                                                   : engine::BannerPosition::TopLeft,
                       engine::BannerSize::Large);
    // Not tied to the native ad check above, which skips the banner alone.
    ads.showInterstitial();
}

void PanelAdsGP::onDisable() {
    engine::AdService& ads = engine().subsystem<engine::Services>().ads();
    if (ads.hasIconAd()) ads.setIconAdVisible(true);
    engine::logInfo("OnDisable In PanelAds");
}

void PanelAdsGP::onDestroy() {
    engine::AdService& ads = engine().subsystem<engine::Services>().ads();
    // Hides the icon, so it undoes what onDisable showed when that ran first.
    if (ads.hasIconAd()) ads.setIconAdVisible(false);
    engine::logInfo("OnDestroy In PanelAds");
}

} // namespace game
