#pragma once
// What the house-ads service and the local toast put on screen, as widgets on a canvas above
// every scene's (kept across scene loads):
// - "Ad Banner": the banner at its corner; a click opens the creative's store page.
// - "Ad Interstitial": a full-screen card with an install button and a close button that works
//   once the service allows it (the wait counts down on it).
// - "Ad Video": the rewarded video, a full-screen animated clip with a progress bar, the seconds
//   left until the reward, and a close button (closing early forfeits the reward).
// - "Toast": the toast's text on a dark plate at the bottom of the screen.
// The full-screen ads catch every press, so nothing below them can be touched while they are up.
//
// The Services subsystem owns it and calls sync() in the Input phase of each frame, after the
// services have advanced; the widgets are made the first time something is to be shown.
#include "engine/core/Engine.h"
#include "engine/core/Handle.h"
#include "engine/ui/Widgets.h"

namespace engine {

class Services;
class HouseAds;
class LocalToast;

class AdScreens {
public:
    AdScreens(Engine& engine, Services& services);

    void sync();

    // The screen roots, for tests and bots (empty before first use).
    GameObject* root() const { return m_root.get(); }
    GameObject* banner() const { return m_banner.get(); }
    GameObject* interstitial() const { return m_interstitial.get(); }
    GameObject* video() const { return m_video.get(); }
    GameObject* toast() const { return m_toast.get(); }
    GameObject* closeButton() const; // of the full-screen ad that is up, or nullptr

private:
    void build();
    HouseAds* house() const;
    void syncBanner(HouseAds* ads);
    void syncInterstitial(HouseAds* ads);
    void syncVideo(HouseAds* ads);
    void syncToast(const LocalToast* toast);

    Engine& m_engine;
    Services& m_services;
    Ref<GameObject> m_root, m_banner, m_interstitial, m_video, m_toast;
    Ref<GameObject> m_interstitialClose, m_videoClose, m_videoLoading;
    Ref<Image> m_bannerBack, m_bannerIcon, m_cardBack, m_cardArt, m_clipBack, m_sun, m_progress;
    Ref<Image> m_waves[4];
    Ref<Label> m_bannerTitle, m_bannerTagline, m_cardTitle, m_cardTagline, m_closeText, m_videoTitle, m_videoTimer,
        m_toastText;
    Ref<UiRect> m_bannerRect, m_sunRect, m_waveRects[4];
    Ref<Button> m_interstitialCloseButton;
};

} // namespace engine
