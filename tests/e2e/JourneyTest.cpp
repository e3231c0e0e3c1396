// The player's journey on a fresh store, through input only: start scene, menu, name, level
// selection, loading screen, a won hunt, coins in the menu, the weapon shop, the bought rifle in
// the next hunt, and the weapon selection after the last level of an environment.
#include "HuntFixture.h"

#include "engine/anim/Anim.h"
#include "engine/input/Input.h"

using namespace engine;

namespace {

class JourneyTest : public e2e::HuntFixture {
protected:
    // A fresh store: the first start's panels and the first hunt's tutorial are on the way.
    JourneyTest() : HuntFixture({.folder = "ws-journey", .randomSeed = 5, .huntedBefore = false}) {}

    GameObject* active(std::string_view name) { return activeAnywhere(name); }
    bool winHunt() {
        sim::HuntBot bot(*driver);
        const sim::LevelRun run = bot.play();
        return run.won;
    }

};

TEST_F(JourneyTest, FromTheStartSceneToASecondHuntWithABoughtRifle) {
    ASSERT_TRUE(eng->loadScene(content::firstScene(), true));
    ASSERT_TRUE(waitForScene("mainMenu"));
    driver->frames(2);
    EXPECT_EQ(label("HeaderName"), "MAIN MENU");
    EXPECT_EQ(active("UserProfilePannel"), nullptr);
    driver->seconds(1.1f); // the name is asked for a second later on the first start
    ASSERT_NE(active("UserProfilePannel"), nullptr);
    ASSERT_TRUE(driver->tapNamed("NameField"));
    eng->subsystem<Input>().pushText("Ana");
    driver->frames(2);
    ASSERT_TRUE(driver->tapNamed("NameOk"));
    EXPECT_EQ(prefs->getString(game::SavedKeys::UserName), "Ana");
    EXPECT_EQ(active("UserProfilePannel"), nullptr);

    ASSERT_TRUE(driver->tapNamed("Play"));
    ASSERT_NE(active("LevelSelectionPanel"), nullptr);
    EXPECT_EQ(prefs->getInt(game::SavedKeys::LevelUnlock), 1);
    GameObject* level1 = active("Level1");
    GameObject* level2 = active("Level2");
    ASSERT_NE(level1, nullptr);
    ASSERT_NE(level2, nullptr);
    EXPECT_EQ(level1->transform().find("Status")->gameObject().getComponent<Label>()->text(), "Unlocked");
    EXPECT_FALSE(level1->transform().find("Lock")->gameObject().activeSelf());
    EXPECT_TRUE(level2->transform().find("Lock")->gameObject().activeSelf());
    ASSERT_TRUE(driver->tap(*level1));
    ASSERT_TRUE(driver->tapNamed("PlayButton"));
    EXPECT_NE(active("LoadingScreen"), nullptr);
    EXPECT_NE(label("Percent"), "<none>");
    ASSERT_TRUE(waitForScene("DemoScene"));
    EXPECT_EQ(game::GameManager::Instance().CurrentLevelNumber, 1);

    ASSERT_TRUE(winHunt());
    const int coins = game::GameManager::Instance().GetCoins();
    EXPECT_GT(coins, 0);
    ASSERT_TRUE(driver->tapNamed("Home"));
    ASSERT_TRUE(waitForScene("mainMenu"));
    driver->frames(3);
    EXPECT_EQ(label("Coins"), std::to_string(coins) + " XP");

    // The shop: rifle 1 costs less than one won hunt pays.
    ASSERT_TRUE(driver->tapNamed("Shop"));
    ASSERT_NE(active("GunSelectionPanel"), nullptr);
    ASSERT_TRUE(driver->tapNamed("Right"));
    ASSERT_TRUE(driver->tapNamed("Buy"));
    EXPECT_EQ(prefs->getInt(game::SavedKeys::weaponOwned(1)), 1);
    EXPECT_LT(game::GameManager::Instance().GetCoins(), coins);
    ASSERT_TRUE(driver->tapNamed("Equip"));
    EXPECT_EQ(prefs->getInt(game::SavedKeys::Weapons), 1);

    // Equipping goes on to the level selection; the next hunt carries rifle 1 and fires its clip.
    ASSERT_NE(active("LevelSelectionPanel"), nullptr);
    ASSERT_TRUE(driver->tapNamed("PlayButton"));
    ASSERT_TRUE(waitForScene("DemoScene"));
    EXPECT_EQ(game::GameManager::Instance().CurrentLevelNumber, 2);
    driver->frames(5);
    ASSERT_TRUE(driver->enterHunt());
    driver->frames(10);
    GameObject* rig = active("Rifle1");
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(active("Rifle0"), nullptr);
    driver->drag({0, -400}, 4);
    driver->seconds(1);
    ASSERT_TRUE(driver->tapNamed("FireButton"));
    auto* anim = rig->getComponent<Animation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->isPlaying("Gun1_Fire"));
}

TEST_F(JourneyTest, AfterTheLastForestLevelTheMenuOpensTheWeaponSelection) {
    prefs->setInt(game::SavedKeys::FirstTime, 1);
    prefs->setInt(game::SavedKeys::Privacy, 1);
    prefs->setInt(game::SavedKeys::LevelUnlock, 20);
    game::GameManager::Instance().CurrentLevelNumber = 20;
    ASSERT_TRUE(eng->loadScene("DemoScene", true));
    ASSERT_TRUE(winHunt());
    EXPECT_EQ(prefs->getInt(game::SavedKeys::LevelUnlock), 21);
    ASSERT_TRUE(driver->tapNamed("Next"));
    driver->frames(3);
    ASSERT_TRUE(driver->tapNamed("Go"));
    ASSERT_TRUE(waitForScene("mainMenu"));
    driver->frames(3);
    EXPECT_NE(active("GunSelectionPanel"), nullptr);
    EXPECT_EQ(prefs->getInt(game::SavedKeys::GoingToGun), 0);
}

} // namespace

namespace {

TEST_F(JourneyTest, SavedSoundAndGraphicsChoicesHoldInEveryScene) {
    prefs->setInt(game::SavedKeys::Privacy, 1);
    prefs->setInt(game::SavedKeys::FirstTime, 1);
    prefs->setInt(game::SavedKeys::Sounds, 1);   // sound off
    prefs->setInt(game::SavedKeys::Graphics, 1); // low graphics
    auto allSilent = [&] {
        int sources = 0;
        for (AudioSource* s : eng->findObjectsOfType<AudioSource>(true)) {
            ++sources;
            if (s->enabled()) return false;
        }
        return sources > 0;
    };
    ASSERT_TRUE(openMenu());
    EXPECT_TRUE(allSilent());
    EXPECT_EQ(eng->subsystem<Services>().quality().level(), 0);
    ASSERT_TRUE(driver->tapNamed("Play"));
    ASSERT_TRUE(driver->tapNamed("PlayButton"));
    ASSERT_TRUE(waitForScene("DemoScene"));
    driver->frames(3);
    EXPECT_TRUE(allSilent());
}

} // namespace
