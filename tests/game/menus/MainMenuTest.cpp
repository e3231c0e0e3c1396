// The main menu on a hand-built menu scene: first and later starts, the player name, coin and
// progress read-outs, the return to the weapon selection, the header and back buttons, the back
// key, panel switching with its sounds and analytics, the outside services, erase-all.
#include <gtest/gtest.h>

#include <utility>

#include "engine/input/Input.h"
#include "game/menus/GameMainMenu.h"
#include "game/menus/MenuFixture.h"
#include "support/LogCapture.h"

using namespace engine;
using namespace game;
using menus_test::MenuFixture;

namespace {

// Each test sets up saved values first, then calls startMenu, because the start of the scene reads
// them. The constructor only registers buildMenu as the recipe for "Menu"; every load runs it
// again, so one test can start the menu several times on fresh objects while the saved values
// carry over. Results are read from panels and labels, from prefs, and from rec, which records
// analytics, ads, toasts, web pages and quit requests.
class MainMenuTest : public MenuFixture {
protected:
    // The builder captures this, so a load writes the new menu component into this fixture's menu
    // member.
    MainMenuTest() {
        eng.registerScene("Menu", [this](SceneBuild& b) { buildMenu(b.scene()); });
    }

    // Sets the starting visibility explicitly, so a test can tell a panel the menu switched from
    // one that was left alone.
    Ref<GameObject> make(Scene& s, const char* name, bool active) {
        GameObject& o = s.createObject(name);
        o.setActive(active);
        return o;
    }
    Ref<Label> text(Scene& s, const char* name) { return s.createObject(name).addComponent<Label>(); }

    void buildMenu(Scene& s) {
        GameObject& sounds = s.createObject("Sounds");
        sounds.addComponent<AudioSource>();
        sounds.addComponent<SoundManager>().PressButtonClip = menus_test::makeSound("click");

        GameObject& holder = s.createObject("Menu");
        GameMainMenu& m = holder.addComponent<GameMainMenu>();
        // These starting states match a menu with only the main panel open; tests that need
        // another panel open it themselves.
        m.MainMenuPanle = make(s, "MainMenuPanle", true);
        m.LevelSelectionPanel = make(s, "LevelSelectionPanel", false);
        m.GunSelectionPanel = make(s, "GunSelectionPanel", false);
        m.RateUsPanel = make(s, "RateUsPanel", false);
        m.ExitPanel = make(s, "ExitPanel", false);
        m.SettingPanel = make(s, "SettingPanel", false);
        m.FreeCash = make(s, "FreeCash", false);
        m.UserProfilePannel = make(s, "UserProfilePannel", false);
        m.EnterNameToContinue = make(s, "EnterNameToContinue", false);
        // The back buttons start the wrong way round for the main panel: its own is hidden and the
        // other two are shown. The first-start test can therefore pass only if the menu code sets
        // all three.
        m.MainMenuBackBtn = make(s, "MainMenuBackBtn", false);
        m.GunSelectBackBtn = make(s, "GunSelectBackBtn", true);
        m.LevelSlectBackBtn = make(s, "LevelSlectBackBtn", true);
        // Starts shown so that the weapon selection test can see it being switched off.
        m.ExtraCam = make(s, "ExtraCam", true);
        m.coinsText = text(s, "coins0");
        m.coinsText1 = text(s, "coins1");
        m.coinsText2 = text(s, "coins2");
        m.coinsText3 = text(s, "coins3");
        m.UserName = text(s, "UserName");
        m.ProfileName = text(s, "ProfileName");
        m.HeaderName = text(s, "HeaderName");
        // The tests use progress values 0, 7 and 8, all within this maximum of 60.
        m.LevelProgress = s.createObject("LevelProgress").addComponent<Slider>(SliderDesc{.maxValue = 60});
        // Replaced on every load, so menu refers to the component of the latest build.
        menu = m;
    }

    // Loads the menu scene at once and runs its first frame.
    GameMainMenu& startMenu() {
        // The builder must have run before the step, since it fills menu; the step then lets the
        // component do its start and first update. A second call returns a different component, so
        // tests stop using the earlier reference after it.
        EXPECT_TRUE(eng.loadScene("Menu", true));
        eng.step(menus_test::kFrame);
        return *menu;
    }

