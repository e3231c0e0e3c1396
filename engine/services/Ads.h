#pragma once
// The ad service: banners, interstitials, the icon and native ads, rewarded videos by placement
// with a completion event, the rate and more-apps pages, and the cross-promotion list.
//
// Game-thread only. Every call returns at once; results (a rewarded video that ended, a
// cross-promotion fetch) reach their listeners on the game thread, from update(), which the
// Services subsystem calls once per frame with the real frame time.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/ServiceTypes.h"

namespace engine {

class Clock;

enum class BannerPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
enum class BannerSize { Standard, Large };

enum class RewardedResult {
    Completed, // watched to the end: the game pays its reward
    Skipped,   // closed early
    Failed,    // could not be shown (none loaded, no network, the ad network failed)
};

struct RewardedVideoEvent {
    int placement = 0;
    RewardedResult result = RewardedResult::Completed;
};

// One app of the cross-promotion list.
struct CrossPromotionEntry {
    std::string packageName{}; // "com.maker.app"
    std::string iconAddress{}; // web address of the app's icon image (PNG)
    std::string storeLink{};   // the app's store page: storeLinkFor(packageName)
    bool operator==(const CrossPromotionEntry&) const = default;
};
// "market://details?id=" followed by the package name.
std::string storeLinkFor(std::string_view packageName);

// Where the cross-promotion configuration comes from: the list held locally, or one of the two
// server addresses.
enum class CrossPromotionSource { Local, Global, AlternativeGlobal };

struct CrossPromotionConfig {
    CrossPromotionSource source = CrossPromotionSource::Local;
    std::string globalAddress{};
    std::string alternativeAddress{};
    bool operator==(const CrossPromotionConfig&) const = default;
};

struct CrossPromotionFetchResult {
    bool ok = false;
    std::string error{}; // set when !ok; the list is left as it was
    int entryCount = 0; // entries in the list after the fetch
};

class AdService {
public:
    AdService() = default;
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;
    virtual ~AdService() = default;
    virtual std::string_view name() const = 0;

    // Advances the service by `realSeconds` of real time and delivers due results.
    virtual void update(float realSeconds) = 0;

    // --- banners and full-screen ads ---------------------------------------------------------
    // Shows a banner (replacing one on screen); it stays until hideBanner().
    virtual void showBanner(BannerPosition position, BannerSize size = BannerSize::Large) = 0;
    virtual void hideBanner() = 0;
    virtual bool isInterstitialReady() const = 0;
    // Shows a full-screen ad if one is ready; otherwise nothing happens.
    virtual void showInterstitial() = 0;

    // --- ads placed in the current scene ------------------------------------------------------
    // Whether the current scene holds the service's icon ad / a native ad.
    virtual bool hasIconAd() const = 0;
    virtual bool hasNativeAd() const = 0;
    // Hides or shows the scene's icon ad; nothing when it holds none.
    virtual void setIconAdVisible(bool visible) = 0;

    // --- rewarded videos, by placement 0..rewardedPlacementCount()-1 --------------------------
    // A placement outside the range is refused with a log line (false / nothing happens).
    virtual int rewardedPlacementCount() const = 0;
    virtual bool isRewardedVideoAvailable(int placement) const = 0;
    // Starts loading a video for the placement; returns at once.
    virtual void loadRewardedVideo(int placement) = 0;
    // Plays the placement's loaded video full-screen. Its end reaches the rewarded listeners.
    virtual void showRewardedVideo(int placement) = 0;
    // The service picks a placement, loading one first if none is ready, and shows it.
    virtual void showRewardedVideo() = 0;
    virtual bool isShowingRewardedVideo() const = 0;

    // --- pages ----------------------------------------------------------------------------------
    virtual void openRatePage() = 0;     // the store page of this game
    virtual void openMoreAppsPage() = 0; // the maker's other apps

    // --- cross promotion ------------------------------------------------------------------------
    // Fetches the configuration from `config`'s source; the result replaces the list and reaches
    // the cross-promotion listeners from a later update().
    virtual void fetchCrossPromotion(const CrossPromotionConfig& config) = 0;

    // --- shared by every implementation ---------------------------------------------------------
    // Listeners are called on the game thread, in the order added. They may add or remove
    // listeners (changes take effect from the next event).
    ServiceListenerId addRewardedListener(std::function<void(const RewardedVideoEvent&)> listener);
    ServiceListenerId addCrossPromotionListener(std::function<void(const CrossPromotionFetchResult&)> listener);
    void removeListener(ServiceListenerId id);
    // Adds a rewarded listener under `key`, replacing any listener added under that key before:
    // however many callers install it, one listener per key hears each event.
    ServiceListenerId setRewardedListener(std::string key, std::function<void(const RewardedVideoEvent&)> listener);
    bool hasListener(std::string_view key) const;

    // The promoted apps, in configuration order (valid until the list is next set).
    const std::vector<CrossPromotionEntry>& crossPromotionList() const { return m_crossPromotion; }
    void setCrossPromotionList(std::vector<CrossPromotionEntry> entries);
    // The entries one at a time, in order, starting over after the last; nullopt when empty.
    std::optional<CrossPromotionEntry> nextCrossPromotionEntry();
    std::vector<std::string> crossPromotionPackages() const;

    // The service's own diagnostic log: lines reach the engine log only while debug mode is on.
    void setDebugMode(bool on) { m_debugMode = on; }
    bool debugMode() const { return m_debugMode; }
    void debugLog(std::string_view line) const;

