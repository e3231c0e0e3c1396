// The ad placement components and the reward, against the recording ad service.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "engine/services/Services.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "game/ads/AdRewards.h"
#include "game/ads/DelayEnableAds.h"
#include "game/ads/MoreGames.h"
#include "game/ads/MyReward.h"
#include "game/ads/PanelAdsGP.h"
#include "game/ads/RateUS.h"
#include "game/ads/deactivebanner.h"
#include "game/state/GameManager.h"
#include "game/state/GameReset.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Drives the ad components against a service that records calls instead of showing ads, so the
// tests compare the kind, order and arguments of what was asked for. The components react to being
// enabled, disabled, destroyed or clicked; where fields must be set first, the object is made
// inactive, given its component and then switched on. Rewarded videos load and end only on the
// test's word, through setRewardedAvailable and finishRewardedVideo. Clearing the recorded calls
// between steps keeps each check to the step before it.
constexpr float kFrame = 1 / 60.0f;

struct PlacementsTest : ::testing::Test {
    std::unique_ptr<PrefStore> prefs = makeMemoryPrefStore();
    std::unique_ptr<Engine> engine;
    std::unique_ptr<RecordingServices> fakes;

    void SetUp() override {
        game::resetProcess();
        engine = std::make_unique<Engine>(EngineDesc{.prefs = prefs.get()});
        fakes = std::make_unique<RecordingServices>(engine->subsystem<Services>().installRecordingFakes());
    }
    void TearDown() override {
        // The engine goes first, so whatever its components do while being destroyed happens
        // before the process-wide state is cleared.
        engine.reset();
        game::resetProcess();
    }
    // With `active` false, components added afterwards are not enabled until the test activates
    // the object, which leaves time to set their fields.
    GameObject& object(const char* name, bool active = true) {
        GameObject& o = engine->activeScene().createObject(name);
        o.setActive(active);
        return o;
    }
    // Keeps only the kinds, in call order, for tests where sequence matters more than arguments.
    std::vector<AdCallKind> kinds() const {
        std::vector<AdCallKind> out;
        for (const AdCall& c : fakes->ads.calls()) out.push_back(c.kind);
        return out;
    }
    void seconds(float s) { engine->run(static_cast<int>(std::lround(s / kFrame)), kFrame); }
};

TEST_F(PlacementsTest, PanelAdsGPAsksForTheBannerAndAnInterstitialEachTimeItOpens) {
    testing_support::LogCapture log;
    GameObject& panel = object("Pause", false);
    panel.addComponent<game::PanelAdsGP>().BigBannerPostion = game::BannerPostion::TopRight;
    // Enabling and disabling take effect inside setActive, so three openings need no frames in
    // between.
    for (int i = 0; i < 3; ++i) {
        panel.setActive(true);
        panel.setActive(false);
    }
    EXPECT_EQ(fakes->ads.count(AdCallKind::ShowInterstitial), 3);
    EXPECT_EQ(fakes->ads.count(AdCallKind::ShowBanner), 3);
    EXPECT_EQ(fakes->ads.count(AdCallKind::HideBanner), 0); // the banner stays once shown
    // Being the first call recorded, the banner request comes ahead of the interstitial.
    EXPECT_EQ(fakes->ads.calls()[0].position, BannerPosition::TopRight);
    EXPECT_EQ(fakes->ads.calls()[0].size, BannerSize::Large);
    EXPECT_TRUE(log.contains("OnDisable In PanelAds"));
}

