// The house-ads service: placements, the banner, the full-screen ads and their timing.
#include "engine/services/HouseAds.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/time/Clock.h"

namespace engine {

namespace {
// Slack in seconds for sums of float frame times: ten steps of 0.1 need not add up to exactly 1,
// and without it a timer could end one frame late.
constexpr float kTimeTolerance = 1e-5f;
}

HouseAds::HouseAds(HouseAdsDesc desc) : m_desc(std::move(desc)) {
    setDebugMode(m_desc.debugMode);
    refreshList();
}

// Swaps the configuration while ads may be up. An index still in range is kept, though it may now
// name another creative; one past the end restarts at 0. With no creatives the indices are 0 as
// well, which is why their users test for an empty list first. Loads already running keep the
// duration they started with.
void HouseAds::applyConfiguration(AdConfig config) {
    m_desc.config = std::move(config);
    if (m_bannerCreative >= m_desc.config.creatives.size()) m_bannerCreative = 0;
    if (m_screenCreative >= m_desc.config.creatives.size()) m_screenCreative = 0;
    if (m_nextCreative >= m_desc.config.creatives.size()) m_nextCreative = 0;
    refreshList();
    logInfo("house ads: configuration with {} creatives in use", m_desc.config.creatives.size());
}

// Rebuilds the promoted list in configuration order. Creatives without an icon are left out, so
// its indices need not match those of the creatives.
void HouseAds::refreshList() {
    std::vector<CrossPromotionEntry> list;
    for (const HouseCreative& c : m_desc.config.creatives)
        if (!c.iconAddress.empty())
            list.push_back({.packageName = c.packageName, .iconAddress = c.iconAddress, .storeLink = creativeStoreLink(c)});
    setCrossPromotionList(std::move(list));
}

uint64_t HouseAds::frameNow() const { return m_desc.clock ? m_desc.clock->frameCount() : 0; }
// Without a clock each stamp counts as over, so the next update() already advances whatever was
// just started.
bool HouseAds::isFrameOver(uint64_t frame) const { return !m_desc.clock || m_desc.clock->frameCount() != frame; }

void HouseAds::update(float realSeconds) {
    // A NaN added to the running sums would stay there for good and make their comparisons fail,
    // so a bad frame time counts as no time.
    if (!std::isfinite(realSeconds) || realSeconds < 0) realSeconds = 0;
    // Results of earlier frames first. Listeners may call back into the service, so the due ones
    // are taken out before any is delivered.
    if (!m_due.empty() && isFrameOver(m_dueFrame)) {
        // A listener that asks for an unloaded video queues its failure in the emptied m_due, so
        // that result waits for a later update instead of extending this loop.
        std::vector<RewardedVideoEvent> due;
        due.swap(m_due);
        for (const RewardedVideoEvent& e : due) deliverRewarded(e);
    }
    // Loads advance before the screen is handled below, so a video that finishes loading in this
    // update can start playing in the same one.
    for (int p = 0; p < 2; ++p) {
        Placement& placement = m_placements[p];
        if (!placement.loading || !isFrameOver(placement.loadFrame)) continue;
        placement.loadLeft -= realSeconds;
        if (placement.loadLeft <= kTimeTolerance) {
            placement.loading = false;
            placement.available = true;
            debugLog(fmt::format("rewarded video for placement {} loaded", p));
        }
    }
    m_sinceInterstitial += realSeconds;
    if (m_bannerShown && !m_desc.config.creatives.empty()) {
        m_bannerSeconds += realSeconds;
        if (m_bannerSeconds >= m_desc.config.timings.bannerRotateSeconds) {
            m_bannerSeconds = 0;
            // Rotation steps from the banner's own creative and leaves m_nextCreative alone. With
            // three creatives, 2 is followed by 0. A long frame still moves it one step only.
            m_bannerCreative = (m_bannerCreative + 1) % m_desc.config.creatives.size();
        }
    }
    if (m_screen == AdScreen::None || !isFrameOver(m_screenFrame)) return;
    if (m_screen == AdScreen::RewardedVideo && m_videoLoading) {
        Placement& placement = m_placements[m_videoPlacement];
        // The waiting screen stays open without counting watch time until the placement has
        // loaded.
        if (!placement.available) return;
        placement.available = false; // a shown video is used up
        m_videoLoading = false;
        m_screenSeconds = 0;
        logInfo("house ads: rewarded video of placement {} playing", m_videoPlacement);
        return;
    }
    m_screenSeconds += realSeconds;
    if (m_screen == AdScreen::RewardedVideo && m_screenSeconds >= videoSeconds() - kTimeTolerance) {
        // The event copies the placement before it is reset, and the screen is cleared before
        // delivery, so a listener can open the next full-screen ad from inside its callback.
        const RewardedVideoEvent event{.placement = m_videoPlacement, .result = RewardedResult::Completed};
        m_screen = AdScreen::None;
        m_videoPlacement = -1;
        logInfo("house ads: rewarded video of placement {} watched to its end", event.placement);
        deliverRewarded(event);
    }
}

void HouseAds::showBanner(BannerPosition position, BannerSize size) {
    // Only a banner that was hidden takes a new creative; moving or resizing one on screen keeps
    // its creative and rotation time. The turn is shared with full-screen ads: with three
    // creatives, a banner takes 0, the next interstitial 1, the one after it 2, then 0 again.
    if (!m_bannerShown && !m_desc.config.creatives.empty()) {
        m_bannerCreative = m_nextCreative;
        m_nextCreative = (m_nextCreative + 1) % m_desc.config.creatives.size();
        m_bannerSeconds = 0;
    }
    m_bannerShown = true;
    m_bannerPosition = position;
    m_bannerSize = size;
    debugLog(fmt::format("banner shown at the {}", toString(position)));
}

void HouseAds::hideBanner() {
    if (m_bannerShown) debugLog("banner hidden");
    m_bannerShown = false;
}

// Null only when there are no creatives; a hidden banner still yields one. The pointer leads into
// the configuration, so don't keep it across applyConfiguration().
const HouseCreative* HouseAds::bannerCreative() const {
    const auto& list = m_desc.config.creatives;
    return list.empty() ? nullptr : &list[std::min(m_bannerCreative, list.size() - 1)];
}

const HouseCreative* HouseAds::screenCreative() const {
    const auto& list = m_desc.config.creatives;
    return list.empty() || m_screen == AdScreen::None ? nullptr : &list[std::min(m_screenCreative, list.size() - 1)];
}

bool HouseAds::isInterstitialReady() const {
    return m_screen == AdScreen::None && !m_desc.config.creatives.empty() &&
           m_sinceInterstitial >= m_desc.config.timings.interstitialMinIntervalSeconds;
}

// Common start of both full-screen ads; callers check first that no screen is up. It leaves
// m_videoLoading alone, so the rewarded paths set it themselves. Without creatives a video still
// opens, and screenCreative() returns null.
void HouseAds::open(AdScreen screen, int placement) {
    m_screen = screen;
    m_screenSeconds = 0;
    m_screenFrame = frameNow();
    m_videoPlacement = placement;
    if (!m_desc.config.creatives.empty()) {
        m_screenCreative = m_nextCreative;
        m_nextCreative = (m_nextCreative + 1) % m_desc.config.creatives.size();
    }
}

void HouseAds::showInterstitial() {
    // Tested before readiness, which is also false while a screen is up, so that
    // m_interstitialsHeldBack leaves this case out.
    if (m_screen != AdScreen::None) {
        debugLog("interstitial asked for while a full-screen ad is up; ignored");
        return;
    }
    if (!isInterstitialReady()) {
        ++m_interstitialsHeldBack;
        debugLog("interstitial asked for, none ready");
        return;
    }
    ++m_interstitials;
    // The minimum interval runs from the showing, not the closing: with 60 seconds, an ad closed
    // after 10 leaves 50 to wait.
    m_sinceInterstitial = 0;
    open(AdScreen::Interstitial, -1);
    logInfo("house ads: interstitial shown");
}

// With a close time of 5 seconds and 3.5 shown, 1.5 are left. Rewarded videos give 0, since they
// may be closed at any moment.
float HouseAds::closeWaitLeft() const {
    if (m_screen != AdScreen::Interstitial) return 0;
    return std::max(0.0f, m_desc.config.timings.interstitialCloseSeconds - m_screenSeconds);
}

// An interstitial closed too early simply stays up, and the caller has to ask again. A rewarded
// video closes at once, even while waiting for its load, and its Skipped result is queued for
// update(). That load runs on, leaving the placement available for a later show.
void HouseAds::closeScreen() {
    if (m_screen == AdScreen::Interstitial) {
        if (closeWaitLeft() > kTimeTolerance) return;
        m_screen = AdScreen::None;
        debugLog("interstitial closed");
    } else if (m_screen == AdScreen::RewardedVideo) {
        logInfo("house ads: rewarded video of placement {} closed before its end; no reward", m_videoPlacement);
        m_due.push_back({.placement = m_videoPlacement, .result = RewardedResult::Skipped});
        m_dueFrame = frameNow();
        m_screen = AdScreen::None;
        m_videoPlacement = -1;
        m_videoLoading = false;
    }
}

void HouseAds::openCreative(const HouseCreative& creative) {
    // Calling an empty std::function throws, so without an openAddress callback the request does
    // nothing.
    if (m_desc.openAddress) m_desc.openAddress(creativeStoreLink(creative));
}

void HouseAds::setIconAdVisible(bool visible) {
    if (!m_iconAd) return;
    m_iconVisible = visible;
}

void HouseAds::setSceneAds(bool iconAd, bool nativeAd) {
    m_iconAd = iconAd;
    m_nativeAd = nativeAd;
    // A new scene starts with its icon ad visible, whatever was set for the last one.
    m_iconVisible = true;
}

bool HouseAds::isRewardedVideoAvailable(int placement) const {
    // The range check has to come before the array is indexed.
    if (!checkPlacement(placement, "availability asked")) return false;
    return m_placements[placement].available;
}

bool HouseAds::isRewardedVideoLoading(int placement) const {
    if (!checkPlacement(placement, "loading asked")) return false;
    return m_placements[placement].loading;
}

void HouseAds::loadRewardedVideo(int placement) {
    if (!checkPlacement(placement, "load")) return;
    Placement& p = m_placements[placement];
    // Asking again neither restarts a running countdown nor replaces a loaded video.
    if (p.available || p.loading) return;
    p.loading = true;
    p.loadLeft = m_desc.config.timings.rewardedLoadSeconds[static_cast<size_t>(placement)];
    p.loadFrame = frameNow();
    debugLog(fmt::format("loading a rewarded video for placement {}", placement));
}

void HouseAds::showRewardedVideo(int placement) {
    if (!checkPlacement(placement, "show")) return;
    if (m_screen != AdScreen::None) {
        logWarning("house ads: placement {} asked to show while a full-screen ad is up; ignored", placement);
        return;
    }
    Placement& p = m_placements[placement];
    if (!p.available) {
        logInfo("house ads: no rewarded video loaded for placement {}; reporting a failure", placement);
        // Queued rather than delivered here, so the caller's listeners don't run inside its own
        // call.
        m_due.push_back({.placement = placement, .result = RewardedResult::Failed});
        m_dueFrame = frameNow();
        return;
    }
    // Used up when it starts, so closing it early doesn't give it back.
    p.available = false;
    open(AdScreen::RewardedVideo, placement);
    m_videoLoading = false;
    logInfo("house ads: rewarded video of placement {} playing", placement);
}

void HouseAds::showRewardedVideo() {
    if (m_screen != AdScreen::None) {
        logWarning("house ads: a rewarded video asked for while a full-screen ad is up; ignored");
        return;
    }
    // Placement 1 is preferred; 0 is used only when 1 has nothing loaded.
    for (int p : {1, 0})
        if (m_placements[p].available) {
            showRewardedVideo(p);
            return;
        }
    // Nothing loaded: the video screen opens at once and plays when placement 1 has loaded.
    loadRewardedVideo(1);
    open(AdScreen::RewardedVideo, 1);
    // Must be set, or update() would count the wait for the load as watch time and could report
    // Completed for a video that never played.
    m_videoLoading = true;
    debugLog("no rewarded video ready; placement 1 plays once it has loaded");
}

void HouseAds::openRatePage() {
    const std::string& package = m_desc.config.appPackage;
    if (package.empty()) {
        logWarning("house ads: no package of this game configured; no rate page to open");
        return;
    }
    if (m_desc.openAddress) m_desc.openAddress("market://details?id=" + package);
}

void HouseAds::openMoreAppsPage() {
    const std::string& address = m_desc.config.moreAppsAddress;
    if (address.empty()) {
        logWarning("house ads: no more-apps page configured");
        return;
    }
    if (m_desc.openAddress) m_desc.openAddress(address);
}

void HouseAds::fetchCrossPromotion(const CrossPromotionConfig&) {
    refreshList();
    deliverCrossPromotion({.ok = true, .error = {}, .entryCount = static_cast<int>(crossPromotionList().size())});
}

} // namespace engine
