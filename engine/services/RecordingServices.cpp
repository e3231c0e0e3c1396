/*
 * Test doubles that write requests into lists instead of showing or sending anything. RecordingAds
 * appends an AdCall per request and changes its little state, which placements are available and
 * which video is showing, through showRewardedVideo(placement) and the test's setter and finish
 * methods. A test typically makes a placement available, lets the code under test ask for it, ends
 * the video to reach the listeners, then inspects calls(), count() or describe().
 */
#include "engine/services/RecordingServices.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace engine {

std::string_view toString(AdCallKind kind) {
    switch (kind) {
    case AdCallKind::ShowBanner: return "show banner";
    case AdCallKind::HideBanner: return "hide banner";
    case AdCallKind::ShowInterstitial: return "show interstitial";
    case AdCallKind::SetIconAdVisible: return "icon ad visible";
    case AdCallKind::LoadRewarded: return "load rewarded";
    case AdCallKind::ShowRewarded: return "show rewarded";
    case AdCallKind::ShowRewardedAny: return "show rewarded (any placement)";
    case AdCallKind::RatePage: return "rate page";
    case AdCallKind::MoreAppsPage: return "more-apps page";
    case AdCallKind::FetchCrossPromotion: return "fetch cross promotion";
    }
    // Reached only by a value that is none of the enumerators. With no default label, compilers
    // can warn when a new kind lacks its text.
    return "?";
}

RecordingAds::RecordingAds(int placements) {
    // Keeps the count positive before the cast to size_t, where a negative number would turn into
    // an enormous size.
    if (placements < 1) {
        logWarning("recording ads: {} placements asked for; using 1", placements);
        placements = 1;
    }
    m_available.assign(static_cast<size_t>(placements), false);
}

void RecordingAds::showBanner(BannerPosition position, BannerSize size) {
    m_calls.push_back({.kind = AdCallKind::ShowBanner, .position = position, .size = size});
}

void RecordingAds::hideBanner() { m_calls.push_back({.kind = AdCallKind::HideBanner}); }

void RecordingAds::showInterstitial() { m_calls.push_back({.kind = AdCallKind::ShowInterstitial}); }

void RecordingAds::setIconAdVisible(bool visible) {
    m_calls.push_back({.kind = AdCallKind::SetIconAdVisible, .visible = visible});
}

bool RecordingAds::isRewardedVideoAvailable(int placement) const {
    if (!checkPlacement(placement, "availability asked")) return false;
    return m_available[static_cast<size_t>(placement)];
}

void RecordingAds::loadRewardedVideo(int placement) {
    // Recorded before the placement is checked, so a request with a bad number still appears in
    // calls(). Loading makes nothing available; only setRewardedAvailable does that.
    m_calls.push_back({.kind = AdCallKind::LoadRewarded, .placement = placement});
    checkPlacement(placement, "load");
}

void RecordingAds::showRewardedVideo(int placement) {
    m_calls.push_back({.kind = AdCallKind::ShowRewarded, .placement = placement});
    if (!checkPlacement(placement, "show")) return;
    // Both conditions must hold. While placement 0 is showing, a request for an available
    // placement 1 is recorded, but 1 stays available and m_showing stays 0.
    if (m_available[static_cast<size_t>(placement)] && m_showing < 0) {
        m_available[static_cast<size_t>(placement)] = false;
        m_showing = placement;
    }
}

// Only records: it picks no placement, so isShowingRewardedVideo() does not change.
void RecordingAds::showRewardedVideo() { m_calls.push_back({.kind = AdCallKind::ShowRewardedAny}); }

void RecordingAds::openRatePage() { m_calls.push_back({.kind = AdCallKind::RatePage}); }

void RecordingAds::openMoreAppsPage() { m_calls.push_back({.kind = AdCallKind::MoreAppsPage}); }

void RecordingAds::fetchCrossPromotion(const CrossPromotionConfig& config) {
    m_calls.push_back({.kind = AdCallKind::FetchCrossPromotion});
    // AdCall has no field for the configuration, so it is kept apart, and each fetch overwrites
    // the one before.
    m_lastFetch = config;
}

int RecordingAds::count(AdCallKind kind) const {
    return static_cast<int>(std::count_if(m_calls.begin(), m_calls.end(), [&](auto& c) { return c.kind == kind; }));
}

std::string RecordingAds::describe() const {
    std::string out;
    for (const AdCall& c : m_calls) {
        out += toString(c.kind);
        // Only the kinds that use a field print it: loading placement 1 gives "load rewarded 1",
        // and hiding the icon ad gives "icon ad visible off".
        if (c.kind == AdCallKind::LoadRewarded || c.kind == AdCallKind::ShowRewarded)
            out += fmt::format(" {}", c.placement);
        if (c.kind == AdCallKind::ShowBanner) out += fmt::format(" at the {}", toString(c.position));
        if (c.kind == AdCallKind::SetIconAdVisible) out += c.visible ? " on" : " off";
        out += '\n';
    }
    return out;
}

void RecordingAds::setRewardedAvailable(int placement, bool available) {
    if (!checkPlacement(placement, "set available")) return;
    m_available[static_cast<size_t>(placement)] = available;
}

void RecordingAds::finishRewardedVideo(int placement, RewardedResult result) {
    // Cleared before delivery, so a listener already sees the video as over and can show the next
    // one. A result for a placement that is not showing is still delivered and leaves the current
    // video alone.
    if (m_showing == placement) m_showing = -1;
    deliverRewarded({.placement = placement, .result = result});
}

void RecordingAds::finishCrossPromotionFetch(bool ok, std::vector<CrossPromotionEntry> entries, std::string error) {
    // The list is replaced before the entries are counted below, so a success reports the new
    // count. A failure keeps the old list and reports its count together with the error.
    if (ok) setCrossPromotionList(std::move(entries));
    deliverCrossPromotion({.ok = ok,
                           .error = ok ? std::string() : std::move(error),
                           .entryCount = static_cast<int>(crossPromotionList().size())});
}

std::vector<std::string> RecordingToast::texts() const {
    std::vector<std::string> out;
    for (auto& t : m_shown) out.push_back(t.text);
    return out;
}

} // namespace engine
