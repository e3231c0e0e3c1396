/*
 * Owns one implementation of each outside service and drives those that need time once per frame.
 * Each setter takes ownership of a replacement or, given null, builds the local default, so the
 * accessors can dereference their pointers once construction is done. Replacing a service destroys
 * the old one, so references to it must not be kept across a set call.
 */
#include "engine/services/Services.h"

#include "engine/prefs/PrefStore.h"
#include "engine/services/AdScreens.h"
#include "engine/services/HouseAds.h"

namespace engine {

// AdScreens is built while the service pointers are still null, since the body fills them
// afterwards; its constructor must therefore not use ads(), toast() or the like.
Services::Services(Engine& engine) : m_engine(engine), m_screens(std::make_unique<AdScreens>(engine, *this)) {
    setAds(nullptr);
    setAnalytics(nullptr);
    setToast(nullptr);
    setWeb(nullptr);
    setQuit(nullptr);
    setNetwork(nullptr);
}

// Defined here because the header only forward-declares AdScreens, and unique_ptr needs the
// complete type to delete it. The screens are the last member, so they go before the services.
Services::~Services() = default;

void Services::setAds(std::unique_ptr<AdService> ads) {
    // The opener below looks up web() at each call rather than holding the current one, so links
    // follow a later setWeb().
    if (!ads) {
        // The house service until content hands over the configuration it ships or fetched.
        ads = std::make_unique<HouseAds>(HouseAdsDesc{
            .config = {}, .openAddress = [this](std::string_view address) { return web().open(address); },
            .clock = &m_engine.clock(), .debugMode = false});
    }
    // Must run before the assignment, which destroys the old service and whatever listeners it
    // still holds. On the constructor's call there is no old service.
    if (m_ads) ads->takeListenersFrom(*m_ads);
    m_ads = std::move(ads);
}

void Services::setAnalytics(std::unique_ptr<AnalyticsService> analytics) {
    m_analytics = analytics ? std::move(analytics)
                            : std::make_unique<FileAnalytics>(FileAnalyticsDesc{.folder = m_engine.dataFolder()});
}

void Services::setToast(std::unique_ptr<ToastService> toast) {
    m_toast = toast ? std::move(toast) : std::make_unique<LocalToast>(LocalToastDesc{.clock = &m_engine.clock()});
}

void Services::setWeb(std::unique_ptr<WebOpener> web) {
    m_web = web ? std::move(web) : std::make_unique<DesktopWebOpener>();
}

void Services::setQuit(std::unique_ptr<QuitService> quit) {
    m_quit = quit ? std::move(quit) : std::make_unique<LocalQuit>();
}

void Services::setNetwork(std::unique_ptr<NetworkService> network) {
    m_network = network ? std::move(network) : std::make_unique<LocalNetwork>();
}

RecordingServices Services::installRecordingFakes() {
    auto ads = std::make_unique<RecordingAds>();
    auto analytics = std::make_unique<RecordingAnalytics>();
    auto toast = std::make_unique<RecordingToast>();
    auto web = std::make_unique<RecordingWebOpener>();
    auto quit = std::make_unique<LocalQuit>();
    auto network = std::make_unique<FakeNetwork>();
    // The references are taken while the pointers still own the fakes. Moving a unique_ptr does
    // not move its object, so they stay valid after the setters take over.
    RecordingServices out{*ads, *analytics, *toast, *web, *quit, *network};
    setAds(std::move(ads));
    setAnalytics(std::move(analytics));
    setToast(std::move(toast));
    setWeb(std::move(web));
    setQuit(std::move(quit));
    setNetwork(std::move(network));
    return out;
}

void Services::onPhase(FramePhase phase, float) {
    // Acting in one phase only keeps a frame's time from being counted more than once.
    if (phase != FramePhase::Input) return;
    // The real frame time, whatever the time scale: ads and toasts run on the real clock.
    const float realSeconds = m_engine.clock().unscaledDeltaTime();
    m_ads->update(realSeconds);
    m_toast->update(realSeconds);
    m_web->update();
    m_screens->sync();
}

bool toastIfProgressCannotBeSaved(Engine& engine) {
    // The store is asked for only when the engine has one. False therefore means either that there
    // is no store or that it can save.
    if (!engine.hasPrefs() || engine.prefs().canSave()) return false;
    engine.subsystem<Services>().toast().show(kProgressNotSavedText, ToastLength::Long);
    return true;
}

} // namespace engine
