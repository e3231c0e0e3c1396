// The Services subsystem: local implementations by default, recording fakes for tests, listeners
// that survive a swap, quality levels, quit and the settable network.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "engine/services/Services.h"
#include "support/LogCapture.h"

using namespace engine;
using testing_support::LogCapture;

namespace {

TEST(Services, StartWithTheLocalImplementations) {
    Engine engine;
    Services& services = engine.subsystem<Services>();
    // No setup was done, so these are what a new engine gives to game code before anything is
    // swapped.
    EXPECT_EQ(services.ads().name(), "house");
    EXPECT_EQ(services.analytics().name(), "file");
    EXPECT_EQ(services.toast().name(), "local");
    EXPECT_EQ(services.web().name(), "desktop");
    EXPECT_EQ(services.network().name(), "local");
    EXPECT_FALSE(services.quit().isQuitRequested());
    EXPECT_EQ(services.quality().level(), 2);
}

TEST(Services, RecordingFakesRecordWhatGameCodeAsks) {
    Engine engine;
    Services& services = engine.subsystem<Services>();
    RecordingServices fakes = services.installRecordingFakes();
    // The returned set refers to the very objects now installed, not to copies, so what game code
    // asks of the services can be read back through it.
    EXPECT_EQ(&services.ads(), &fakes.ads);

    services.analytics().levelEvent("Start_L_", "3");
    services.analytics().levelEvent("MainMenu", "_Play");
    services.toast().show("No Internet Connection");
    services.web().open("https://example.com/privacy");
    // The web service accepts the https address and refuses the file one. The fake keeps the two
    // apart, so a test can see that the refused address was asked for but not opened.
    services.web().open("file:///etc/passwd");
    services.quit().requestQuit();
    services.ads().showBanner(BannerPosition::TopLeft);
    services.ads().showInterstitial();
    services.ads().loadRewardedVideo(1);
    services.ads().showRewardedVideo(1);
    services.ads().openRatePage();

    EXPECT_EQ(fakes.analytics.events(),
              (std::vector<AnalyticsEvent>{{"Start_L_", "3"}, {"MainMenu", "_Play"}}));
    // show() was given no length, so the record must carry the short duration.
    EXPECT_EQ(fakes.toast.shown(), (std::vector<ToastRecord>{{"No Internet Connection", kToastShortSeconds}}));
    EXPECT_EQ(fakes.web.opened(), std::vector<std::string>{"https://example.com/privacy"});
    EXPECT_EQ(fakes.web.refusedAddresses(), std::vector<std::string>{"file:///etc/passwd"});
    EXPECT_TRUE(fakes.quit.isQuitRequested());
    EXPECT_EQ(fakes.quit.requestCount(), 1);
    // The calls are compared in order and with all their fields; those not named here must have
    // their default values, so a stray placement or position would fail too.
    const std::vector<AdCall> expected{
        {.kind = AdCallKind::ShowBanner, .position = BannerPosition::TopLeft},
        {.kind = AdCallKind::ShowInterstitial},
        {.kind = AdCallKind::LoadRewarded, .placement = 1},
        {.kind = AdCallKind::ShowRewarded, .placement = 1},
        {.kind = AdCallKind::RatePage},
    };
    EXPECT_EQ(fakes.ads.calls(), expected) << fakes.ads.describe();
    // loadRewardedVideo() on the fake is recorded but makes nothing available; a test has to call
    // setRewardedAvailable() for that.
    EXPECT_FALSE(fakes.ads.isShowingRewardedVideo()); // nothing was available to show
}

TEST(Services, RewardedListenersSurviveASwapOfTheAdService) {
    Engine engine;
    Services& services = engine.subsystem<Services>();
    int coins = 0;
    // Added while the house service is installed, before the swap. The listener must be carried
    // over to the fake and back again without being added anew.
    services.ads().addRewardedListener([&](const RewardedVideoEvent& e) {
        if (e.result == RewardedResult::Completed) coins += 100;
    });
    RecordingServices fakes = services.installRecordingFakes();
    // The fake shows a video only when one was made available, so this has to come before the show
    // call.
    fakes.ads.setRewardedAvailable(0, true);
    services.ads().showRewardedVideo(0);
    EXPECT_TRUE(fakes.ads.isShowingRewardedVideo());
    fakes.ads.finishRewardedVideo(0);
    // The test may finish a placement that was never shown. This and the line before pay 100 coins
    // each, while the skipped one pays nothing, which makes 200.
    fakes.ads.finishRewardedVideo(1);
    fakes.ads.finishRewardedVideo(1, RewardedResult::Skipped);
    EXPECT_EQ(coins, 200);

    services.setAds(nullptr); // back to the house service, listeners and all
    EXPECT_EQ(services.ads().name(), "house");
    // The failure reaches the same listener in the next frame, but only a completed video pays, so
    // the coins stay at 200.
    services.ads().showRewardedVideo(0); // none loaded: a failure next frame
    engine.step(0.1f);
    EXPECT_EQ(coins, 200);
}

TEST(Services, TheFakeNetworkAnswersAsSet) {
    Engine engine;
    RecordingServices fakes = engine.subsystem<Services>().installRecordingFakes();
    // Asked for after the fakes are installed: a reference taken earlier would be to the service
    // they replaced.
    NetworkService& network = engine.subsystem<Services>().network();
    EXPECT_TRUE(isReachable(network.reachability()));
    fakes.network.setReachability(NetworkReachability::NotReachable);
    EXPECT_FALSE(isReachable(network.reachability()));
    fakes.network.setReachability(NetworkReachability::ViaCarrierData);
    EXPECT_TRUE(isReachable(network.reachability()));
    // Each of the three reachability() calls above counts as a question, so a test can tell
    // whether game code asked at all.
    EXPECT_EQ(fakes.network.questionCount(), 3);
}

TEST(Services, TheRecordingAdsAnswerFetchesAsTold) {
    RecordingAds ads;
    std::vector<CrossPromotionFetchResult> results;
    ads.addCrossPromotionListener([&](const CrossPromotionFetchResult& r) { results.push_back(r); });
    ads.fetchCrossPromotion({.source = CrossPromotionSource::AlternativeGlobal, .alternativeAddress = "https://b"});
    EXPECT_EQ(ads.lastFetchConfig().alternativeAddress, "https://b");
    // The fake never answers a fetch by itself: the test sends each answer by hand. Two answers to
    // one fetch are possible, so the count of fetch calls at the end is still 1.
    ads.finishCrossPromotionFetch(false, {}, "No Ad File Found");
    ads.finishCrossPromotionFetch(true, {{.packageName = "com.maker.one"}});
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0].ok);
    EXPECT_EQ(results[0].error, "No Ad File Found");
    EXPECT_EQ(results[0].entryCount, 0);
    EXPECT_TRUE(results[1].ok);
    // The successful answer fills the list that the failed one had left empty.
    EXPECT_EQ(ads.crossPromotionPackages(), std::vector<std::string>{"com.maker.one"});
    EXPECT_EQ(ads.count(AdCallKind::FetchCrossPromotion), 1);
}

