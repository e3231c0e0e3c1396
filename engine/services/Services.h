#pragma once
// The outside services, reached by game code through one subsystem:
//
//   auto& services = engine.subsystem<engine::Services>();
//   services.analytics().levelEvent("Start_L_", "12");
//   if (!engine::isReachable(services.network().reachability()))
//       services.toast().show("No Internet Connection");
//   services.ads().addRewardedListener([](const engine::RewardedVideoEvent& e) { ... });
//
// Created with the local implementations: HouseAds (with no creatives until content applies its
// configuration), FileAnalytics in the engine's data folder,
// LocalToast, DesktopWebOpener, LocalQuit, LocalNetwork, and QualitySettings. Tests swap in the
// recording fakes with installRecordingFakes(). Each frame, in the Input phase, the ads and the
// toast advance by the real frame time (so they run on while the game clock is stopped) and the
// web opener does its housekeeping; then AdScreens mirrors the house ads and the local toast on
// screen (engine/services/AdScreens.h).
#include <memory>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/services/Ads.h"
#include "engine/services/Analytics.h"
#include "engine/services/Device.h"
#include "engine/services/Quality.h"
#include "engine/services/RecordingServices.h"
#include "engine/services/Toast.h"
#include "engine/services/WebAddress.h"

namespace engine {

// The fakes installed by Services::installRecordingFakes(); they live as long as they stay installed.
class AdScreens;

struct RecordingServices {
    RecordingAds& ads;
    RecordingAnalytics& analytics;
    RecordingToast& toast;
    RecordingWebOpener& web;
    LocalQuit& quit;
    FakeNetwork& network;
};

class Services final : public Subsystem {
public:
    explicit Services(Engine& engine);
    ~Services() override;
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    AdService& ads() { return *m_ads; }
    AnalyticsService& analytics() { return *m_analytics; }
    ToastService& toast() { return *m_toast; }
    WebOpener& web() { return *m_web; }
    QuitService& quit() { return *m_quit; }
    NetworkService& network() { return *m_network; }
    QualitySettings& quality() { return m_quality; }
    // The ad and toast screens (widgets made on first use).
    AdScreens& screens() { return *m_screens; }

    // Replace one service; nullptr puts the local implementation back. The ad service's listeners
    // move to the new one, so game code that listens keeps listening.
    void setAds(std::unique_ptr<AdService> ads);
    void setAnalytics(std::unique_ptr<AnalyticsService> analytics);
    void setToast(std::unique_ptr<ToastService> toast);
    void setWeb(std::unique_ptr<WebOpener> web);
    void setQuit(std::unique_ptr<QuitService> quit);
    void setNetwork(std::unique_ptr<NetworkService> network);

    // Installs a recording fake of every service but the quality levels, and returns them.
    RecordingServices installRecordingFakes();

    void onPhase(FramePhase phase, float seconds) override;

private:
    Engine& m_engine;
    std::unique_ptr<AdService> m_ads;
    std::unique_ptr<AnalyticsService> m_analytics;
    std::unique_ptr<ToastService> m_toast;
    std::unique_ptr<WebOpener> m_web;
    std::unique_ptr<QuitService> m_quit;
    std::unique_ptr<NetworkService> m_network;
    QualitySettings m_quality;
    std::unique_ptr<AdScreens> m_screens;
};

// What the player reads when this session's progress will not be kept (the store's file cannot be
// written: a full disk, a read-only folder; the log says which).
inline constexpr std::string_view kProgressNotSavedText = "Progress cannot be saved";

// Shows kProgressNotSavedText as a long toast when the engine's preference store cannot save, and
// says whether it did. The game calls it once, at start.
bool toastIfProgressCannotBeSaved(Engine& engine);

} // namespace engine