TEST_F(PlacementsTest, PanelAdsGPWithANativeAdAndAnIconAd) {
    testing_support::LogCapture log;
    fakes->ads.setSceneAds(/*iconAd=*/true, /*nativeAd=*/true);
    GameObject& panel = object("Result", false);
    panel.addComponent<game::PanelAdsGP>(); // top left
    panel.setActive(true);
    // With a native ad in the scene no banner is asked for, but the interstitial still is. The
    // icon ad is hidden while the panel is open and comes back when it closes.
    EXPECT_EQ(kinds(), (std::vector{AdCallKind::SetIconAdVisible, AdCallKind::ShowInterstitial}));
    EXPECT_FALSE(fakes->ads.calls()[0].visible);
    fakes->ads.clearCalls();
    panel.setActive(false);
    ASSERT_EQ(kinds(), (std::vector{AdCallKind::SetIconAdVisible}));
    EXPECT_TRUE(fakes->ads.calls()[0].visible);
    fakes->ads.clearCalls();
    engine->destroy(panel);
    // A frame is run so the removal is carried out before the calls are read.
    engine->step(kFrame);
    ASSERT_EQ(kinds(), (std::vector{AdCallKind::SetIconAdVisible}));
    // The panel was already closed, so this single call comes from its destruction, and it leaves
    // the icon ad hidden although closing had just shown it.
    EXPECT_FALSE(fakes->ads.calls()[0].visible);
    EXPECT_TRUE(log.contains("OnDestroy In PanelAds"));

    // With neither scene ad present the banner returns and no icon call is made.
    fakes->ads.setSceneAds(false, false);
    fakes->ads.clearCalls();
    GameObject& left = object("Fail", false);
    left.addComponent<game::PanelAdsGP>();
    left.setActive(true);
    ASSERT_EQ(kinds(), (std::vector{AdCallKind::ShowBanner, AdCallKind::ShowInterstitial}));
    EXPECT_EQ(fakes->ads.calls()[0].position, BannerPosition::TopLeft);
}

TEST_F(PlacementsTest, DeactivebannerHidesWhenMadeAndWhenEnabled) {
    GameObject& hud = object("Hud");
    hud.addComponent<game::deactivebanner>();
    // Only a lower bound, since being made and being enabled may each hide the banner. After
    // clearing, one off and on cycle must give exactly one call.
    EXPECT_GE(fakes->ads.count(AdCallKind::HideBanner), 1);
    fakes->ads.clearCalls();
    hud.setActive(false);
    hud.setActive(true);
    EXPECT_EQ(fakes->ads.count(AdCallKind::HideBanner), 1);
}

TEST_F(PlacementsTest, DelayEnableAdsWaitsOnTheGameClockAndStartsOverWhenEnabledAgain) {
    GameObject& target = object("Ad", false);
    GameObject& loading = object("Loading", false);
    auto& delay = loading.addComponent<game::DelayEnableAds>();
    delay.Delay = 2;
    delay.OnOBJ = target;

    engine->clock().setTimeScale(0);
    loading.setActive(true);
    seconds(5);
    EXPECT_FALSE(target.activeSelf()); // paused: the wait holds
    engine->clock().setTimeScale(1);
    // 1.9 s and then 0.2 s put the checks on either side of the 2 s delay, clear of frame
    // rounding.
    seconds(1.9f);
    EXPECT_FALSE(target.activeSelf());
    seconds(0.2f);
    EXPECT_TRUE(target.activeSelf());

    // Disabling cancels; enabling again waits the whole delay anew.
    target.setActive(false);
    loading.setActive(false);
    loading.setActive(true);
    seconds(1.5f);
    loading.setActive(false);
    loading.setActive(true);
    // The two stretches of 1.5 s add up to 3 s, more than the delay, so the target could only
    // still be hidden if the second enabling restarted the wait. Another 0.6 s brings that wait to
    // 2.1 s.
    seconds(1.5f);
    EXPECT_FALSE(target.activeSelf());
    seconds(0.6f);
    EXPECT_TRUE(target.activeSelf());
    // A disabled component's wait is cancelled too.
    target.setActive(false);
    loading.setActive(false);
    loading.setActive(true);
    // Here the object stays active and only the component is switched off, and 3 s pass without
    // the target appearing.
    delay.setEnabled(false);
    seconds(3);
    EXPECT_FALSE(target.activeSelf());
}

