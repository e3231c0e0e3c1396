// The house-ads service, its configuration and its screens.
#include <gtest/gtest.h>

#include "engine/services/AdConfig.h"
#include "engine/services/AdScreens.h"
#include "engine/services/HouseAds.h"
#include "engine/services/Services.h"
#include "engine/ui/UiSystem.h"
#include "support/LogCapture.h"

namespace {

using namespace engine;
constexpr float kFrame = 1 / 60.0f;

// The timings keep their defaults, and the waits in the tests below are chosen around them. Just
// one of the two creatives has an icon address, which the cross-promotion check relies on.
AdConfig twoCreatives() {
    AdConfig c;
    c.appPackage = "com.wildscope.hunt";
    c.moreAppsAddress = "market://search?q=pub:Wildscope";
    c.creatives = {{.packageName = "com.maker.reef", .title = "Reef Angler", .tagline = "Cast.", .colors = {0x102030, 0xF0A020},
                    .iconAddress = "https://ads.example.com/com.maker.reef.png"},
                   {.packageName = "com.maker.rally", .title = "Dust Rally", .tagline = "Drift.", .colors = {0x302010, 0x20A0F0},
                    .iconAddress = ""}};
    return c;
}

// Runs the real HouseAds and the local toast inside an engine, with recording fakes for the other
// services. Tests move time with seconds(), then look at the service's state, at the rewarded
// events and at the addresses it asked to open.
struct HouseAdsTest : ::testing::Test {
    Engine engine;
    Services& services = engine.subsystem<Services>();
    // Installed while the members are built, so before SetUp() puts the real ads and toast in
    // place of two of these fakes.
    RecordingServices fakes = services.installRecordingFakes();
    HouseAds* ads = nullptr;
    std::vector<RewardedVideoEvent> events;
    std::vector<std::string> opened;

    void SetUp() override {
        auto house = std::make_unique<HouseAds>(HouseAdsDesc{
            .config = twoCreatives(),
            .openAddress = [this](std::string_view a) { opened.emplace_back(a); return true; },
            .clock = &engine.clock(), .debugMode = false});
        // Taken before the move, because setAds() receives the ownership. The pointer stays good
        // while this ad service remains installed, so a test that swaps the ads must not use it
        // afterwards.
        ads = house.get();
        services.setAds(std::move(house));
        services.setToast(nullptr); // the local toast, which the screens draw
        ads->addRewardedListener([this](const RewardedVideoEvent& e) { events.push_back(e); });
    }
    // Turns seconds into whole frames. Rounding matters because the division can land just under a
    // whole number, and cutting it off would lose a frame: 0.5 s is 30 frames and 2.1 s is 126.
    void seconds(float s) { engine.run(static_cast<int>(std::lround(s / kFrame)), kFrame); }
    // Counts just the results that earn a reward; skipped and failed videos are in the list too.
    int completed() const {
        return static_cast<int>(std::count_if(events.begin(), events.end(),
                                              [](auto& e) { return e.result == RewardedResult::Completed; }));
    }
};

TEST_F(HouseAdsTest, PlacementsLoadAfterTheirDelay) {
    // Both loads start together, and the checks fall at 0.5, 1.1 and 2.1 s. Placement 0 becomes
    // ready between the first two and placement 1 between the last two, so each has its own delay.
    ads->loadRewardedVideo(0);
    ads->loadRewardedVideo(1);
    seconds(0.5f);
    EXPECT_FALSE(ads->isRewardedVideoAvailable(0));
    seconds(0.6f);
    EXPECT_TRUE(ads->isRewardedVideoAvailable(0));
    EXPECT_FALSE(ads->isRewardedVideoAvailable(1));
    seconds(1.0f);
    EXPECT_TRUE(ads->isRewardedVideoAvailable(1));
    // The delay runs on the real clock: a stopped game clock does not hold it.
    engine.clock().setTimeScale(0);
    // Showing uses up the loaded video, so the next load has to wait out its delay again. It does
    // so while this video is still playing, since 2.1 s is far less than the video's 15.
    ads->showRewardedVideo(1);
    ads->loadRewardedVideo(1);
    seconds(2.1f);
    EXPECT_TRUE(ads->isRewardedVideoAvailable(1));
}

TEST_F(HouseAdsTest, VideoPaysOnlyAtItsEndAndOnce) {
    ads->loadRewardedVideo(1);
    seconds(2.1f);
    ads->showRewardedVideo(1);
    EXPECT_EQ(ads->screen(), AdScreen::RewardedVideo);
    EXPECT_FALSE(ads->isRewardedVideoAvailable(1)); // used up
    // 14.9 s is just short of the video's 15 s, and the 0.2 s that follow take it to 15.1, so the
    // reward has to come at the end itself.
    seconds(14.9f);
    EXPECT_TRUE(events.empty());
    seconds(0.2f);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].result, RewardedResult::Completed);
    EXPECT_EQ(events[0].placement, 1);
    EXPECT_EQ(ads->screen(), AdScreen::None);
    // Longer than a whole video: a timer left running after the end would pay a second time here.
    seconds(20);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(HouseAdsTest, ClosingAVideoEarlyIsASkip) {
    ads->loadRewardedVideo(0);
    seconds(1.1f);
    ads->showRewardedVideo(0);
    // 10 of the 15 seconds, so the close comes before the reward is earned.
    seconds(10);
    ads->closeScreen();
    EXPECT_EQ(ads->screen(), AdScreen::None);
    // Were the closed video still running, it would reach 20 s here and report a completion as
    // well.
    seconds(10);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].result, RewardedResult::Skipped);
    EXPECT_EQ(completed(), 0);
}