    // Flattens the recorded events to group and detail pairs in sending order. Comparing the whole
    // list also catches an extra, missing or misplaced event.
    std::vector<std::pair<std::string, std::string>> events() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& e : rec->analytics.events()) out.emplace_back(e.group, e.detail);
        return out;
    }
    // Adds up the three visibility flags as 0 or 1. A sum of 1 with b shown means the other two
    // are hidden, provided b is one of the three.
    bool onlyBackButton(const Ref<GameObject>& b) const {
        int shownButtons = shown(menu->MainMenuBackBtn) + shown(menu->GunSelectBackBtn) + shown(menu->LevelSlectBackBtn);
        return shown(b) && shownButtons == 1;
    }
    // Holds the key for one frame and releases it for another, so the menu sees a full press and
    // the next call counts as a new one.
    void pressBack() {
        eng.subsystem<Input>().pushKey(Key::Escape, true);
        eng.step(menus_test::kFrame);
        eng.subsystem<Input>().pushKey(Key::Escape, false);
        eng.step(menus_test::kFrame);
    }

    // Set by buildMenu, so it must not be used before the first startMenu.
    Ref<GameMainMenu> menu;
};

TEST_F(MainMenuTest, FirstStartOpensTheMainPanelAndTheNamePanelOneSecondLater) {
    // Puts the clock and cursor into the state a stopped game could leave behind; the start has to
    // undo all three settings.
    eng.clock().setTimeScale(0);
    eng.subsystem<Input>().setCursorLocked(true);
    eng.subsystem<Input>().setCursorVisible(false);
    GameMainMenu& m = startMenu();

    EXPECT_EQ(prefs->getInt(SavedKeys::Privacy), 1);
    EXPECT_EQ(eng.clock().timeScale(), 1);
    EXPECT_FALSE(eng.subsystem<Input>().cursorLocked());
    EXPECT_TRUE(eng.subsystem<Input>().cursorVisible());
    EXPECT_TRUE(shown(m.MainMenuPanle));
    EXPECT_EQ(m.HeaderName->text(), "MAIN MENU");
    EXPECT_TRUE(onlyBackButton(m.MainMenuBackBtn));
    for (const Ref<Label>* l : {&m.coinsText, &m.coinsText1, &m.coinsText2, &m.coinsText3}) EXPECT_EQ((*l)->text(), "0 XP");
    EXPECT_EQ(m.LevelProgress->value(), 0);

    // Frame 1 ran at time scale 0; the wait counts from the start on the game clock.
    frames(47); // 0.94 s
    EXPECT_FALSE(shown(m.UserProfilePannel));
    frames(4); // 1.02 s
    EXPECT_TRUE(shown(m.UserProfilePannel));

    // The wait holds while the game clock is stopped.
    prefs->deleteAll();
    GameMainMenu& paused = startMenu();
    eng.clock().setTimeScale(0);
    frames(100);
    EXPECT_FALSE(shown(paused.UserProfilePannel));
    eng.clock().setTimeScale(1);
    // 52 frames of 0.02 s make 1.04 s, just over the one-second wait. The 100 frames before it
    // would have been 2 s had the clock been running.
    frames(52);
    EXPECT_TRUE(shown(paused.UserProfilePannel));
}

// A saved Privacy of 1 is what marks a later start. The 150 frames cover 3 s, well past the moment
// when a first start opens the name panel.
TEST_F(MainMenuTest, ALaterStartDoesNotAskForTheName) {
    prefs->setInt(SavedKeys::Privacy, 1);
    GameMainMenu& m = startMenu();
    frames(150);
    EXPECT_FALSE(shown(m.UserProfilePannel));
    EXPECT_TRUE(shown(m.MainMenuPanle));
}

TEST_F(MainMenuTest, TheLevelSelectionFlagOpensLevelSelectionInstead) {
    prefs->setInt(SavedKeys::Privacy, 1);
    // This request lives in the GameManager instance, not in the saved values, and has to be set
    // before the scene starts.
    GameManager::Instance().isLoadNextLeve = true;
    GameMainMenu& m = startMenu();
    EXPECT_TRUE(shown(m.LevelSelectionPanel));
    EXPECT_FALSE(shown(m.MainMenuPanle));
    EXPECT_EQ(m.HeaderName->text(), "LEVEL SELECTION");
    EXPECT_TRUE(onlyBackButton(m.LevelSlectBackBtn));
}

TEST_F(MainMenuTest, AnEmptyNameShowsTheWarningForOneSecondAndSavesNothing) {
    GameMainMenu& m = startMenu();
    // 55 frames are 1.1 s, enough for the name panel to open.
    frames(55);
    ASSERT_TRUE(shown(m.UserProfilePannel));
    m.OffProfile();
    EXPECT_TRUE(shown(m.EnterNameToContinue));
    // 45 frames are 0.9 s, so the warning must still be up; six more reach 1.02 s and it must be
    // gone. The name panel stays open for another try.
    frames(45);
    EXPECT_TRUE(shown(m.EnterNameToContinue));
    frames(6);
    EXPECT_FALSE(shown(m.EnterNameToContinue));
    EXPECT_TRUE(shown(m.UserProfilePannel));
    EXPECT_FALSE(prefs->hasKey(SavedKeys::UserName));
}

