// The main menu.
//
//   1. creation and start: first start, the name panel 1 s later
//   2. the frame: weapon selection on request, header and back buttons, read-outs, back key
//   3. panel operations
//   4. other buttons: exit, rate, more apps, video, privacy, name, erase-all
#include "game/menus/GameMainMenu.h"

#include <fmt/format.h>

#include "engine/input/Input.h"
#include "engine/services/Services.h"
#include "game/menus/MenuSupport.h"
#include "game/state/GameManager.h"
#include "game/state/SavedKeys.h"
#include "game/util/Scene.h"

namespace game {

using menus::buttonSound;
using menus::setText;

namespace {
// An unset reference counts as closed, and so does a panel that is itself switched on but sits
// under a hidden parent.
bool isOpen(const engine::Ref<engine::GameObject>& panel) {
    const engine::GameObject* o = panel.get();
    return o && o->activeInHierarchy();
}
} // namespace

GameMainMenu::GameMainMenu() {
    registerOp("showMainMenuPanle", [this] { showMainMenuPanle(); });
    registerOp("HideMainMenuPanle", [this] { HideMainMenuPanle(); });
    registerOp("showLevelSelectionPanel", [this] { showLevelSelectionPanel(); });
    registerOp("HideLevelSelectionPanel", [this] { HideLevelSelectionPanel(); });
    registerOp("showGunSelectionPanel", [this] { showGunSelectionPanel(); });
    registerOp("HideGunSelectionPanel", [this] { HideGunSelectionPanel(); });
    registerOp("showSettingPanel", [this] { showSettingPanel(); });
    registerOp("HideSettingPanel", [this] { HideSettingPanel(); });
    registerOp("showRateUsPanel", [this] { showRateUsPanel(); });
    registerOp("HideRateUsPanel", [this] { HideRateUsPanel(); });
    registerOp("showExitPanel", [this] { showExitPanel(); });
    registerOp("HideExitPanel", [this] { HideExitPanel(); });
    registerOp("ExitGame", [this] { ExitGame(); });
    registerOp("Rateus", [this] { Rateus(); });
    registerOp("MoreApps", [this] { MoreApps(); });
    registerOp("WatchVideo", [this] { WatchVideo(); });
    registerOp("PrivacyLink", [this] { PrivacyLink(); });
    registerOp("OffProfile", [this] { OffProfile(); });
    registerOp("OffPref", [this] { OffPref(); });
    registerOp("deleteall", [this] { deleteall(); });
}

// LevelProgress is not listed here; update() tests it for null before use.
void GameMainMenu::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "MainMenuPanle", MainMenuPanle);
    check.require(*this, "LevelSelectionPanel", LevelSelectionPanel);
    check.require(*this, "GunSelectionPanel", GunSelectionPanel);
    check.require(*this, "RateUsPanel", RateUsPanel);
    check.require(*this, "ExitPanel", ExitPanel);
    check.require(*this, "SettingPanel", SettingPanel);
    check.require(*this, "UserProfilePannel", UserProfilePannel);
    check.require(*this, "UserName", UserName);
    check.require(*this, "HeaderName", HeaderName);
}

// ---- 1. start ------------------------------------------------------------------------------------

void GameMainMenu::start() {
    auto& input = engine().subsystem<engine::Input>();
    input.setCursorLocked(false);
    input.setCursorVisible(true);
    // A scene left while paused can hand over a stopped clock, so the scale is put back to 1.
    engine().clock().setTimeScale(1);

    // The key serves as the first-start mark: missing or 0 means the name panel has not been
    // offered yet. It is set when the panel is scheduled, not when a name is entered, so later
    // starts skip this step until deleteall() removes the key.
    if (prefs().getInt(SavedKeys::Privacy, 0) == 0) {
        prefs().setInt(SavedKeys::Privacy, 1);
        startRoutine(nameEntryRoutine(), "nameEntry");
    }
    if (GameManager::Instance().isLoadNextLeve)
        showLevelSelectionPanel();
    else
        showMainMenuPanle();
}

