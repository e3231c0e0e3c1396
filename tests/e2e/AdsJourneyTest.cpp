// Ads and rewards through the player's input: the menu's free-coins video, the toast without a
// network, and the extra-bullets offer of a hunt taken through a video.
#include "HuntFixture.h"

#include "engine/services/AdScreens.h"
#include "engine/services/HouseAds.h"
#include "engine/ui/UiSystem.h"
#include "game/hunt/gameHandler.h"

using namespace engine;

namespace {

class AdsJourneyTest : public e2e::HuntFixture {
protected:
    AdsJourneyTest()
        : HuntFixture({.folder = "ws-ads", .randomSeed = 3, .returningPlayer = true, .recordingServices = false}) {}
    void prepareStore(PrefStore& store) override { store.setString(game::SavedKeys::UserName, "Tester"); }
    // The real house-ads service and toast; the device's network and the browser are stand-ins.
    void installServices(Services& s) override {
        auto net = std::make_unique<FakeNetwork>();
        network = net.get();
        s.setNetwork(std::move(net));
        auto opener = std::make_unique<RecordingWebOpener>();
        web = opener.get();
        s.setWeb(std::move(opener));
        s.setAnalytics(std::make_unique<RecordingAnalytics>());
    }

    Services& services() { return eng->subsystem<Services>(); }
    HouseAds& house() { return dynamic_cast<HouseAds&>(services().ads()); }
    GameObject* active(std::string_view name) { return activeAnywhere(name); }
    // The text of the shown label of this name.
    std::string label(std::string_view name) {
        GameObject* o = active(name);
        auto* l = o ? o->getComponent<Label>() : nullptr;
        return l ? l->text() : "<none>";
    }
    // A press and release on the widget through the input model; the click lands two frames later.
    void click(std::string_view name) {
        GameObject* o = active(name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(eng->subsystem<UiSystem>().clickWidget(*o)) << name;
        driver->frames(3);
    }
    void clickClose() {
        GameObject* close = services().screens().closeButton();
        ASSERT_NE(close, nullptr);
        ASSERT_TRUE(eng->subsystem<UiSystem>().clickWidget(*close));
        driver->frames(3);
    }
    void openMenu() {
        ASSERT_TRUE(HuntFixture::openMenu(5));
        ASSERT_NE(active("FreeCoins"), nullptr);
    }

    FakeNetwork* network = nullptr;
    RecordingWebOpener* web = nullptr;
};

TEST_F(AdsJourneyTest, AVideoWatchedFromTheMenuPaysOneHundredCoinsAndASkippedOneNothing) {
    openMenu();
    game::GameManager& gm = game::GameManager::Instance();
    EXPECT_EQ(gm.GetCoins(), 0);
    EXPECT_EQ(label("Coins"), "0 XP");

    click("FreeCoins");
    EXPECT_EQ(house().screen(), AdScreen::RewardedVideo);
    GameObject* video = services().screens().video();
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->activeInHierarchy());
    // The clip runs its 15 s (after the placement's load), paying nothing before its end.
    driver->seconds(10);
    EXPECT_EQ(gm.GetCoins(), 0);
    for (int i = 0; i < 60 * 10 && house().screen() != AdScreen::None; ++i) driver->frames(1);
    EXPECT_EQ(house().screen(), AdScreen::None);
    driver->frames(2);
    EXPECT_EQ(gm.GetCoins(), 100);
    EXPECT_EQ(label("Coins"), "100 XP"); // the read-out follows at once
    EXPECT_FALSE(video->activeInHierarchy());