TEST_F(PlacementsTest, MyRewardPrefersPlacementOne) {
    GameObject& button = object("FreeCoins", false);
    auto& reward = button.addComponent<game::MyReward>();
    button.setActive(true);
    // Enabling the button already asks for placement 1, before any press.
    ASSERT_EQ(fakes->ads.count(AdCallKind::LoadRewarded), 1);
    EXPECT_EQ(fakes->ads.calls().back().placement, 1);

    struct Case {
        bool zero, one;
        std::vector<AdCall> calls;
    };
    // Each placement that is not loaded costs one load request, and it names placement 1 even if 0
    // is the missing one: none for both loaded, one for either alone, two for neither. Placement 1
    // is shown if it is loaded, otherwise 0.
    const Case cases[] = {
        // Only 0 loaded: placement 1 is asked for and 0 is shown.
        {true, false,
         {{.kind = AdCallKind::LoadRewarded, .placement = 1}, {.kind = AdCallKind::ShowRewarded, .placement = 0}}},
        // Both loaded: 1 is shown, nothing is loaded.
        {true, true, {{.kind = AdCallKind::ShowRewarded, .placement = 1}}},
        // Only 1 loaded.
        {false, true,
         {{.kind = AdCallKind::LoadRewarded, .placement = 1}, {.kind = AdCallKind::ShowRewarded, .placement = 1}}},
        // None: a load, nothing shown, no message.
        {false, false,
         {{.kind = AdCallKind::LoadRewarded, .placement = 1}, {.kind = AdCallKind::LoadRewarded, .placement = 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zero << c.one);
        fakes->ads.setRewardedAvailable(0, c.zero);
        fakes->ads.setRewardedAvailable(1, c.one);
        // Also drops what finishing the previous case's video may have recorded.
        fakes->ads.clearCalls();
        reward.ShowRewardedVideo1();
        EXPECT_EQ(fakes->ads.calls(), c.calls) << fakes->ads.describe();
        // An open video would carry over into the next case, so it is finished first. The last
        // call recorded is then the show request, which gives the right placement; when neither
        // was loaded nothing is showing and this is skipped.
        if (fakes->ads.isShowingRewardedVideo()) fakes->ads.finishRewardedVideo(fakes->ads.calls().back().placement);
    }
    EXPECT_TRUE(fakes->toast.shown().empty());
}

TEST_F(PlacementsTest, EveryCompletedVideoPaysOneHundredCoinsOnce) {
    game::GameManager& gm = game::GameManager::Instance();
    // Installed from several places: still one listener.
    game::installAdRewards(*engine);
    game::installAdRewards(*engine);
    GameObject& button = object("FreeCoins");
    button.addComponent<game::MyReward>();
    fakes->ads.finishRewardedVideo(1);
    fakes->ads.finishRewardedVideo(0);
    // Two completed videos at 100 each. A second listener would have paid double, so the total
    // also proves that repeated installation adds nothing.
    EXPECT_EQ(gm.GetCoins(), 200);
    fakes->ads.finishRewardedVideo(1, RewardedResult::Skipped);
    fakes->ads.finishRewardedVideo(0, RewardedResult::Failed);
    EXPECT_EQ(gm.GetCoins(), 200);
    // Whichever scene set it up: the listener does not go with the scene.
    engine->destroy(button);
    engine->step(kFrame);
    fakes->ads.finishRewardedVideo(1);
    EXPECT_EQ(gm.GetCoins(), 300);
    // The total reaches the preference store without the test asking for a save.
    EXPECT_EQ(prefs->getInt("Coins"), 300);
}

TEST_F(PlacementsTest, RateAndMoreGamesButtonsOpenTheAdServicePages) {
    GameObject& canvas = object("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& rate = engine->activeScene().createObject("Rate", &canvas.transform());
    rate.addComponent<UiRect>(anchoredAt({0.25f, 0.5f}, {0, 0}, {200, 80}));
    rate.addComponent<Image>();
    rate.addComponent<Button>();
    // Added after the Button because the script picks it up while being added: RateUSButton is
    // checked before any frame has run. MoreGames follows the same order.
    auto& rateUs = rate.addComponent<game::RateUS>();
    GameObject& more = engine->activeScene().createObject("More", &canvas.transform());
    more.addComponent<UiRect>(anchoredAt({0.75f, 0.5f}, {0, 0}, {200, 80}));
    more.addComponent<Image>();
    more.addComponent<Button>();
    auto& moreGames = more.addComponent<game::MoreGames>();
    EXPECT_TRUE(rateUs.RateUSButton);
    EXPECT_TRUE(moreGames.MoreAppsButton);
    engine->step(kFrame);
    auto& ui = engine->subsystem<UiSystem>();
    ui.clickWidget(rate);
    // Six frames let the first click finish before the second, which keeps the two recorded pages
    // in order.
    seconds(0.1f);
    ui.clickWidget(more);
    seconds(0.1f);
    EXPECT_EQ(kinds(), (std::vector{AdCallKind::RatePage, AdCallKind::MoreAppsPage}));
}

} // namespace