// The wait lets the panel chosen by start() appear first; the name panel then opens without
// closing it.
engine::Routine GameMainMenu::nameEntryRoutine() {
    co_await engine::seconds(1.0f);
    show(UserProfilePannel);
}

// ---- 2. the frame --------------------------------------------------------------------------------

void GameMainMenu::showBackButton(const ObjectRef& shown, const char* header) {
    for (const ObjectRef* b : {&MainMenuBackBtn, &GunSelectBackBtn, &LevelSlectBackBtn}) {
        // The comparison is by address, so the argument must be one of these three members itself.
        // A copy of the reference would match none of them and all three buttons would be hidden.
        if (b == &shown)
            show(*b);
        else
            hide(*b);
    }
    setText(HeaderName, header);
}

void GameMainMenu::update() {
    // The request is held in the saved keys, so it can be left by another scene. It is cleared
    // before the panels change, which makes it work once instead of reopening weapon selection
    // every frame. The two calls below close the main menu and level selection between them.
    if (prefs().getInt(SavedKeys::GoingToGun, 0) == 1) {
        prefs().setInt(SavedKeys::GoingToGun, 0);
        HideMainMenuPanle();
        showGunSelectionPanel();
        hide(ExtraCam);
    }

    // Tested in this order: when several panels are open, the last match wins.
    if (isOpen(MainMenuPanle)) showBackButton(MainMenuBackBtn, "MAIN MENU");
    // With the main menu and weapon selection both open, the header ends the frame as "WEAPON
    // SELECTION". With none of the three open, no call is made and the header and buttons stay as
    // they were.
    if (isOpen(GunSelectionPanel)) showBackButton(GunSelectBackBtn, "WEAPON SELECTION");
    if (isOpen(LevelSelectionPanel)) showBackButton(LevelSlectBackBtn, "LEVEL SELECTION");

    // The balance is read again every frame, so code that changes the coins need not tell the
    // menu.
    const std::string coins = fmt::format("{} XP", GameManager::Instance().GetCoins());
    for (const LabelRef* l : {&coinsText, &coinsText1, &coinsText2, &coinsText3}) setText(*l, coins);

    // The back key opens the rate panel, from which the exit panel can follow. While the settings
    // or FreeCash panel is open, the press does nothing here.
    if (engine().subsystem<engine::Input>().backPressed() && !isOpen(SettingPanel) && !isOpen(FreeCash))
        showRateUsPanel();

    setText(ProfileName, prefs().getString(SavedKeys::UserName));
    // The value is the level number itself, not a 0..1 share: 12 sets 12.0. The slider's range
    // must therefore be set in levels.
    if (engine::Slider* s = LevelProgress.get()) s->setValue(static_cast<float>(GameManager::Instance().GetLevelUnlock()));
}

// ---- 3. panels -----------------------------------------------------------------------------------

void GameMainMenu::showMainMenuPanle() {
    // There is no buttonSound() call here because the three hide methods below each make one. The
    // rate and exit panels are not touched.
    show(MainMenuPanle);
    HideGunSelectionPanel();
    HideLevelSelectionPanel();
    HideSettingPanel();
}

void GameMainMenu::HideMainMenuPanle() {
    menus::levelEvent(engine(), "MainMenu", "_Play");
    buttonSound();
    hide(MainMenuPanle);
}

void GameMainMenu::showLevelSelectionPanel() {
    buttonSound();
    // Weapon selection is not closed here. If it is still open, the later test in update() gives
    // the header and back button to level selection.
    show(LevelSelectionPanel);
    HideMainMenuPanle();
}

void GameMainMenu::HideLevelSelectionPanel() {
    buttonSound();
    hide(LevelSelectionPanel);
}

void GameMainMenu::showGunSelectionPanel() {
    buttonSound();
    // Only level selection is closed here, so a caller coming from the main menu has to hide that
    // as well, as update() does.
    show(GunSelectionPanel);
    HideLevelSelectionPanel();
}