    // Moves the listeners of `other` to this service (the Services subsystem does this when it
    // swaps implementations, so game code keeps its listeners).
    void takeListenersFrom(AdService& other);

protected:
    void deliverRewarded(const RewardedVideoEvent& event);
    void deliverCrossPromotion(const CrossPromotionFetchResult& result);
    // Checks a placement number; logs `operation` and the range when it is outside.
    bool checkPlacement(int placement, std::string_view operation) const;

private:
    struct Listener {
        ServiceListenerId id = 0;
        std::string key{};
        std::function<void(const RewardedVideoEvent&)> rewarded;
        std::function<void(const CrossPromotionFetchResult&)> crossPromotion;
    };
    std::vector<Listener> m_listeners;
    ServiceListenerId m_nextListener = 1;
    std::vector<CrossPromotionEntry> m_crossPromotion;
    size_t m_nextEntry = 0;
    bool m_debugMode = false;
};

// --- the local service: shows nothing real, behaves consistently ------------------------------

struct LocalAdsDesc {
    int rewardedPlacements = 2;          // 1..kMaxPlacements
    float rewardedLoadSeconds = 1.0f;    // real seconds from loadRewardedVideo to available (>= 0)
    float rewardedWatchSeconds = 3.0f;   // real seconds a shown video runs before it reports (>= 0)
    RewardedResult rewardedOutcome = RewardedResult::Completed; // what every shown video reports
    bool interstitialReady = true;
    bool iconAd = false;                 // the current scene holds an icon ad (setSceneAds changes it)
    bool nativeAd = false;               // the current scene holds a native ad
    std::vector<CrossPromotionEntry> crossPromotion{}; // the list held locally
    bool debugMode = false;
    // The engine's clock, not owned. With it, a load, a video or a result starts counting in the
    // frame after the one it was asked for in, whether that happened before or after the frame's
    // update; without it (standalone use), every update() counts.
    const Clock* clock = nullptr;
};

// Every request is logged. A rewarded video becomes available rewardedLoadSeconds after it was
// asked to load and reports rewardedOutcome rewardedWatchSeconds after it was shown; both count
// real time through update(), so they run on while the game clock is stopped (time scale 0). A
// shown video is used up: load again for the next one. showRewardedVideo(p) without a loaded
// video reports Failed at the next frame's update. The cross-promotion list is the configured one from the start; a fetch
// (from any source) delivers it again at the next update.
class LocalAds final : public AdService {
public:
    static constexpr int kMaxPlacements = 8;
    explicit LocalAds(LocalAdsDesc desc = {});

    std::string_view name() const override { return "local"; }
    void update(float realSeconds) override;
    void showBanner(BannerPosition position, BannerSize size = BannerSize::Large) override;
    void hideBanner() override;
    bool isInterstitialReady() const override { return m_desc.interstitialReady; }
    void showInterstitial() override;
    bool hasIconAd() const override { return m_desc.iconAd; }
    bool hasNativeAd() const override { return m_desc.nativeAd; }
    void setIconAdVisible(bool visible) override;
    int rewardedPlacementCount() const override { return m_desc.rewardedPlacements; }
    bool isRewardedVideoAvailable(int placement) const override;
    void loadRewardedVideo(int placement) override;
    void showRewardedVideo(int placement) override;
    void showRewardedVideo() override;
    bool isShowingRewardedVideo() const override { return m_showing >= 0; }
    void openRatePage() override;
    void openMoreAppsPage() override;
    void fetchCrossPromotion(const CrossPromotionConfig& config) override;

    // What a drawer (or a test) can show.
    bool isBannerShown() const { return m_bannerShown; }
    BannerPosition bannerPosition() const { return m_bannerPosition; }
    bool isIconAdVisible() const { return m_desc.iconAd && m_iconVisible; }
    int interstitialsShown() const { return m_interstitials; }
    int ratePageRequests() const { return m_rateRequests; }
    int moreAppsRequests() const { return m_moreAppsRequests; }
    bool isRewardedVideoLoading(int placement) const;
    // Which ads the current scene holds (content sets this when a scene is built).
    void setSceneAds(bool iconAd, bool nativeAd);
    void setInterstitialReady(bool ready) { m_desc.interstitialReady = ready; }

private:
    struct Placement {
        bool available = false;
        bool loading = false;
        float loadLeft = 0;
        uint64_t loadFrame = 0;
    };
    struct Queued {
        RewardedVideoEvent event;
        uint64_t frame = 0;
    };
    void startShowing(int placement);
    uint64_t frameNow() const;
    bool isFrameOver(uint64_t frame) const; // the frame stamped is not the current one
    LocalAdsDesc m_desc;
    std::vector<Placement> m_placements;
    int m_showing = -1;        // placement of the video on screen, -1 for none
    float m_watchLeft = 0;
    uint64_t m_showFrame = 0;
    int m_pendingShow = -1;    // showRewardedVideo() waiting for this placement to load
    std::vector<Queued> m_queued; // results due at the next frame's update
    bool m_fetchPending = false;
    uint64_t m_fetchFrame = 0;
    bool m_bannerShown = false;
    BannerPosition m_bannerPosition = BannerPosition::Top;
    bool m_iconVisible = true;
    int m_interstitials = 0;
    int m_rateRequests = 0;
    int m_moreAppsRequests = 0;
};

std::string_view toString(BannerPosition position);
std::string_view toString(RewardedResult result);

} // namespace engine
