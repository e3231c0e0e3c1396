#pragma once
// The menu scene's hub ("mainMenu"): owns its panels (main menu, level selection, weapon
// selection, settings, rate-us prompt, exit confirmation, free coins, player-name entry), switches
// between them, keeps the header title and the back buttons in step with the open panel, shows
// the coin balance, the player's name and progress, handles the device back key, and offers exit,
// rate, more apps, the rewarded video, the privacy link and erase-all.
//
// The menu keeps no state of its own: which panel is open is the activity of the panel objects,
// and everything durable is in saved keys, read afresh every frame.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace game {

class GameMainMenu : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    using LabelRef = engine::Ref<engine::Label>;

    GameMainMenu();

    // Scene-set.
    ObjectRef MainMenuPanle, LevelSelectionPanel, GunSelectionPanel, RateUsPanel, ExitPanel;
    LabelRef coinsText, coinsText1, coinsText2, coinsText3; // each reads "<coins> XP"
    ObjectRef SettingPanel, FreeCash, UserProfilePannel;
    LabelRef UserName;            // the text typed into the name field (content mirrors the field)
    ObjectRef EnterNameToContinue; // shown for 1 s when the name is empty
    LabelRef ProfileName;         // the saved "USERNAME"
    engine::Ref<engine::Slider> LevelProgress; // the saved unlocked level as its value
    ObjectRef MainMenuBackBtn, GunSelectBackBtn, LevelSlectBackBtn;
    LabelRef HeaderName;
    ObjectRef ExtraCam; // switched off when a hunt sends the player straight to the weapon selection
    // The privacy-policy web address. Empty: the privacy link opens nothing (the web opener
    // refuses it with a log line, as it refuses every address that is not http, https or market).
    std::string privacyPolicyAddress;

    // Panel operations. Each plays the button sound first, except showMainMenuPanle, whose three
    // hide steps play it.
    void showMainMenuPanle();
    void HideMainMenuPanle();
    void showLevelSelectionPanel();
    void HideLevelSelectionPanel();
    void showGunSelectionPanel();
    void HideGunSelectionPanel();
    void showSettingPanel();
    void HideSettingPanel();
    void showRateUsPanel();
    void HideRateUsPanel();
    void showExitPanel();
    void HideExitPanel();

    // Other buttons.
    void ExitGame();
    void Rateus();
    void MoreApps();
    void WatchVideo();  // a rewarded video when the device reports a network, else a toast
    void PrivacyLink();
    void OffProfile();  // confirms the typed player name
    void OffPref();     // "GoingToGun" = 0
    void deleteall();   // erases every saved key: the next menu start is a first start

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void start() override;
    void update() override;

private:
    engine::Routine nameEntryRoutine();
    engine::Routine enterNameWarningRoutine();
    void showBackButton(const ObjectRef& shown, const char* header);
};

} // namespace game