void GameMainMenu::HideGunSelectionPanel() {
    buttonSound();
    hide(GunSelectionPanel);
}

void GameMainMenu::showSettingPanel() {
    buttonSound();
    // Settings take the place of the main menu, and HideSettingPanel() alone does not bring it
    // back; showMainMenuPanle() shows the menu and closes settings in one call.
    show(SettingPanel);
    HideMainMenuPanle();
}

void GameMainMenu::HideSettingPanel() {
    buttonSound();
    hide(SettingPanel);
}

void GameMainMenu::showRateUsPanel() {
    buttonSound();
    // The panel opens over whatever is showing. Nothing else is hidden, so closing it returns the
    // player to the same place.
    show(RateUsPanel);
}

void GameMainMenu::HideRateUsPanel() {
    buttonSound();
    hide(RateUsPanel);
}

void GameMainMenu::showExitPanel() {
    menus::levelEvent(engine(), "MainMenu", "_Exit");
    buttonSound();
    show(ExitPanel);
    // The rate panel gives way to the exit panel, so the two questions do not stay open together.
    HideRateUsPanel();
}

void GameMainMenu::HideExitPanel() {
    menus::levelEvent(engine(), "MainMenu", "_Exit_No");
    buttonSound();
    hide(ExitPanel);
    // Declining leads to the main menu whichever panel was open before, since this call also
    // closes weapon selection, level selection and settings.
    showMainMenuPanle();
}

// ---- 4. other buttons ----------------------------------------------------------------------------

void GameMainMenu::ExitGame() {
    // The event and the sound are issued before the quit request, while the game is still running.
    menus::levelEvent(engine(), "MainMenu", "_Exit_Yes");
    buttonSound();
    engine().subsystem<engine::Services>().quit().requestQuit();
}

void GameMainMenu::Rateus() {
    menus::levelEvent(engine(), "MainMenu", "_Rate");
    engine().subsystem<engine::Services>().ads().openRatePage();
    buttonSound();
}

void GameMainMenu::MoreApps() {
    menus::levelEvent(engine(), "MainMenu", "_More");
    engine().subsystem<engine::Services>().ads().openMoreAppsPage();
    buttonSound();
}

void GameMainMenu::WatchVideo() {
    auto& services = engine().subsystem<engine::Services>();
    // The connection is tested first so that an offline player gets a message instead of a video
    // request. No reward is credited in this method.
    if (engine::isReachable(services.network().reachability()))
        services.ads().showRewardedVideo();
    else
        services.toast().show("No Internet Connection", engine::ToastLength::Short);
}

void GameMainMenu::PrivacyLink() {
    buttonSound();
    engine().subsystem<engine::Services>().web().open(privacyPolicyAddress);
}

void GameMainMenu::OffProfile() {
    // A missing label is treated like an empty one: the warning appears, nothing is saved and the
    // panel stays open.
    const engine::Label* typed = UserName.get();
    const std::string name = typed ? typed->text() : std::string();
    if (name.empty()) {
        startRoutine(enterNameWarningRoutine(), "enterNameWarning");
        return;
    }
    // Saving is enough to show the new name, because update() copies this key to ProfileName every
    // frame.
    prefs().setString(SavedKeys::UserName, name);
    hide(UserProfilePannel);
}

// Running as a routine keeps the menu going during the second the warning is visible.
engine::Routine GameMainMenu::enterNameWarningRoutine() {
    show(EnterNameToContinue);
    co_await engine::seconds(1.0f);
    hide(EnterNameToContinue);
}

// Withdraws a pending weapon selection request before update() can act on it.
void GameMainMenu::OffPref() { prefs().setInt(SavedKeys::GoingToGun, 0); }

// Removes every saved key, the first-start mark included, so the next start of the menu offers the
// name panel again.
void GameMainMenu::deleteall() { prefs().deleteAll(); }

} // namespace game