TEST_F(HouseAdsTest, ShowingWithNothingLoadedFailsOrWaitsForTheLoad) {
    // The failure comes through the listener while frames run, not as a return value, so the test
    // steps before it looks.
    ads->showRewardedVideo(0);
    engine.step(kFrame);
    engine.step(kFrame);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].result, RewardedResult::Failed);
    EXPECT_EQ(ads->screen(), AdScreen::None);

    // The menu's form opens the video screen at once and plays placement 1 once it has loaded.
    events.clear();
    // Without a placement the call starts the load itself, so the caller needs no
    // loadRewardedVideo() first.
    ads->showRewardedVideo();
    EXPECT_TRUE(ads->isVideoLoading());
    seconds(2.1f);
    EXPECT_FALSE(ads->isVideoLoading());
    EXPECT_EQ(ads->screen(), AdScreen::RewardedVideo);
    // The playing time counts from the end of the load, not from the call: 2.1 s of loading and
    // 15.1 s more cover the 2 s delay and the 15 s video.
    seconds(15.1f);
    EXPECT_EQ(completed(), 1);
}

TEST_F(HouseAdsTest, InterstitialClosesAfterItsWaitAndIsCappedPerInterval) {
    EXPECT_TRUE(ads->isInterstitialReady());
    ads->showInterstitial();
    EXPECT_EQ(ads->screen(), AdScreen::Interstitial);
    // Closing is refused until 3 s have passed. The first try comes at 2.5 s and leaves the screen
    // up; the second, at 3.1 s, works.
    seconds(2.5f);
    ads->closeScreen();
    EXPECT_EQ(ads->screen(), AdScreen::Interstitial); // not yet
    seconds(0.6f);
    ads->closeScreen();
    EXPECT_EQ(ads->screen(), AdScreen::None);
    // A second one inside two minutes shows nothing.
    seconds(60);
    ads->showInterstitial();
    EXPECT_EQ(ads->screen(), AdScreen::None);
    EXPECT_EQ(ads->interstitialsHeldBack(), 1);
    // Now 123.1 s after the first one opened, past the 120 s interval. The refused try at 63.1 s
    // must not have restarted the wait, or only 60 s would have passed.
    seconds(60);
    ads->showInterstitial();
    EXPECT_EQ(ads->screen(), AdScreen::Interstitial);
    // The one held back is not counted as shown.
    EXPECT_EQ(ads->interstitialsShown(), 2);
}

TEST_F(HouseAdsTest, PagesOpenThroughTheOpener) {
    // The rate page is built from the app's own package name, the creative's page from the
    // creative's package name, and the more-apps address is passed on as configured. The recording
    // opener keeps them in order.
    ads->openRatePage();
    ads->openMoreAppsPage();
    ads->openCreative(ads->configuration().creatives[1]);
    EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=com.wildscope.hunt", "market://search?q=pub:Wildscope",
                                                "market://details?id=com.maker.rally"}));
    // Only creatives with an icon are promoted by the icon.
    ASSERT_EQ(ads->crossPromotionList().size(), 1u);
    EXPECT_EQ(ads->crossPromotionList()[0].storeLink, "market://details?id=com.maker.reef");
}