TEST(QualitySettings, ListenersHearOnlyChanges) {
    QualitySettings quality;
    EXPECT_EQ(quality.levelCount(), 3);
    EXPECT_EQ(quality.levelName(1), "Medium");
    EXPECT_EQ(quality.levelFromName("High"), 2);
    // An unknown name gives -1 and an index past the last gives an empty name, so callers have to
    // check before they use either.
    EXPECT_EQ(quality.levelFromName("Ultra"), -1);
    EXPECT_EQ(quality.levelName(3), "");
    std::vector<std::pair<int, int>> heard;
    const ServiceListenerId id = quality.addChangeListener([&](int level, int previous) {
        heard.emplace_back(level, previous);
    });
    // The level starts at 2, so the first call is heard as (1, 2), new level first. The repeated
    // call changes nothing and is not heard, and the next is heard as (0, 1).
    quality.setLevel(1);
    quality.setLevel(1); // the settings dialog sets it every frame
    quality.setLevel(0);
    quality.removeChangeListener(id);
    // A real change, from 0 to 2, but made after the listener was removed, so it must not appear
    // in the list.
    quality.setLevel(2);
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{1, 2}, {0, 1}}));
}

TEST(QualitySettings, LevelsOutsideTheRangeAreClampedWithALogLine) {
    LogCapture log;
    // The capture already runs, so the warning for the initial level is counted too. With two
    // names the last level is 1: 5 becomes 1, -4 becomes 0 and 9 becomes 1, one warning each.
    QualitySettings quality({.names = {"Low", "High"}, .initialLevel = 5});
    EXPECT_EQ(quality.level(), 1);
    quality.setLevel(-4);
    EXPECT_EQ(quality.level(), 0);
    quality.setLevel(9);
    EXPECT_EQ(quality.level(), 1);
    int warnings = 0;
    for (auto& l : log.lines) warnings += l.level == LogLevel::Warning;
    EXPECT_EQ(warnings, 3);
    // An empty list of names still leaves one level, so there is a valid level 0 to be at.
    QualitySettings none({.names = {}});
    EXPECT_EQ(none.levelCount(), 1);
}

} // namespace

namespace {

TEST(Services, TheToastSaysWhenProgressCannotBeSaved) {
    // Owns the store, because the engine is given just a plain pointer to it. The cases outlive
    // the engine made in each turn of the loop, so that pointer stays good.
    struct Case {
        const char* name;
        std::unique_ptr<PrefStore> store;
        std::vector<ToastRecord> expected;
    };
    Case cases[] = {
        {"store that saves", makeMemoryPrefStore(), {}},
        {"store that cannot save", makeUnsavedPrefStore(), {{std::string(kProgressNotSavedText), kToastLongSeconds}}},
    };
    // By reference, since a case holds a unique_ptr and cannot be copied.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine(EngineDesc{.prefs = c.store.get()});
        RecordingServices fakes = engine.subsystem<Services>().installRecordingFakes();
        // The return value must agree with the toast: true exactly when the message was shown.
        EXPECT_EQ(toastIfProgressCannotBeSaved(engine), !c.expected.empty());
        EXPECT_EQ(fakes.toast.shown(), c.expected);
    }
    // An engine without a store has nothing to warn about, which is not the same as a store that
    // cannot save.
    Engine withoutStore;
    EXPECT_FALSE(toastIfProgressCannotBeSaved(withoutStore));
}

} // namespace
