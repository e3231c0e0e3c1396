#pragma once
// Recording fakes of the outside services, for tests: each records what was asked of it, in
// order, and answers as the test sets it up. Install them all with Services::installRecordingFakes().
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/Ads.h"
#include "engine/services/Analytics.h"
#include "engine/services/Device.h"
#include "engine/services/Toast.h"
#include "engine/services/WebAddress.h"

namespace engine {

enum class AdCallKind {
    ShowBanner, HideBanner, ShowInterstitial, SetIconAdVisible,
    LoadRewarded, ShowRewarded, ShowRewardedAny, RatePage, MoreAppsPage, FetchCrossPromotion,
};
std::string_view toString(AdCallKind kind);

struct AdCall {
    AdCallKind kind = AdCallKind::ShowBanner;
    int placement = -1; // LoadRewarded, ShowRewarded
    BannerPosition position = BannerPosition::Top; // ShowBanner
    BannerSize size = BannerSize::Large;           // ShowBanner
    bool visible = false;                          // SetIconAdVisible
    bool operator==(const AdCall&) const = default;
};

// Records every call (questions such as isRewardedVideoAvailable are not calls). Nothing happens
// on its own: the test makes videos available and ends them.
class RecordingAds final : public AdService {
public:
    explicit RecordingAds(int placements = 2);

    std::string_view name() const override { return "recording"; }
    void update(float) override {}
    void showBanner(BannerPosition position, BannerSize size = BannerSize::Large) override;
    void hideBanner() override;
    bool isInterstitialReady() const override { return m_interstitialReady; }
    void showInterstitial() override;
    bool hasIconAd() const override { return m_iconAd; }
    bool hasNativeAd() const override { return m_nativeAd; }
    void setIconAdVisible(bool visible) override;
    int rewardedPlacementCount() const override { return static_cast<int>(m_available.size()); }
    bool isRewardedVideoAvailable(int placement) const override;
    void loadRewardedVideo(int placement) override;
    // Records; an available placement then shows (and is used up), others show nothing.
    void showRewardedVideo(int placement) override;
    void showRewardedVideo() override;
    bool isShowingRewardedVideo() const override { return m_showing >= 0; }
    void openRatePage() override;
    void openMoreAppsPage() override;
    void fetchCrossPromotion(const CrossPromotionConfig& config) override;

    const std::vector<AdCall>& calls() const { return m_calls; }
    int count(AdCallKind kind) const;
    void clearCalls() { m_calls.clear(); }
    std::string describe() const; // one call per line, for failure messages
    const CrossPromotionConfig& lastFetchConfig() const { return m_lastFetch; }

    // What the fake answers.
    void setRewardedAvailable(int placement, bool available);
    void setInterstitialReady(bool ready) { m_interstitialReady = ready; }
    void setSceneAds(bool iconAd, bool nativeAd) {
        m_iconAd = iconAd;
        m_nativeAd = nativeAd;
    }
    // Ends a rewarded video with `result`; the listeners hear it at once.
    void finishRewardedVideo(int placement, RewardedResult result = RewardedResult::Completed);
    // Answers a fetch at once; with ok, `entries` replace the list.
    void finishCrossPromotionFetch(bool ok, std::vector<CrossPromotionEntry> entries = {}, std::string error = {});

private:
    std::vector<AdCall> m_calls;
    std::vector<bool> m_available;
    int m_showing = -1;
    bool m_interstitialReady = true;
    bool m_iconAd = false;
    bool m_nativeAd = false;
    CrossPromotionConfig m_lastFetch;
};

struct AnalyticsEvent {
    std::string group{};
    std::string detail{};
    bool operator==(const AnalyticsEvent&) const = default;
};

class RecordingAnalytics final : public AnalyticsService {
public:
    std::string_view name() const override { return "recording"; }
    void levelEvent(std::string_view group, std::string_view detail) override {
        m_events.push_back({std::string(group), std::string(detail)});
    }
    const std::vector<AnalyticsEvent>& events() const { return m_events; }
    void clear() { m_events.clear(); }

private:
    std::vector<AnalyticsEvent> m_events;
};

struct ToastRecord {
    std::string text{};
    float seconds = 0;
    bool operator==(const ToastRecord&) const = default;
};

// Records accepted toasts (refusals are only logged, as by every toast service).
class RecordingToast final : public ToastService {
public:
    std::string_view name() const override { return "recording"; }
    void update(float) override {}
    const std::vector<ToastRecord>& shown() const { return m_shown; }
    std::vector<std::string> texts() const;
    void clear() { m_shown.clear(); }

protected:
    void present(std::string_view text, float seconds) override { m_shown.push_back({std::string(text), seconds}); }

private:
    std::vector<ToastRecord> m_shown;
};

// Records the addresses it was asked to open (after the common check) and the refused ones.
class RecordingWebOpener final : public WebOpener {
public:
    std::string_view name() const override { return "recording"; }
    const std::vector<std::string>& opened() const { return m_opened; }
    const std::vector<std::string>& refusedAddresses() const { return m_refused; }
    bool launchSucceeds = true; // false: as if the helper could not be started

protected:
    bool launch(const std::string& address) override {
        m_opened.push_back(address);
        return launchSucceeds;
    }
    void refused(std::string_view address, WebAddressFault) override { m_refused.emplace_back(address); }

private:
    std::vector<std::string> m_opened;
    std::vector<std::string> m_refused;
};

} // namespace engine