    // A second video, closed after 5 s: a skip pays nothing.
    click("FreeCoins");
    driver->seconds(5);
    ASSERT_EQ(house().screen(), AdScreen::RewardedVideo);
    clickClose();
    EXPECT_EQ(house().screen(), AdScreen::None);
    driver->seconds(20);
    EXPECT_EQ(gm.GetCoins(), 100);
    EXPECT_EQ(label("Coins"), "100 XP");
}

TEST_F(AdsJourneyTest, TheRewardIsPaidOnceWhicheverSceneSetItUp) {
    // Menu, hunt, menu again: each scene installs the reward, still one listener pays.
    openMenu();
    ASSERT_TRUE(eng->loadScene("DemoScene", true));
    driver->frames(5);
    openMenu();
    house().loadRewardedVideo(0);
    driver->seconds(1.2f);
    house().showRewardedVideo(0);
    driver->seconds(15.2f);
    EXPECT_EQ(game::GameManager::Instance().GetCoins(), 100);
}

TEST_F(AdsJourneyTest, WithoutANetworkTheToastShowsAndTheAdServiceIsNotCalled) {
    auto ads = std::make_unique<RecordingAds>();
    RecordingAds& recording = *ads;
    services().setAds(std::move(ads));
    network->setReachability(NetworkReachability::NotReachable);
    openMenu();
    recording.clearCalls();
    click("FreeCoins");
    EXPECT_EQ(recording.calls().size(), 0u) << recording.describe();
    GameObject* toast = services().screens().toast();
    ASSERT_NE(toast, nullptr);
    EXPECT_TRUE(toast->activeInHierarchy());
    EXPECT_EQ(label("Toast Text"), "No Internet Connection");
    driver->seconds(2.5f);
    EXPECT_FALSE(toast->activeInHierarchy());
}

TEST_F(AdsJourneyTest, OutOfBulletsTheExtraBulletsComeThroughAVideoAndTheLevelIsWon) {
    game::GameManager& gm = game::GameManager::Instance();
    gm.CurrentLevelNumber = 1;
    prefs->setInt(game::SavedKeys::LevelUnlock, 1);
    ASSERT_TRUE(eng->loadScene("DemoScene", true));
    driver->frames(5);
    ASSERT_TRUE(driver->enterHunt()); // past the preview and the flight to the stand, then play
    driver->frames(10);
    auto* controller = game::gameHandler::_instancee.get();
    ASSERT_NE(controller, nullptr);

    // Every bullet into the sky.
    driver->drag({0, -400}, 4);
    driver->seconds(1.5f);
    const int allowance = gm.TotalBullets;
    for (int shot = 0; shot <= allowance; ++shot) {
        ASSERT_TRUE(driver->tapNamed("FireButton"));
        driver->seconds(2.1f);
    }
    EXPECT_EQ(gm.KillTotal(), 0);
    // The offer opens once the last shot has had its time; the countdown waits on it.
    for (int i = 0; i < 60 * 8 && !active("GetMoreBullets"); ++i) driver->frames(1);
    ASSERT_NE(active("GetMoreBullets"), nullptr);
    EXPECT_TRUE(controller->bulletsFailed);
    ASSERT_TRUE(controller->FailText);
    EXPECT_EQ(controller->FailText->text(), "Out Off Bullets !");
    EXPECT_EQ(eng->clock().timeScale(), 0.0f);
    const float timeLeft = controller->Totaltime[1];

    // The offer asked for a video when it opened; a tap before it has loaded shows nothing.
    click("Take");
    EXPECT_EQ(house().screen(), AdScreen::None);
    EXPECT_EQ(prefs->getInt(game::SavedKeys::GetBullets, 0), 1);
    driver->seconds(2.5f);
    click("Take");
    ASSERT_EQ(house().screen(), AdScreen::RewardedVideo);
    for (int i = 0; i < 60 * 20 && house().screen() != AdScreen::None; ++i) driver->frames(1);
    driver->frames(3);
    // Watched: 100 coins, five more bullets, back in play where the clock stood.
    EXPECT_EQ(gm.GetCoins(), 100);
    EXPECT_EQ(gm.TotalBullets, allowance + 5);
    EXPECT_EQ(active("GetMoreBullets"), nullptr);
    EXPECT_FALSE(controller->bulletsFailed);
    EXPECT_EQ(eng->clock().timeScale(), 1.0f);
    EXPECT_NEAR(controller->Totaltime[1], timeLeft, 0.2f);

    // Now the deer.
    GameObject* group = eng->activeScene().find("Levels/Level1");
    ASSERT_NE(group, nullptr);
    Ref<GameObject> deer(group->child(0)->gameObject());
    driver->setZoom(3.5f);
    ASSERT_TRUE(driver->aim(
        [deer]() -> std::optional<Vec3> {
            if (!deer) return std::nullopt;
            Transform* t = deer->transform().find("Model/Body/Neck/Head/HeadZone");
            return t ? std::optional<Vec3>(t->position()) : std::nullopt;
        },
        3, 20));
    ASSERT_TRUE(driver->tapNamed("FireButton"));
    EXPECT_EQ(gm.KillTotal(), 1);
    bool complete = false;
    for (int i = 0; i < 60 * 30 && !complete; ++i) {
        if (active("Continue")) driver->tapNamed("Continue");
        complete = active("LevelComplete") != nullptr;
        driver->frames(1);
    }
    EXPECT_TRUE(complete);
    EXPECT_EQ(prefs->getInt(game::SavedKeys::LevelUnlock), 2);
}

TEST_F(AdsJourneyTest, PanelsShowTheBannerAndAskForInterstitialsButPlayHidesIt) {
    game::GameManager::Instance().CurrentLevelNumber = 2;
    prefs->setInt(game::SavedKeys::LevelUnlock, 2);
    ASSERT_TRUE(eng->loadScene("DemoScene", true));
    driver->frames(5);
    ASSERT_TRUE(driver->toBriefing()); // past the flight to the stand
    ASSERT_TRUE(driver->tapNamed("PlayButton"));
    driver->frames(10);
    EXPECT_FALSE(house().isBannerShown());
    ASSERT_TRUE(driver->tapNamed("PauseButton"));
    EXPECT_TRUE(house().isBannerShown());
    EXPECT_EQ(house().bannerPosition(), BannerPosition::TopRight);
    EXPECT_EQ(house().interstitialsShown(), 1);
    EXPECT_NE(services().screens().closeButton(), nullptr);
    // The resume button sits under the interstitial until it is closed.
    driver->seconds(3.2f);
    clickClose();
    ASSERT_TRUE(driver->tapNamed("Resume"));
    EXPECT_FALSE(house().isBannerShown());
    EXPECT_EQ(eng->clock().timeScale(), 1.0f);
    // A second pause within two minutes asks again; the service holds the interstitial back.
    ASSERT_TRUE(driver->tapNamed("PauseButton"));
    EXPECT_EQ(house().interstitialsShown(), 1);
    EXPECT_EQ(house().interstitialsHeldBack(), 1);
    EXPECT_EQ(services().screens().closeButton(), nullptr);
}

} // namespace