TEST_F(MainMenuTest, ATypedNameIsSavedAndShownAndOnlySpacesCountAsAName) {
    for (const char* name : {"Ranger Jo", "   "}) {
        // Makes each pass a first start and removes the name saved by the pass before, so the
        // second pass can't succeed on the old value.
        prefs->deleteAll();
        GameMainMenu& m = startMenu();
        frames(55);
        // The UserName label doubles as the input: OffProfile takes the name from its text. The
        // name is saved exactly as typed, so three spaces come back as three spaces.
        m.UserName->setText(name);
        m.OffProfile();
        EXPECT_EQ(prefs->getString(SavedKeys::UserName), name);
        EXPECT_FALSE(shown(m.UserProfilePannel));
        EXPECT_FALSE(shown(m.EnterNameToContinue));
        // The save is immediate, but the profile label is checked only after another frame has
        // refreshed it.
        frames(1);
        EXPECT_EQ(m.ProfileName->text(), name);
    }
}

TEST_F(MainMenuTest, CoinAndProgressReadOutsFollowTheSavedValuesEveryFrame) {
    prefs->setInt(SavedKeys::Coins, 1250);
    prefs->setInt(SavedKeys::LevelUnlock, 7);
    GameMainMenu& m = startMenu();
    EXPECT_EQ(m.coinsText2->text(), "1250 XP");
    EXPECT_EQ(m.LevelProgress->value(), 7);

    // SetCoins adds to the balance instead of replacing it: 1250 + 100 gives 1350. SetLevelUnlock
    // moves the saved level up by one, from 7 to 8.
    GameManager::Instance().SetCoins(100);
    GameManager::Instance().SetLevelUnlock();
    frames(1);
    for (const Ref<Label>* l : {&m.coinsText, &m.coinsText1, &m.coinsText2, &m.coinsText3})
        EXPECT_EQ((*l)->text(), "1350 XP");
    EXPECT_EQ(m.LevelProgress->value(), 8);
}

TEST_F(MainMenuTest, AReturnFromTheHuntOpensTheWeaponSelectionInTheFirstFrame) {
    prefs->setInt(SavedKeys::Privacy, 1);
    prefs->setInt(SavedKeys::GoingToGun, 1);
    GameMainMenu& m = startMenu();
    EXPECT_TRUE(shown(m.GunSelectionPanel));
    EXPECT_FALSE(shown(m.MainMenuPanle));
    EXPECT_FALSE(shown(m.ExtraCam));
    EXPECT_EQ(m.HeaderName->text(), "WEAPON SELECTION");
    EXPECT_TRUE(onlyBackButton(m.GunSelectBackBtn));
    // The default of -1 tells a saved 0 from a missing key: the request is reset, not deleted.
    EXPECT_EQ(prefs->getInt(SavedKeys::GoingToGun, -1), 0);
    EXPECT_EQ(events(), (std::vector<std::pair<std::string, std::string>>{{"MainMenu", "_Play"}}));

    // Cleared: the next frames leave the panels alone.
    m.showMainMenuPanle();
    frames(3);
    EXPECT_TRUE(shown(m.MainMenuPanle));
    EXPECT_FALSE(shown(m.GunSelectionPanel));
}

TEST_F(MainMenuTest, OffPrefClearsTheReturnRequest) {
    prefs->setInt(SavedKeys::GoingToGun, 1);
    GameMainMenu& m = startMenu();
    // The first frame has already cleared the request, so it is set again; otherwise the check
    // would pass without OffPref doing anything.
    prefs->setInt(SavedKeys::GoingToGun, 1);
    m.OffPref();
    EXPECT_EQ(prefs->getInt(SavedKeys::GoingToGun, -1), 0);
}

// The panels are activated directly, without the menu's show methods, so the header can only come
// from the per-frame look at which panels are active. The main panel is open too, and level
// selection overrides both it and weapon selection.
TEST_F(MainMenuTest, WithSeveralPanelsOpenTheLastHeaderTestWins) {
    GameMainMenu& m = startMenu();
    m.LevelSelectionPanel->setActive(true);
    m.GunSelectionPanel->setActive(true);
    frames(1);
    EXPECT_EQ(m.HeaderName->text(), "LEVEL SELECTION");
    EXPECT_TRUE(onlyBackButton(m.LevelSlectBackBtn));

    // With none open, header and back buttons keep their state.
    m.LevelSelectionPanel->setActive(false);
    m.GunSelectionPanel->setActive(false);
    m.MainMenuPanle->setActive(false);
    frames(1);
    EXPECT_EQ(m.HeaderName->text(), "LEVEL SELECTION");
    EXPECT_TRUE(onlyBackButton(m.LevelSlectBackBtn));
}