TEST_F(HouseAdsTest, ScreensFollowTheServiceAndCatchPresses) {
    AdScreens& screens = services.screens();
    auto& ui = engine.subsystem<UiSystem>();
    // Something of the game under the ads.
    GameObject& canvas = engine.activeScene().createObject("Game Canvas");
    canvas.addComponent<Canvas>();
    GameObject& under = engine.activeScene().createObject("Under", &canvas.transform());
    // Covers the whole canvas, so a press that slipped past an ad would land on this button
    // wherever the ad's own widget is.
    under.addComponent<UiRect>(fillParent());
    under.addComponent<Image>();
    int underClicks = 0;
    under.addComponent<Button>().onClick.add([&] { ++underClicks; });
    engine.step(kFrame);

    // The test steps a frame after each call to the service, which gives the screens the chance to
    // take over its new state before their objects are checked.
    ads->showBanner(BannerPosition::TopRight);
    engine.step(kFrame);
    ASSERT_NE(screens.banner(), nullptr);
    EXPECT_TRUE(screens.banner()->activeInHierarchy());
    const auto bannerRect = layoutOf(*screens.banner());
    ASSERT_TRUE(bannerRect);
    // The view is 1280 wide and y grows downwards, so the top right corner is the largest x and y
    // 0.
    EXPECT_NEAR(bannerRect->rect.max().x, 1280, 1); // at the right edge, at the top
    EXPECT_NEAR(bannerRect->rect.min.y, 0, 1);
    ads->hideBanner();
    engine.step(kFrame);
    EXPECT_FALSE(screens.banner()->activeInHierarchy());

    ads->showInterstitial();
    engine.step(kFrame);
    ASSERT_TRUE(screens.interstitial()->activeInHierarchy());
    // Clicks are delivered as frames run, hence the short wait before looking at the result.
    ui.clickWidget(*screens.closeButton());
    seconds(0.1f);
    EXPECT_EQ(ads->screen(), AdScreen::Interstitial); // the close button waits out its 3 s
    seconds(3);
    ui.clickWidget(*screens.closeButton());
    seconds(0.1f);
    EXPECT_EQ(ads->screen(), AdScreen::None);
    EXPECT_FALSE(screens.interstitial()->activeInHierarchy());
    // Two presses were aimed at the close button, one refused and one accepted, and neither may
    // reach the game's button below.
    EXPECT_EQ(underClicks, 0); // the ad caught every press

    ads->loadRewardedVideo(1);
    seconds(2.1f);
    ads->showRewardedVideo(1);
    seconds(5);
    ASSERT_TRUE(screens.video()->activeInHierarchy());
    auto* progress = engine.find("Ad Screens/Ad Video/Ad Video Progress Back/Ad Video Progress");
    ASSERT_NE(progress, nullptr);
    // 5 s of 15 fill a third of the bar. The tolerance of 0.02 is 0.3 s of video, or 18 frames,
    // which leaves room for the frames spent opening the screen.
    EXPECT_NEAR(progress->getComponent<Image>()->fillAmount(), 5.0f / 15, 0.02f);
    auto* timer = engine.find("Ad Screens/Ad Video/Ad Video Timer");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getComponent<Label>()->text(), "Reward in 10 s");
    ui.clickWidget(*screens.closeButton());
    seconds(0.2f);
    EXPECT_FALSE(screens.video()->activeInHierarchy());
    // The one event comes from the video: the banner and the interstitial shown earlier on report
    // nothing to rewarded listeners.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].result, RewardedResult::Skipped);

    // Once nothing is up, the game's widgets take presses again.
    ui.clickWidget(under);
    seconds(0.1f);
    EXPECT_EQ(underClicks, 1);
}

TEST_F(HouseAdsTest, ToastIsDrawnAtTheBottomForItsTime) {
    // SetUp() passed null to setToast(), so this is the local toast and not the recording fake,
    // and the screens have something to draw.
    services.toast().show("No Internet Connection");
    engine.step(kFrame);
    AdScreens& screens = services.screens();
    ASSERT_NE(screens.toast(), nullptr);
    EXPECT_TRUE(screens.toast()->activeInHierarchy());
    auto* text = engine.find("Ad Screens/Toast/Toast Text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getComponent<Label>()->text(), "No Internet Connection");
    const auto rect = layoutOf(*screens.toast());
    ASSERT_TRUE(rect);
    // y grows downwards, so a top edge below 540 (three quarters of 720) puts the whole toast in
    // the last quarter of the view.
    EXPECT_GT(rect->rect.min.y, 720 * 0.75f);
    // Just past the 2 s of a short toast.
    seconds(2.2f);
    EXPECT_FALSE(screens.toast()->activeInHierarchy());
}

// ---- configuration --------------------------------------------------------------------------------

constexpr const char* kGood = R"({
  "version": 1,
  "app": {"package": "com.wildscope.hunt", "moreApps": "market://search?q=pub:Wildscope"},
  "timings": {"rewardedLoadSeconds": [0.5, 1.5], "rewardedVideoSeconds": 15, "interstitialCloseSeconds": 3,
              "interstitialMinIntervalSeconds": 120, "bannerRotateSeconds": 20},
  "creatives": [
    {"package": "com.maker.reef", "title": "Reef Angler", "tagline": "Cast.", "colors": ["#1E6FA8", "#f2c14e"],
     "icon": "https://ads.example.com/icons/com.maker.reef.png", "future": {"ignored": true}}
  ]
})";

