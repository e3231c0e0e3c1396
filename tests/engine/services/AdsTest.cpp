// The local ad service driven by frames through the Services subsystem: rewarded videos that load
// and complete on the real clock, failures, the service's own pick, listeners, screen state and
// the cross-promotion list.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/services/Services.h"
#include "support/LogCapture.h"

using namespace engine;
using testing_support::LogCapture;

namespace {

// Seconds per step. The delays in the tests are multiples of it, so they convert to whole frames:
// 0.5 s is 5 steps.
constexpr float kFrame = 0.1f;

class LocalAdsTest : public ::testing::Test {
protected:
    Engine engine;
    Services& services = engine.subsystem<Services>();
    std::vector<RewardedVideoEvent> events;

    // Puts a LocalAds built from the description into the services and records its rewarded
    // events. The clock is always the engine's, whatever the description held. Ownership passes to
    // the services, but the returned reference stays good because moving the unique_ptr does not
    // move the object it points to.
    LocalAds& install(LocalAdsDesc desc) {
        desc.clock = &engine.clock();
        auto owned = std::make_unique<LocalAds>(std::move(desc));
        LocalAds& ads = *owned;
        services.setAds(std::move(owned));
        ads.addRewardedListener([this](const RewardedVideoEvent& e) { events.push_back(e); });
        return ads;
    }
    void step(int frames = 1) { engine.run(frames, kFrame); }
};

// The load and the video count real time: the same frames at any time scale.
class RewardedOnTheRealClock : public LocalAdsTest, public ::testing::WithParamInterface<float> {};

// The load of 0.5 s is still running after 4 frames and done after the fifth; the video of 2 s is
// silent for 19 frames and reports on the twentieth. Placement 0 stays unavailable throughout,
// since placements load separately.
TEST_P(RewardedOnTheRealClock, LoadsThenCompletesAfterTheirDelays) {
    engine.clock().setTimeScale(GetParam());
    LocalAds& ads = install({.rewardedLoadSeconds = 0.5f, .rewardedWatchSeconds = 2.0f});
    ads.loadRewardedVideo(1);
    EXPECT_TRUE(ads.isRewardedVideoLoading(1));
    step(4);
    EXPECT_FALSE(ads.isRewardedVideoAvailable(1));
    step();
    EXPECT_TRUE(ads.isRewardedVideoAvailable(1));
    EXPECT_FALSE(ads.isRewardedVideoAvailable(0));

    ads.showRewardedVideo(1);
    EXPECT_TRUE(ads.isShowingRewardedVideo());
    EXPECT_FALSE(ads.isRewardedVideoAvailable(1)); // used up
    step(19);
    EXPECT_TRUE(events.empty());
    step();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].placement, 1);
    EXPECT_EQ(events[0].result, RewardedResult::Completed);
    EXPECT_FALSE(ads.isShowingRewardedVideo());
    step(30);
    EXPECT_EQ(events.size(), 1u); // one video, one event
}

// Scale 0 would stop a scaled clock, so nothing would ever load; at 0.5 the load would take ten
// frames instead of five. Either would fail the checks if the service counted game time.
INSTANTIATE_TEST_SUITE_P(TimeScales, RewardedOnTheRealClock, ::testing::Values(1.0f, 0.0f, 0.5f));

// Asks for things from update(), in the middle of a frame.
class Asker : public Behaviour {
public:
    std::function<void()> once;

protected:
    void update() override {
        // An empty std::function throws when called, hence the test first. The exchange clears the
        // member before the call, so the request runs in one frame only and the callback may set a
        // new one.
        if (once) std::exchange(once, nullptr)();
    }
};

// The video lasts 0.3 s, three frames. The frame in which it is shown must not count: two further
// frames bring no event, and the third does. If the showing frame counted, the event would already
// be there after those two.
TEST_F(LocalAdsTest, AVideoShownDuringAFrameCountsFromTheNextFrame) {
    LocalAds& ads = install({.rewardedLoadSeconds = 0, .rewardedWatchSeconds = 0.3f});
    ads.loadRewardedVideo(0);
    step();
    ASSERT_TRUE(ads.isRewardedVideoAvailable(0));
    Asker& asker = engine.activeScene().createObject("Button").addComponent<Asker>();
    asker.once = [&] { ads.showRewardedVideo(0); };
    step(); // shown in this frame's update, after the services' update
    step(2);
    EXPECT_TRUE(events.empty());
    step();
    EXPECT_EQ(events.size(), 1u);
}