TEST_F(MainMenuTest, TheBackKeyOpensTheRateUsPromptUnlessSettingsOrFreeCoinsAreOpen) {
    using Panel = Ref<GameObject> GameMainMenu::*;
    struct Case {
        Panel open;
        bool prompt;
    };
    // The null case leaves only the main panel open. A null member pointer must not be applied to
    // an object, hence the checks on c.open below.
    for (Case c : {Case{nullptr, true}, Case{&GameMainMenu::LevelSelectionPanel, true},
                   Case{&GameMainMenu::GunSelectionPanel, true}, Case{&GameMainMenu::SettingPanel, false},
                   Case{&GameMainMenu::FreeCash, false}}) {
        prefs->setInt(SavedKeys::Privacy, 1);
        // A fresh scene per case, so a prompt opened by the previous case can't be mistaken for
        // this one's.
        GameMainMenu& m = startMenu();
        const std::string name = c.open ? (m.*c.open)->name() : "nothing";
        if (c.open) (m.*c.open)->setActive(true);
        const int before = clicks();
        pressBack();
        EXPECT_EQ(shown(m.RateUsPanel), c.prompt) << name;
        EXPECT_EQ(clicks() - before, c.prompt ? 1 : 0) << name;
    }
}

TEST_F(MainMenuTest, PanelOperationsPlayTheirSoundsAndSendTheirEvents) {
    prefs->setInt(SavedKeys::Privacy, 1);
    GameMainMenu& m = startMenu();
    // Lets the start settle before the events are cleared and the click count is taken, so only
    // the calls below are measured.
    frames(1);
    rec->analytics.clear();
    int before = clicks();

    m.showLevelSelectionPanel(); // its own sound, then HideMainMenuPanle's
    frames(1);
    EXPECT_TRUE(shown(m.LevelSelectionPanel));
    EXPECT_FALSE(shown(m.MainMenuPanle));
    EXPECT_EQ(clicks() - before, 2);
    EXPECT_EQ(events(), (std::vector<std::pair<std::string, std::string>>{{"MainMenu", "_Play"}}));

    before = clicks();
    m.showGunSelectionPanel();
    frames(1);
    EXPECT_TRUE(shown(m.GunSelectionPanel));
    EXPECT_FALSE(shown(m.LevelSelectionPanel));
    EXPECT_EQ(clicks() - before, 2);

    m.showRateUsPanel();
    // Drops the events of the steps above, leaving only what showExitPanel sends.
    rec->analytics.clear();
    m.showExitPanel();
    EXPECT_TRUE(shown(m.ExitPanel));
    EXPECT_FALSE(shown(m.RateUsPanel));
    EXPECT_EQ(events(), (std::vector<std::pair<std::string, std::string>>{{"MainMenu", "_Exit"}}));

    m.showSettingPanel();
    EXPECT_TRUE(shown(m.SettingPanel));
    m.HideSettingPanel();
    EXPECT_FALSE(shown(m.SettingPanel));
}

TEST_F(MainMenuTest, ClosingTheExitPanelReturnsToTheMainMenuAndClosesTheOthers) {
    prefs->setInt(SavedKeys::Privacy, 1);
    GameMainMenu& m = startMenu();
    for (const Ref<GameObject>* p : {&m.ExitPanel, &m.GunSelectionPanel, &m.LevelSelectionPanel, &m.SettingPanel})
        (*p)->setActive(true);
    // Together with the frame below, this moves the header away from "MAIN MENU", so finding that
    // text at the end proves that HideExitPanel brought it back.
    m.MainMenuPanle->setActive(false);
    frames(1);
    rec->analytics.clear();
    const int before = clicks();

    m.HideExitPanel();
    frames(1);
    EXPECT_TRUE(shown(m.MainMenuPanle));
    for (const Ref<GameObject>* p : {&m.ExitPanel, &m.GunSelectionPanel, &m.LevelSelectionPanel, &m.SettingPanel})
        EXPECT_FALSE(shown(*p)) << (*p)->name();
    EXPECT_EQ(m.HeaderName->text(), "MAIN MENU");
    // Its own sound and one for each of the three hide steps.
    EXPECT_EQ(clicks() - before, 4);
    EXPECT_EQ(events(), (std::vector<std::pair<std::string, std::string>>{{"MainMenu", "_Exit_No"}}));
}

