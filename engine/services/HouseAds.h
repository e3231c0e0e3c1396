#pragma once
// The house-ads service: our own ad service for the desktop, showing the maker's other apps.
//
// Its creatives and timings come from an AdConfig (engine/services/AdConfig.h): the copy shipped
// with the game until a fetched one replaces it (applyConfiguration). What it puts on screen is
// drawn by AdScreens (engine/services/AdScreens.h):
// - a banner at its corner, until hidden; it shows the creatives in turn (bannerRotateSeconds);
// - an interstitial: a full-screen card that can be closed after interstitialCloseSeconds; at most
//   one per interstitialMinIntervalSeconds (a request inside the interval shows nothing, as for
//   an ad network with nothing ready);
// - a rewarded video: a full-screen clip of rewardedVideoSeconds with a progress bar. It cannot be
//   skipped to its end: closing it early ends it as Skipped (no reward); reaching its end reports
//   Completed once and closes it.
// Rewarded placements 0 and 1 load in rewardedLoadSeconds[p] of real time, as a network would.
// One full-screen ad at a time: asking for another while one is up is logged and ignored.
//
// Times count real seconds through update() (the Services subsystem calls it in the Input phase
// of every frame), so ads run on while the game clock is stopped. A request made in a frame starts
// counting in the next frame. Results reach the listeners from update(), on the game thread.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/services/AdConfig.h"
#include "engine/services/Ads.h"

namespace engine {

class Clock;

struct HouseAdsDesc {
    AdConfig config{};
    // Opens store pages and the creatives' links (the Services subsystem passes its web opener).
    std::function<bool(std::string_view)> openAddress{};
    const Clock* clock = nullptr; // not owned; see LocalAdsDesc::clock
    bool debugMode = false;
};

enum class AdScreen { None, Interstitial, RewardedVideo };

class HouseAds final : public AdService {
public:
    explicit HouseAds(HouseAdsDesc desc = {});

    // Replaces the creatives, timings and pages; the cross-promotion list becomes the creatives
    // that have an icon address. What is on screen stays.
    void applyConfiguration(AdConfig config);
    const AdConfig& configuration() const { return m_desc.config; }
    void setOpenAddress(std::function<bool(std::string_view)> open) { m_desc.openAddress = std::move(open); }

    std::string_view name() const override { return "house"; }
    void update(float realSeconds) override;
    void showBanner(BannerPosition position, BannerSize size = BannerSize::Large) override;
    void hideBanner() override;
    bool isInterstitialReady() const override;
    void showInterstitial() override;
    bool hasIconAd() const override { return m_iconAd; }
    bool hasNativeAd() const override { return m_nativeAd; }
    void setIconAdVisible(bool visible) override;
    int rewardedPlacementCount() const override { return 2; }
    bool isRewardedVideoAvailable(int placement) const override;
    void loadRewardedVideo(int placement) override;
    void showRewardedVideo(int placement) override;
    void showRewardedVideo() override;
    bool isShowingRewardedVideo() const override { return m_screen == AdScreen::RewardedVideo; }
    void openRatePage() override;
    void openMoreAppsPage() override;
    // The configuration travels through the game's request object; here the list is delivered
    // again from the configuration in hand.
    void fetchCrossPromotion(const CrossPromotionConfig& config) override;

    // Which ads the current scene holds (content sets this when it builds a scene).
    void setSceneAds(bool iconAd, bool nativeAd);

    // --- what the screens draw -----------------------------------------------------------------
    bool isBannerShown() const { return m_bannerShown; }
    BannerPosition bannerPosition() const { return m_bannerPosition; }
    BannerSize bannerSize() const { return m_bannerSize; }
    // The creative on the banner, or nullptr when there are none.
    const HouseCreative* bannerCreative() const;
    AdScreen screen() const { return m_screen; }
    const HouseCreative* screenCreative() const;
    // Real seconds the full-screen ad has been up (for a video: played, not counting its load).
    float screenSeconds() const { return m_screenSeconds; }
    bool isVideoLoading() const { return m_screen == AdScreen::RewardedVideo && m_videoLoading; }
    float videoSeconds() const { return m_desc.config.timings.rewardedVideoSeconds; }
    // Seconds until the interstitial's close button works (0 once it does).
    float closeWaitLeft() const;
    // The player's close button. An interstitial closes once closeWaitLeft() is 0; a video closes
    // at once and ends as Skipped (reported at the next update).
    void closeScreen();
    // The player pressed the creative's install button or the banner: its store page opens.
    void openCreative(const HouseCreative& creative);

    bool isIconAdVisible() const { return m_iconAd && m_iconVisible; }
    int interstitialsShown() const { return m_interstitials; }
    int interstitialsHeldBack() const { return m_interstitialsHeldBack; }
    bool isRewardedVideoLoading(int placement) const;

private:
    struct Placement {
        bool available = false;
        bool loading = false;
        float loadLeft = 0;
        uint64_t loadFrame = 0;
    };
    uint64_t frameNow() const;
    bool isFrameOver(uint64_t frame) const;
    void open(AdScreen screen, int placement);
    void endVideo(RewardedResult result);
    void refreshList();

    HouseAdsDesc m_desc;
    Placement m_placements[2];
    bool m_bannerShown = false;
    BannerPosition m_bannerPosition = BannerPosition::TopLeft;
    BannerSize m_bannerSize = BannerSize::Large;
    float m_bannerSeconds = 0;
    size_t m_bannerCreative = 0;
    size_t m_nextCreative = 0;
    AdScreen m_screen = AdScreen::None;
    size_t m_screenCreative = 0;
    int m_videoPlacement = -1;
    bool m_videoLoading = false;
    float m_screenSeconds = 0;
    uint64_t m_screenFrame = 0;
    float m_sinceInterstitial = 1e9f;
    std::vector<RewardedVideoEvent> m_due; // results reported at the next update
    uint64_t m_dueFrame = 0;
    bool m_iconAd = false, m_nativeAd = false, m_iconVisible = true;
    int m_interstitials = 0;
    int m_interstitialsHeldBack = 0;
};

} // namespace engine
