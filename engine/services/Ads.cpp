// The ad service's shared part (listeners, cross-promotion list, debug log) and the local service.
#include "engine/services/Ads.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/time/Clock.h"

namespace engine {
namespace {
// Remaining times at or below this count as run out (frame times summed in floating point).
constexpr float kTimeTolerance = 1e-5f;

// NaN needs its own test because NaN < 0 is false. Let through, it would make a countdown that
// never ends, since no comparison with the tolerance would come out true.
float checkedSeconds(float seconds, std::string_view field) {
    if (std::isnan(seconds) || seconds < 0) {
        logWarning("local ads: {} = {} is not a time; using 0", field, seconds);
        return 0;
    }
    return seconds;
}
} // namespace

// The name is appended unchanged, so it has to be a valid package name already.
std::string storeLinkFor(std::string_view packageName) { return "market://details?id=" + std::string(packageName); }

// There is no default case, so a compiler can warn when a new position is not handled; the "?" is
// for values outside the enumeration. The views point at literals and stay valid.
std::string_view toString(BannerPosition position) {
    switch (position) {
    case BannerPosition::Top: return "top";
    case BannerPosition::Bottom: return "bottom";
    case BannerPosition::TopLeft: return "top left";
    case BannerPosition::TopRight: return "top right";
    case BannerPosition::BottomLeft: return "bottom left";
    case BannerPosition::BottomRight: return "bottom right";
    }
    return "?";
}

std::string_view toString(RewardedResult result) {
    switch (result) {
    case RewardedResult::Completed: return "completed";
    case RewardedResult::Skipped: return "skipped";
    case RewardedResult::Failed: return "failed";
    }
    return "?";
}

// --- shared part ----------------------------------------------------------------------------------

ServiceListenerId AdService::addRewardedListener(std::function<void(const RewardedVideoEvent&)> listener) {
    // An id of 0 stands for "not added"; setRewardedListener() depends on it.
    if (!listener) {
        logWarning("ads: an empty rewarded-video listener was not added");
        return 0;
    }
    m_listeners.push_back({.id = m_nextListener, .key = {}, .rewarded = std::move(listener), .crossPromotion = {}});
    // Both kinds of listener draw from this one counter, so removeListener() needs only the id and
    // not the kind.
    return m_nextListener++;
}

ServiceListenerId AdService::setRewardedListener(std::string key,
                                                 std::function<void(const RewardedVideoEvent&)> listener) {
    // The old holder of the key goes first, even if the new listener turns out to be empty; such a
    // call therefore just removes it and returns 0. An empty key replaces nothing. The new
    // listener goes to the end of the delivery order.
    std::erase_if(m_listeners, [&](const Listener& l) { return !key.empty() && l.key == key; });
    const ServiceListenerId id = addRewardedListener(std::move(listener));
    // The entry just added is the last one. When nothing was added, back() would be somebody
    // else's entry or not exist at all, hence the test.
    if (id) m_listeners.back().key = std::move(key);
    return id;
}

// Listeners added without a key hold an empty one, so asking for an empty key finds those.
bool AdService::hasListener(std::string_view key) const {
    return std::any_of(m_listeners.begin(), m_listeners.end(), [&](const Listener& l) { return l.key == key; });
}

ServiceListenerId AdService::addCrossPromotionListener(
    std::function<void(const CrossPromotionFetchResult&)> listener) {
    if (!listener) {
        logWarning("ads: an empty cross-promotion listener was not added");
        return 0;
    }
    // The rewarded callback stays empty, which is how deliverRewarded() knows to pass this entry
    // by.
    m_listeners.push_back({.id = m_nextListener, .key = {}, .rewarded = {}, .crossPromotion = std::move(listener)});
    return m_nextListener++;
}

void AdService::removeListener(ServiceListenerId id) {
    std::erase_if(m_listeners, [&](const Listener& l) { return l.id == id; });
}

// The listeners get new ids because each service counts on its own and the old ids could clash
// with ones given out here. Ids from the other service are no longer usable afterwards, but keys
// are kept. The other service must be a different object, as its list is walked while this one
// grows.
void AdService::takeListenersFrom(AdService& other) {
    for (auto& l : other.m_listeners) {
        l.id = m_nextListener++;
        m_listeners.push_back(std::move(l));
    }
    other.m_listeners.clear();
}

void AdService::deliverRewarded(const RewardedVideoEvent& event) {
    // Walks a copy: a listener may add or remove listeners.
    const std::vector<Listener> listeners = m_listeners;
    // Because of the copy, a listener removed during the walk is still called this time, and one
    // added is first called at the next event.
    for (const Listener& l : listeners)
        if (l.rewarded) l.rewarded(event);
}

void AdService::deliverCrossPromotion(const CrossPromotionFetchResult& result) {
    // Walks a copy: a listener may add or remove listeners.
    const std::vector<Listener> listeners = m_listeners;
    for (const Listener& l : listeners)
        if (l.crossPromotion) l.crossPromotion(result);
}

// Guards the indexing in the callers: they cast the placement to size_t, where a negative number
// would become a huge index.
bool AdService::checkPlacement(int placement, std::string_view operation) const {
    if (placement >= 0 && placement < rewardedPlacementCount()) return true;
    logWarning("ads ({}): {} for placement {}, but placements are 0..{}; nothing done", name(), operation, placement,
               rewardedPlacementCount() - 1);
    return false;
}

void AdService::setCrossPromotionList(std::vector<CrossPromotionEntry> entries) {
    m_crossPromotion = std::move(entries);
    // The old position may lie beyond the new list, and a new list is to begin with its first
    // entry.
    m_nextEntry = 0;
}

std::optional<CrossPromotionEntry> AdService::nextCrossPromotionEntry() {
    if (m_crossPromotion.empty()) return std::nullopt;
    // Wraps before reading, so the index may rest one past the end between calls. Three entries
    // come out as 0, 1, 2, 0.
    if (m_nextEntry >= m_crossPromotion.size()) m_nextEntry = 0;
    return m_crossPromotion[m_nextEntry++];
}

std::vector<std::string> AdService::crossPromotionPackages() const {
    std::vector<std::string> out;
    out.reserve(m_crossPromotion.size());
    for (auto& e : m_crossPromotion) out.push_back(e.packageName);
    return out;
}

void AdService::debugLog(std::string_view line) const {
    if (m_debugMode) logInfo("ads: {}", line);
}

// --- local service --------------------------------------------------------------------------------

LocalAds::LocalAds(LocalAdsDesc desc) : m_desc(std::move(desc)) {
    // At least one placement must exist, since showRewardedVideo() without an argument falls back
    // to placement 0. A request for 0 becomes 1.
    if (m_desc.rewardedPlacements < 1 || m_desc.rewardedPlacements > kMaxPlacements) {
        const int fixed = std::clamp(m_desc.rewardedPlacements, 1, kMaxPlacements);
        logWarning("local ads: {} rewarded placements asked for; using {}", m_desc.rewardedPlacements, fixed);
        m_desc.rewardedPlacements = fixed;
    }
    m_desc.rewardedLoadSeconds = checkedSeconds(m_desc.rewardedLoadSeconds, "rewardedLoadSeconds");
    m_desc.rewardedWatchSeconds = checkedSeconds(m_desc.rewardedWatchSeconds, "rewardedWatchSeconds");
    m_placements.resize(static_cast<size_t>(m_desc.rewardedPlacements));
    setDebugMode(m_desc.debugMode);
    // The base class gets a copy; the description keeps its own list, which update() hands out
    // again after a fetch.
    setCrossPromotionList(m_desc.crossPromotion);
}

uint64_t LocalAds::frameNow() const { return m_desc.clock ? m_desc.clock->frameCount() : 0; }

// Keeps a request from completing in the frame that made it, even with a duration of 0: one made
// in frame 10 can finish from frame 11 on. Without a clock every frame counts as over, so the next
// update() may finish it.
bool LocalAds::isFrameOver(uint64_t frame) const { return !m_desc.clock || m_desc.clock->frameCount() != frame; }

void LocalAds::update(float realSeconds) {
    // A NaN would spread into the countdowns and they would never run out. With 0 the timers stand
    // still, but waiting results are still delivered.
    if (std::isnan(realSeconds) || realSeconds < 0) realSeconds = 0;
    // Results of earlier frames go first. Listeners may call back into the service (a new load,
    // a new show), so the due ones are taken out before any is delivered.
    std::vector<RewardedVideoEvent> due;
    // The test also collects: it copies a due event out just before its entry is erased. Whatever
    // listeners queue during delivery stays in m_queued for a later update.
    std::erase_if(m_queued, [&](const Queued& q) {
        if (!isFrameOver(q.frame)) return false;
        due.push_back(q.event);
        return true;
    });
    for (auto& e : due) deliverRewarded(e);

    for (size_t p = 0; p < m_placements.size(); ++p) {
        Placement& placement = m_placements[p];
        // The frame that asked for the load does not count toward it. A 1 s load asked for in
        // frame 5, with frames of 0.25 s, is ready in frame 9.
        if (!placement.loading || !isFrameOver(placement.loadFrame)) continue;
        placement.loadLeft -= realSeconds;
        if (placement.loadLeft <= kTimeTolerance) {
            placement.loading = false;
            placement.available = true;
            logInfo("local ads: rewarded video for placement {} loaded", p);
        }
    }
    // Comes after the loads, so a waiting show starts in the same update that finishes its video.
    // Being the other branch, the watch countdown does not run in that update.
    if (m_pendingShow >= 0 && m_showing < 0 && m_placements[static_cast<size_t>(m_pendingShow)].available) {
        startShowing(m_pendingShow);
    } else if (m_showing >= 0 && isFrameOver(m_showFrame)) {
        m_watchLeft -= realSeconds;
        if (m_watchLeft <= kTimeTolerance) {
            const RewardedVideoEvent event{.placement = m_showing, .result = m_desc.rewardedOutcome};
            // Cleared before delivery, so a listener can start the next video from inside its
            // callback; the event above has already saved the placement.
            m_showing = -1;
            logInfo("local ads: rewarded video of placement {} {}", event.placement, toString(event.result));
            deliverRewarded(event);
        }
    }
    if (m_fetchPending && isFrameOver(m_fetchFrame)) {
        // Cleared first, so a listener may ask for another fetch. The list is in place before they
        // are called, and its rotation starts over.
        m_fetchPending = false;
        setCrossPromotionList(m_desc.crossPromotion);
        deliverCrossPromotion({.ok = true, .error = {}, .entryCount = static_cast<int>(crossPromotionList().size())});
    }
}

void LocalAds::showBanner(BannerPosition position, BannerSize size) {
    logInfo("local ads: {} banner shown at the {}", size == BannerSize::Large ? "large" : "standard",
            toString(position));
    m_bannerShown = true;
    m_bannerPosition = position;
}

void LocalAds::hideBanner() {
    logInfo("local ads: banner hidden");
    m_bannerShown = false;
}

// The ad counts as shown and closed in one step, so there is no screen state to wait for. One that
// is not ready does not raise the count.
void LocalAds::showInterstitial() {
    if (!m_desc.interstitialReady) {
        logInfo("local ads: interstitial asked for, none ready");
        return;
    }
    ++m_interstitials;
    logInfo("local ads: interstitial shown (and closed)");
}

void LocalAds::setIconAdVisible(bool visible) {
    if (!m_desc.iconAd) return;
    m_iconVisible = visible;
    logInfo("local ads: icon ad {}", visible ? "shown" : "hidden");
}

void LocalAds::setSceneAds(bool iconAd, bool nativeAd) {
    m_desc.iconAd = iconAd;
    m_desc.nativeAd = nativeAd;
    // A new scene starts with its icon visible, so hiding it in the scene before does not carry
    // over.
    m_iconVisible = true;
}

bool LocalAds::isRewardedVideoAvailable(int placement) const {
    if (!checkPlacement(placement, "availability asked")) return false;
    return m_placements[static_cast<size_t>(placement)].available;
}

bool LocalAds::isRewardedVideoLoading(int placement) const {
    if (!checkPlacement(placement, "loading asked")) return false;
    return m_placements[static_cast<size_t>(placement)].loading;
}

void LocalAds::loadRewardedVideo(int placement) {
    if (!checkPlacement(placement, "load")) return;
    Placement& p = m_placements[static_cast<size_t>(placement)];
    // A loaded video is kept, and asking again during a load does not restart its countdown.
    if (p.available || p.loading) return;
    logInfo("local ads: loading a rewarded video for placement {}", placement);
    p.loading = true;
    p.loadLeft = m_desc.rewardedLoadSeconds;
    p.loadFrame = frameNow();
}

// Callers make sure that the placement is valid and loaded and that nothing is on screen. The
// video is used up here, so the placement has to load again, and a direct show also drops a
// waiting request.
void LocalAds::startShowing(int placement) {
    m_pendingShow = -1; // one request, one video
    m_placements[static_cast<size_t>(placement)].available = false;
    m_showing = placement;
    m_watchLeft = m_desc.rewardedWatchSeconds;
    m_showFrame = frameNow();
    logInfo("local ads: showing the rewarded video of placement {} for {} s", placement, m_watchLeft);
}

void LocalAds::showRewardedVideo(int placement) {
    if (!checkPlacement(placement, "show")) return;
    if (m_showing >= 0) {
        logWarning("local ads: placement {} asked to show while placement {} is on screen; ignored", placement,
                   m_showing);
        return;
    }
    if (!m_placements[static_cast<size_t>(placement)].available) {
        logInfo("local ads: no rewarded video loaded for placement {}; reporting a failure", placement);
        // Queued and not delivered here, so the listener does not run inside the caller's own
        // call; a later update() reports the failure.
        m_queued.push_back({.event = {.placement = placement, .result = RewardedResult::Failed}, .frame = frameNow()});
        return;
    }
    startShowing(placement);
}

void LocalAds::showRewardedVideo() {
    if (m_showing >= 0) {
        logWarning("local ads: a rewarded video asked for while placement {} is on screen; ignored", m_showing);
        return;
    }
    // The lowest-numbered loaded placement wins.
    for (size_t p = 0; p < m_placements.size(); ++p)
        if (m_placements[p].available) {
            startShowing(static_cast<int>(p));
            return;
        }
    // Nothing is reported as failed here; the request waits for update(). If placement 0 is
    // already loading, the call below changes nothing and the wait is for that load.
    m_pendingShow = 0;
    loadRewardedVideo(0);
    logInfo("local ads: no rewarded video ready; placement 0 shows once it has loaded");
}

void LocalAds::openRatePage() {
    ++m_rateRequests;
    logInfo("local ads: rate page asked for");
}

void LocalAds::openMoreAppsPage() {
    ++m_moreAppsRequests;
    logInfo("local ads: more-apps page asked for");
}

// Nothing is downloaded: the configuration only decides which source the debug line names.
// update() delivers the local list in a later frame, and requests repeated before then end in a
// single delivery.
void LocalAds::fetchCrossPromotion(const CrossPromotionConfig& config) {
    const std::string_view from = config.source == CrossPromotionSource::Global ? std::string_view(config.globalAddress)
                                  : config.source == CrossPromotionSource::AlternativeGlobal
                                      ? std::string_view(config.alternativeAddress)
                                      : std::string_view("the local list");
    debugLog(fmt::format("cross-promotion configuration from {}", from));
    m_fetchPending = true;
    m_fetchFrame = frameNow();
}

} // namespace engine