TEST_F(MainMenuTest, ExitRateAndMoreAppsReachTheirServices) {
    GameMainMenu& m = startMenu();
    rec->analytics.clear();
    m.Rateus();
    m.MoreApps();
    // Checked before ExitGame to show that the rating and more-apps calls don't request a quit.
    // The request is only recorded, so the test runs on.
    EXPECT_FALSE(rec->quit.isQuitRequested());
    m.ExitGame();
    EXPECT_TRUE(rec->quit.isQuitRequested());
    EXPECT_EQ(rec->ads.count(AdCallKind::RatePage), 1);
    EXPECT_EQ(rec->ads.count(AdCallKind::MoreAppsPage), 1);
    EXPECT_EQ(events(), (std::vector<std::pair<std::string, std::string>>{
                            {"MainMenu", "_Rate"}, {"MainMenu", "_More"}, {"MainMenu", "_Exit_Yes"}}));
}

TEST_F(MainMenuTest, WatchVideoNeedsANetwork) {
    GameMainMenu& m = startMenu();
    m.WatchVideo();
    EXPECT_EQ(rec->ads.count(AdCallKind::ShowRewardedAny), 1);
    EXPECT_TRUE(rec->toast.shown().empty());

    rec->network.setReachability(NetworkReachability::NotReachable);
    // Forgets the first video, so the final count of 1 belongs to the carrier-data call alone. The
    // toast list is not cleared: its single entry shows that the offline call made the only toast
    // so far.
    rec->ads.clearCalls();
    m.WatchVideo();
    EXPECT_TRUE(rec->ads.calls().empty()) << rec->ads.describe();
    ASSERT_EQ(rec->toast.shown().size(), 1u);
    EXPECT_EQ(rec->toast.shown()[0], (ToastRecord{"No Internet Connection", kToastShortSeconds}));

    rec->network.setReachability(NetworkReachability::ViaCarrierData);
    m.WatchVideo();
    EXPECT_EQ(rec->ads.count(AdCallKind::ShowRewardedAny), 1);
}

// An address that is refused goes to a separate list and is not opened. The click sound doesn't
// depend on the outcome: three calls give three clicks, though only the https address opens.
TEST_F(MainMenuTest, ThePrivacyLinkOpensOnlyASafeAddress) {
    testing_support::LogCapture log;
    GameMainMenu& m = startMenu();
    const int before = clicks();
    m.PrivacyLink(); // no address set
    EXPECT_TRUE(rec->web.opened().empty());

    m.privacyPolicyAddress = "javascript:alert(1)";
    m.PrivacyLink();
    EXPECT_TRUE(rec->web.opened().empty());
    EXPECT_EQ(rec->web.refusedAddresses().back(), "javascript:alert(1)");

    m.privacyPolicyAddress = "https://wildscope.example/privacy";
    m.PrivacyLink();
    EXPECT_EQ(rec->web.opened(), std::vector<std::string>{"https://wildscope.example/privacy"});
    frames(1);
    EXPECT_EQ(clicks() - before, 3);
}

TEST_F(MainMenuTest, EraseAllMakesTheNextStartAFirstStart) {
    GameMainMenu& first = startMenu();
    frames(55);
    first.UserName->setText("Jo");
    first.OffProfile();
    // Gives the erase something to remove besides Privacy and UserName, which the start and
    // OffProfile have already saved. The check uses hasKey because reading a value could return a
    // default that looks like an erased one.
    prefs->setInt(SavedKeys::Coins, 900);
    prefs->setInt(SavedKeys::Weapons, 3);
    prefs->setInt(SavedKeys::Sounds, 1);
    first.deleteall();
    for (auto key : {SavedKeys::Privacy, SavedKeys::UserName, SavedKeys::Coins, SavedKeys::Weapons, SavedKeys::Sounds})
        EXPECT_FALSE(prefs->hasKey(key)) << key;

    GameMainMenu& again = startMenu();
    EXPECT_EQ(prefs->getInt(SavedKeys::Privacy), 1);
    EXPECT_EQ(again.coinsText->text(), "0 XP");
    EXPECT_EQ(again.ProfileName->text(), "");
    // Straight after the start the name panel is still waiting out its second; 55 frames, or 1.1
    // s, later it must be open, as on a first start.
    EXPECT_FALSE(shown(again.UserProfilePannel));
    frames(55);
    EXPECT_TRUE(shown(again.UserProfilePannel));
}

} // namespace