// The failure is held back until the next step, so a caller never has its listener run while it is
// still inside showRewardedVideo().
TEST_F(LocalAdsTest, ShowingWithoutALoadedVideoReportsAFailureNextFrame) {
    LocalAds& ads = install({});
    LogCapture log;
    ads.showRewardedVideo(0);
    EXPECT_TRUE(events.empty()); // never from inside the call
    step();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].placement, 0);
    EXPECT_EQ(events[0].result, RewardedResult::Failed);
    EXPECT_FALSE(ads.isShowingRewardedVideo());
}

TEST_F(LocalAdsTest, TheConfiguredOutcomeIsReported) {
    LocalAds& ads = install({.rewardedLoadSeconds = 0, .rewardedWatchSeconds = 0.1f,
                             .rewardedOutcome = RewardedResult::Skipped});
    ads.loadRewardedVideo(0);
    step();
    ads.showRewardedVideo(0);
    step();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].result, RewardedResult::Skipped);
}

// Without a placement the service chooses one itself. With nothing loaded, the call starts a load
// and remembers the request: 2 frames for the load, then 5 for the video.
TEST_F(LocalAdsTest, TheServicesOwnPickLoadsFirstWhenNothingIsReady) {
    LocalAds& ads = install({.rewardedLoadSeconds = 0.2f, .rewardedWatchSeconds = 0.5f});
    ads.showRewardedVideo();
    EXPECT_FALSE(ads.isShowingRewardedVideo());
    step(2);
    EXPECT_TRUE(ads.isShowingRewardedVideo()); // loaded, then shown at once
    step(5);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].result, RewardedResult::Completed);

    // With a video ready, it is shown at once.
    ads.loadRewardedVideo(1);
    step(2);
    ads.showRewardedVideo();
    EXPECT_TRUE(ads.isShowingRewardedVideo());
    // Placement 1 was the one loaded, and it is now used up, which shows that the pick took the
    // ready video.
    EXPECT_FALSE(ads.isRewardedVideoAvailable(1));
}

TEST_F(LocalAdsTest, ASecondShowWhileOneRunsIsIgnored) {
    LocalAds& ads = install({.rewardedLoadSeconds = 0, .rewardedWatchSeconds = 0.5f});
    ads.loadRewardedVideo(0);
    ads.loadRewardedVideo(1);
    step();
    ads.showRewardedVideo(0);
    LogCapture log;
    ads.showRewardedVideo(1);
    EXPECT_TRUE(log.contains("on screen"));
    EXPECT_TRUE(ads.isRewardedVideoAvailable(1)); // not used up
    // Ten frames are twice the length of the video, so a second show that had merely been queued
    // would have reported by now.
    step(10);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].placement, 0);
}

// The default description has placements 0 and 1. A query, a load and a show outside that range
// each write one line, which accounts for the count of 3. The show brings no Failed event either,
// unlike a show of a valid placement with nothing loaded; the step gives such an event time to
// arrive.
TEST_F(LocalAdsTest, PlacementsOutsideTheRangeAreRefusedWithALogLine) {
    LocalAds& ads = install({});
    LogCapture log;
    EXPECT_FALSE(ads.isRewardedVideoAvailable(2));
    ads.loadRewardedVideo(-1);
    ads.showRewardedVideo(7);
    step();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(log.lines.size(), 3u);
    EXPECT_TRUE(log.contains("placement 7"));
    EXPECT_TRUE(log.contains("0..1"));
}

TEST_F(LocalAdsTest, BadDescriptionsAreFixedWithALogLine) {
    // The capture has to start before the constructor, which writes the lines that are counted:
    // one for each of the three bad values.
    LogCapture log;
    // Built without the engine, so the test calls update() by hand. NaN compares false with
    // everything, so a plain "less than zero" check would let it through.
    LocalAds ads({.rewardedPlacements = 0, .rewardedLoadSeconds = -1, .rewardedWatchSeconds = NAN});
    EXPECT_EQ(ads.rewardedPlacementCount(), 1);
    EXPECT_EQ(log.lines.size(), 3u);
    ads.loadRewardedVideo(0);
    ads.update(0);
    EXPECT_TRUE(ads.isRewardedVideoAvailable(0)); // a load time of 0
}

TEST_F(LocalAdsTest, ListenersAddedOrRemovedDuringAnEventTakeEffectAfterIt) {
    LocalAds& ads = install({.rewardedLoadSeconds = 0, .rewardedWatchSeconds = 0});
    int late = 0;
    ServiceListenerId self = 0;
    // The lambda takes self by reference because its id is known only once this call has returned;
    // the listener first runs later, during a step. If the added listener took effect at once, it
    // would hear the first event too and late would end at 2.
    self = ads.addRewardedListener([&](const RewardedVideoEvent&) {
        ads.removeListener(self);
        ads.addRewardedListener([&](const RewardedVideoEvent&) { ++late; });
    });
    for (int i = 0; i < 2; ++i) {
        ads.loadRewardedVideo(0);
        step();
        ads.showRewardedVideo(0);
        step();
    }
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(late, 1); // added during the first event, heard the second
}