TEST(AdConfig, ParsesAGoodFile) {
    // kGood carries an extra "future" key inside its creative. The file must still parse, so that
    // keys this code does not know are ignored rather than refused.
    const AdConfigResult r = parseAdConfig(kGood);
    ASSERT_TRUE(r.config) << r.error;
    EXPECT_EQ(r.config->appPackage, "com.wildscope.hunt");
    EXPECT_FLOAT_EQ(r.config->timings.rewardedLoadSeconds[1], 1.5f);
    EXPECT_FLOAT_EQ(r.config->timings.bannerRotateSeconds, 20);
    ASSERT_EQ(r.config->creatives.size(), 1u);
    // A colour text becomes the number with the same hex digits, red in the highest byte; the
    // second one shows that small letters are accepted too.
    EXPECT_EQ(r.config->creatives[0].colors[0], 0x1E6FA8u);
    EXPECT_EQ(r.config->creatives[0].colors[1], 0xF2C14Eu);
    EXPECT_EQ(creativeStoreLink(r.config->creatives[0]), "market://details?id=com.maker.reef");
}

TEST(AdConfig, BadFieldsAreNamed) {
    // Makes a bad file from kGood by changing the first place where the text occurs, so each case
    // has a single fault. The expectation catches a text that no longer occurs in kGood, which
    // would otherwise leave the case testing nothing.
    auto with = [](std::string from, std::string to) {
        std::string text = kGood;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // Each pair holds a file and a part of the error it must give. For a bad field that part is
    // its path, with the index in lists: turning "#1E6FA8" into "#12" must name
    // creatives[0].colors[0]. Package names and icon addresses are checked as well as types, so a
    // path or a file: address is refused.
    const std::pair<std::string, std::string> cases[] = {
        {"", "not valid JSON"},
        {"[1,2]", "the top level is not an object"},
        {"{\"version\": 1}", "creatives: missing"},
        {with("\"version\": 1", "\"version\": 2"), "version"},
        {with("\"com.maker.reef\"", "\"../../x\""), "creatives[0].package"},
        {with("\"com.maker.reef\"", "\"..%2F..%2Fx\""), "creatives[0].package"},
        {with("\"#1E6FA8\"", "\"#12\""), "creatives[0].colors[0]"},
        {with("\"rewardedVideoSeconds\": 15", "\"rewardedVideoSeconds\": 1e9"), "timings.rewardedVideoSeconds"},
        {with("[0.5, 1.5]", "[0.5]"), "timings.rewardedLoadSeconds"},
        {with("\"Reef Angler\"", "\"\""), "creatives[0].title"},
        {with("\"Reef Angler\"", "\"" + std::string(300, 'x') + "\""), "creatives[0].title"},
        {with("\"https://ads.example.com/icons/com.maker.reef.png\"", "\"file:///etc/passwd\""), "creatives[0].icon"},
        {with("\"Cast.\"", "\"a\\u0000b\""), "creatives[0].tagline"},
        {std::string(20, '[') + std::string(20, ']'), "nested deeper"},
    };
    for (const auto& [text, fragment] : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        const AdConfigResult r = parseAdConfig(text);
        // An error leaves no config at all, so a caller cannot go on with a half-read one.
        EXPECT_FALSE(r.config);
        EXPECT_NE(r.error.find(fragment), std::string::npos) << r.error;
    }
    std::string many = R"({"version":1,"creatives":[)";
    // Builds 40 entries that are each valid, "com.m.a0" to "com.m.a39", so only their number can
    // be refused. Doubled braces are fmt's way to write a single one, and the last entry gets no
    // comma, to keep the JSON valid.
    for (int i = 0; i < 40; ++i) many += fmt::format(R"({{"package":"com.m.a{}","title":"t"}}{})", i, i < 39 ? "," : "");
    many += "]}";
    EXPECT_NE(parseAdConfig(many).error.find("40 entries"), std::string::npos);
}

// Store links keep their path and query and change only the part in front; an address that is
// already a web page passes unchanged.
TEST(DesktopStoreAddress, StoreLinksBecomeWebPages) {
    EXPECT_EQ(desktopStoreAddress("market://details?id=com.maker.reef"),
              "https://play.google.com/store/apps/details?id=com.maker.reef");
    EXPECT_EQ(desktopStoreAddress("market://search?q=pub:Wildscope"), "https://play.google.com/store/search?q=pub:Wildscope");
    EXPECT_EQ(desktopStoreAddress("https://example.com/x"), "https://example.com/x");
}

} // namespace