TEST_F(LocalAdsTest, ScreenStateFollowsTheRequests) {
    LocalAds& ads = install({.interstitialReady = false});
    ads.showBanner(BannerPosition::TopRight);
    EXPECT_TRUE(ads.isBannerShown());
    EXPECT_EQ(ads.bannerPosition(), BannerPosition::TopRight);
    ads.showBanner(BannerPosition::TopLeft); // replaces
    EXPECT_EQ(ads.bannerPosition(), BannerPosition::TopLeft);
    ads.hideBanner();
    EXPECT_FALSE(ads.isBannerShown());

    ads.showInterstitial();
    EXPECT_EQ(ads.interstitialsShown(), 0); // none ready: nothing happens
    ads.setInterstitialReady(true);
    // Showing an interstitial does not use up its readiness, so three calls count three times; a
    // rewarded video has to be loaded again after each show.
    for (int i = 0; i < 3; ++i) ads.showInterstitial();
    EXPECT_EQ(ads.interstitialsShown(), 3);

    EXPECT_FALSE(ads.hasIconAd());
    ads.setIconAdVisible(true);
    EXPECT_FALSE(ads.isIconAdVisible()); // the scene holds none
    // Once the scene holds the ads, the icon is visible without a second request.
    ads.setSceneAds(true, true);
    EXPECT_TRUE(ads.hasNativeAd());
    EXPECT_TRUE(ads.isIconAdVisible());
    ads.setIconAdVisible(false);
    EXPECT_FALSE(ads.isIconAdVisible());

    ads.openRatePage();
    ads.openMoreAppsPage();
    ads.openMoreAppsPage();
    EXPECT_EQ(ads.ratePageRequests(), 1);
    EXPECT_EQ(ads.moreAppsRequests(), 2);
}

// All three fields come from the package name, so a test can recognise an entry by that name
// alone.
CrossPromotionEntry entry(std::string package) {
    return {.packageName = package,
            .iconAddress = "https://promo.example/icons/" + package + ".png",
            .storeLink = storeLinkFor(package)};
}

TEST_F(LocalAdsTest, TheCrossPromotionListCyclesAndAFetchDeliversItNextFrame) {
    LocalAds& ads = install({.crossPromotion = {entry("com.maker.one"), entry("com.maker.two")}});
    EXPECT_EQ(ads.crossPromotionList().size(), 2u);
    EXPECT_EQ(ads.crossPromotionList()[1].storeLink, "market://details?id=com.maker.two");
    EXPECT_EQ(ads.crossPromotionPackages(), (std::vector<std::string>{"com.maker.one", "com.maker.two"}));
    EXPECT_EQ(ads.nextCrossPromotionEntry()->packageName, "com.maker.one");
    EXPECT_EQ(ads.nextCrossPromotionEntry()->packageName, "com.maker.two");
    EXPECT_EQ(ads.nextCrossPromotionEntry()->packageName, "com.maker.one");

    std::vector<CrossPromotionFetchResult> fetched;
    ads.addCrossPromotionListener([&](const CrossPromotionFetchResult& r) { fetched.push_back(r); });
    // Empties the current list, so the two entries the fetch delivers cannot be left over from it;
    // their number and first name match the list given to install().
    ads.setCrossPromotionList({});
    EXPECT_FALSE(ads.nextCrossPromotionEntry().has_value());
    ads.fetchCrossPromotion({.source = CrossPromotionSource::Global, .globalAddress = "https://promo.example/cfg"});
    EXPECT_TRUE(fetched.empty());
    step();
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_TRUE(fetched[0].ok);
    EXPECT_EQ(fetched[0].entryCount, 2);
    EXPECT_EQ(ads.nextCrossPromotionEntry()->packageName, "com.maker.one"); // the cycle starts over
    EXPECT_TRUE(events.empty()); // rewarded listeners hear nothing of it
}

TEST_F(LocalAdsTest, TheDebugLogWritesOnlyInDebugMode) {
    LocalAds& ads = install({});
    // Capturing starts after the service is installed, so lines from the set-up cannot upset the
    // check for an empty log.
    LogCapture log;
    ads.debugLog("URL is: https://promo.example/cfg");
    EXPECT_TRUE(log.lines.empty());
    ads.setDebugMode(true);
    ads.debugLog("URL is: https://promo.example/cfg");
    EXPECT_TRUE(log.contains("URL is: https://promo.example/cfg"));
}

} // namespace
