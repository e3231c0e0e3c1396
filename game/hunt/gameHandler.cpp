// The level controller.
//
//   1. creation and the two halves of the level start
//   2. the frame: alert, extra bullets, target, failure texts, counters, success test
//   3. countdown and failure
//   4. success interlude and result
//   5. buttons: play, pause, replay, home, next, extra bullets, change rifle, dialogue
#include "game/hunt/gameHandler.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/nav/Navigation.h"
#include "engine/services/Services.h"
#include "engine/ui/TouchControls.h"
#include "game/animals/Patrol.h"
#include "game/hunt/PlayScreenController.h"
#include "game/loading/LoadingManager.h"
#include "game/menus/SoundManager.h"
#include "game/shooting/PlayerShooting.h"
#include "game/state/GameManager.h"
#include "game/state/GameReset.h"
#include "game/state/LevelCatalogue.h"
#include "game/state/SavedKeys.h"
#include "game/util/Scene.h"

namespace game {

// Set in awake and dropped in onDestroy, so users such as OutOfBullets and PlayScreenController
// must test it for null.
engine::Ref<gameHandler> gameHandler::_instancee;
// Gates the countdown and the counter texts in update. PlayGame and AddingBullets raise it.
bool gameHandler::ObjDone = false;
// A one-shot request: when it is set, the next update clears it and calls AddingBullets.
bool gameHandler::Added = false;

namespace {
// A label that is not set is skipped, so callers need no test of their own.
void setText(const engine::Ref<engine::Label>& label, std::string text) {
    if (engine::Label* l = label.get()) l->setText(std::move(text));
}
} // namespace

gameHandler::gameHandler() {
    // invoke and cancelInvoke below use some of these names, such as "unlockPannells" and
    // "timescal", so the strings must match.
    registerOp("PlayGame", [this] { PlayGame(); });
    registerOp("Pause", [this] { Pause(); });
    registerOp("Resume", [this] { Resume(); });
    registerOp("Replay", [this] { Replay(); });
    registerOp("Home", [this] { Home(); });
    registerOp("Next", [this] { Next(); });
    registerOp("NextCross", [this] { NextCross(); });
    registerOp("OffUnlockAllPannels", [this] { OffUnlockAllPannels(); });
    registerOp("ShowLevelComplete", [this] { ShowLevelComplete(); });
    registerOp("SHowLevelFail", [this] { SHowLevelFail(); });
    registerOp("showDialougePanel", [this] { showDialougePanel(); });
    registerOp("HideDialougePanel", [this] { HideDialougePanel(); });
    registerOp("GetBullets", [this] { GetBullets(); });
    registerOp("AddingBullets", [this] { AddingBullets(); });
    registerOp("ChangeGun", [this] { ChangeGun(); });
    registerOp("unlockPannells", [this] { unlockPannells(); });
    registerOp("unlockPannells1", [this] { unlockPannells1(); });
    registerOp("timescal", [this] { timescal(); });
}

void gameHandler::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "TimeText", TimeText);
    check.require(*this, "LevelInfo1Text", LevelInfo1Text);
    check.require(*this, "AfterObj", AfterObj);
    check.require(*this, "PlayerCom1", PlayerCom1);
    check.require(*this, "LevelComplete", LevelComplete);
    check.require(*this, "LevelFail", LevelFail);
    check.require(*this, "LoadingScreen", LoadingScreen);
    // Indexed by level number: the tutorial and every hunt level.
    const size_t levels = static_cast<size_t>(LevelCatalogue::current().lastLevel()) + 1;
    check.require(*this, fmt::format("Totaltime ({} entries)", levels), Totaltime.size() == levels);
    check.require(*this, fmt::format("Bullets ({} entries)", levels), Bullets.size() == levels);
    check.require(*this, fmt::format("GameWinCoins ({} entries)", levels), GameWinCoins.size() == levels);
    check.require(*this, "PlayerWihWeapon", !PlayerWihWeapon.empty());
    check.require(*this, "endingstatement (3 entries)", endingstatement.size() >= 3);
    check.require(*this, "UnlockPannels (2 entries)", UnlockPannels.size() >= 2);
    check.require(*this, "UnlockPannels1 (2 entries)", UnlockPannels1.size() >= 2);
}

// ---- 1. creation and level start --------------------------------------------------------------

void gameHandler::awake() { _instancee = this; }

void gameHandler::onDestroy() {
    // A newer controller may already have put itself here in awake; the older one's end must not
    // clear that reference.
    if (_instancee.get() == this) _instancee.reset();
}

void gameHandler::resetGameState() {
    resetLevelCounters();
    GameManager& gm = GameManager::Instance();
    gm.ScopIMg = ScopImgs;
    // Written from the table at each reset, which also drops the extra bullets that AddingBullets
    // added. It follows the counter reset so that nothing there can overwrite it.
    gm.TotalBullets = tableAt(Bullets, gm.CurrentLevelNumber, "gameHandler", "Bullets", 0);
}

// While one of these flags is up, update writes its failure text again on every frame.
void gameHandler::clearFailureFlags() {
    bulletsFailed = animalEscapedFailed = otherAnimalKilledFailed = false;
    onlyKillByHeadshot = onlyKillByHeartShot = onlyKillByBrainShot = onlyKillByLungShot = false;
}

void gameHandler::chooseRifleRig() {
    const int weapon = prefs().getInt(SavedKeys::Weapons, 0);
    // Shows at most one rig; a saved number outside the list hides them all.
    for (size_t i = 0; i < PlayerWihWeapon.size(); ++i) setShown(PlayerWihWeapon[i], static_cast<int>(i) == weapon);
}

void gameHandler::onEnable() {
    GameManager& gm = GameManager::Instance();
    // This comes before the resets below, which read the level number for the allowance and the
    // saved weapon for the rig. The test weapon is written to the saved preferences and so
    // outlasts the run.
    if (testing) {
        gm.CurrentLevelNumber = levelNo;
        prefs().setInt(SavedKeys::Weapons, testingWeaponNo);
    }
    if (prefs().getInt(SavedKeys::FirstTime, 0) == 0) {
        // A new player's first hunt is level 1, unless they chose the tutorial: it comes first.
        if (gm.CurrentLevelNumber != 0) gm.CurrentLevelNumber = 1;
        prefs().setInt(SavedKeys::FirstTime, 1);
    }
    // Arms the alert again, so that the level's first shot raises it.
    prefs().setInt(SavedKeys::Alerted, 0);
    isComleted = false;
    resetGameState();
    clearFailureFlags();
    chooseRifleRig();
}

void gameHandler::start() {
    analytics("Start_L_");
    isComleted = false;
    // The game state again, the play-started flag and the escape flags of the last level.
    resetForLevelStart();
    resetGameState();
    if (SensitivitySlider) SensitivitySlider->setValue(0.5f);
    clearFailureFlags();
    chooseRifleRig();
    // Pause stops the clock and Replay does not start it again; this line sets it running for the
    // new level.
    engine().clock().setTimeScale(1);
    // Lets the next win schedule its interlude again.
    FLAGgg = 0;
    setText(LevelInfo1Text, "");
    prefs().setInt(SavedKeys::Alerted, 0);
    GameManager::Instance().isgamestarted = false;
    m_failureShown = false;
}

// ---- 2. the frame ------------------------------------------------------------------------------

void gameHandler::update() {
    GameManager& gm = GameManager::Instance();

    if (TouchControl && SensitivitySlider)
        if (auto* zone = TouchControl->getComponentInChildren<engine::TouchZone>(true))
            zone->setSmoothing(SensitivitySlider->value());

    // Raised once per level: the saved mark is set to 1 below and goes back to 0 only at a level
    // start.
    if (gm.IsFired && prefs().getInt(SavedKeys::Alerted, 0) == 0) {
        show(Alerted);
        if (AlertedSound && AlertedClip) {
            AlertedSound->setClip(AlertedClip);
            AlertedSound->play();
        }
        prefs().setInt(SavedKeys::Alerted, 1);
    }

    // Handled ahead of the failure texts and the win test, so both already see the flags that
    // AddingBullets clears.
    if (Added) {
        Added = false;
        AddingBullets();
    }

    // Runs before the win test below, which compares the kills with this target.
    TotalDieerPerLevel();

    if (bulletsFailed) {
        // FLAG lets the offer open once. AddingBullets leaves it at 1, so at the next shortage
        // OutOfBullets sees it and fails the level instead.
        if (FLAG == 0) {
            show(GetMoreBullets);
            FLAG = 1;
        }
        setText(FailText, "Out Off Bullets !");
    }
    // The texts are written in order to one label, so with several flags up the last one stays:
    // PlayerDied wins over all the others.
    if (animalEscapedFailed) setText(FailText, "Dino Escaped !");
    if (otherAnimalKilledFailed) setText(FailText, "You Killed Other Animal !");
    if (onlyKillByHeadshot) setText(FailText, "Kill Only By HeadShot");
    if (onlyKillByHeartShot) setText(FailText, "Kill Only By HeartShot");
    if (onlyKillByBrainShot) setText(FailText, "Kill Only By BrainShot");
    if (onlyKillByLungShot) setText(FailText, "Kill Only By Lungshot");
    if (PlayerDied) setText(FailText, "You Died , Eaten ");

    if (ObjDone) {
        // The countdown waits for the start of play and stops at the win; the texts below go on
        // being refreshed.
        if (!isComleted) GameTimer();
        setText(TotalBullets, std::to_string(gm.TotalBullets));
        // Shows the counter that rises with each shot, not the difference from the allowance.
        setText(RemainingBullets, std::to_string(gm.BulletsCounter));
        // Kills come first here, as in "2 / 6"; the line in LevelPreviewM2 puts the target first.
        setText(LevelInfo1Text, fmt::format("{} / {}", gm.KillTotal(), gm.TotalDeerToKill));
    }

    const std::string coins = std::to_string(gm.GetCoins());
    setText(Gold, coins);
    setText(Gold1, coins);
    setText(Gold2, coins);

    // More kills than the target also count as a win. isComleted keeps the block to one run, and
    // the test for a hunt level keeps other levels out.
    if (LevelCatalogue::current().isHuntLevel(gm.CurrentLevelNumber) && !isComleted &&
        gm.KillTotal() >= gm.TotalDeerToKill) {
        isComleted = true;
        hide(AfterObj);
        // GAMESTOPED and GameStoped are separate flags: this one rises at the win, the other when
        // ShowLevelComplete opens the result.
        gm.GAMESTOPED = true;
        gm.FAILEDDD = false;
        const int pick = engine().random().range(0, 3);
        // The size test covers a list shorter than the range of the pick; the win then goes on
        // without a statement.
        if (pick < static_cast<int>(endingstatement.size())) show(endingstatement[static_cast<size_t>(pick)]);
        if (FLAGgg == 0) {
            FLAGgg = 1;
            // First link of the chain to the result: unlockPannells shows a panel,
            // OffUnlockAllPannels schedules ShowLevelComplete, and that pays the reward.
            invoke("unlockPannells", 3.0f);
        }
    }
}

// A positive catalogue target is written on every frame, so it replaces one set elsewhere, for
// example by LevelPreviewM2::start.
void gameHandler::TotalDieerPerLevel() {
    GameManager& gm = GameManager::Instance();
    // Levels outside the catalogue (the tutorial) keep whatever target they have.
    if (const int target = LevelCatalogue::current().killTarget(gm.CurrentLevelNumber); target > 0) gm.TotalDeerToKill = target;
}

// ---- 3. countdown and failure ------------------------------------------------------------------

int gameHandler::GetLeftMinutes(float t) const { return static_cast<int>(std::floor(t / 60.0f)); }
// Whole seconds within the minute: 125.7 s gives 2 minutes and 5 seconds. Fractions are dropped,
// so the last half second already reads 00:00.
int gameHandler::GetLeftSeconds(float t) const { return static_cast<int>(std::floor(std::fmod(t, 60.0f))); }

void gameHandler::GameTimer() {
    const int level = GameManager::Instance().CurrentLevelNumber;
    // Checked by hand because the countdown needs a reference to the element itself; tableAt is
    // called only for its log entry.
    if (level < 0 || static_cast<size_t>(level) >= Totaltime.size()) {
        tableAt(Totaltime, level, "gameHandler", "Totaltime", 0.0f); // logs
        return;
    }
    // Counts down in the table itself, so the entry holds the time left, not the level's full
    // time.
    float& t = Totaltime[static_cast<size_t>(level)];
    // The branch is chosen before the subtraction: the frame that brings t to 0 only shows 00:00,
    // and the failure opens on the next one.
    if (t > 0) {
        // Never below zero: the read-out stays at 00:00 instead of showing a negative minute.
        t = std::max(0.0f, t - engine().clock().deltaTime());
        Minutes = GetLeftMinutes(t);
        Seconds = GetLeftSeconds(t);
        setText(TimeText, fmt::format("{:02}:{:02}", Minutes, Seconds));
    } else if (!isComleted) {
        setText(TimeText, "00:00");
        // The failure opens once per time-out, not again on every following frame.
        if (!m_failureShown) SHowLevelFail();
        GameManager::Instance().GameStoped = true;
    }
}

void gameHandler::SHowLevelFail() {
    // Other components call this method too, such as TimerHandling and OutOfBullets; the flag then
    // keeps GameTimer from opening the failure again.
    m_failureShown = true;
    analytics("F_L_");
    if (PSC && PSC->ZoomSlider) PSC->ZoomSlider->setValue(0);
    hide(AfterObj);
    hide(PlayerCom1);
    hide(PlayerCom2);
    hide(LevelManager);
    hide(PlayerPos);
    show(LevelFailedGO);
    show(LevelFail);
    hide(LevelComplete);
}

// ---- 4. success interlude and result -----------------------------------------------------------

void gameHandler::unlockPannells() {
    const int pick = engine().random().range(0, 2);
    if (pick < static_cast<int>(UnlockPannels.size())) show(UnlockPannels[static_cast<size_t>(pick)]);
}

void gameHandler::OffUnlockAllPannels() {
    // update clears FAILEDDD at the win, so after a win this leads on to the result 0.1 s later.
    if (!GameManager::Instance().FAILEDDD) invoke("ShowLevelComplete", 0.1f);
}

void gameHandler::ShowLevelComplete() {
    GameManager& gm = GameManager::Instance();
    hide(AfterObj);
    hide(PlayerCom1);
    hide(PlayerCom2);
    hide(PlayerPos);
    show(LevelComplete);
    // Sent before the unlock step below, so the event carries the unlocked level as it stood
    // before this win.
    analytics("S_L_");
    hide(LevelFail);
    // The unlocked level never passes the last level through a win.
    const int last = LevelCatalogue::current().lastLevel();
    // The step is taken only from the furthest unlocked level or beyond: with level 4 unlocked,
    // winning level 2 again changes nothing.
    if (gm.GetLevelUnlock() < last && gm.CurrentLevelNumber >= gm.GetLevelUnlock()) gm.SetLevelUnlock();
    const int base = tableAt(GameWinCoins, gm.CurrentLevelNumber, "gameHandler", "GameWinCoins", 0);
    setText(LevelCompletCoinText, std::to_string(base));
    setText(LevelCompletHeadShot, fmt::format("HeadShots : {} * {} = {}", gm.HeadShotsCount, HeadSHOTREWARD,
                                              gm.HeadShotsCount * HeadSHOTREWARD));
    setText(LevelCompletBodyShot, fmt::format("BodyShots : {} * {} = {}", gm.BodyShotsCount, bodySHOTREWARD,
                                              gm.BodyShotsCount * bodySHOTREWARD));
    // With rates of 50 and 20, for instance, two headshots, one body shot and a base of 100 make
    // 220.
    const int reward = HeadSHOTREWARD * gm.HeadShotsCount + bodySHOTREWARD * gm.BodyShotsCount + base;
    setText(LevelCompletTotalGold, fmt::format("TotalGold : {}", reward));
    gm.SetCoins(reward);
    setText(Gold, std::to_string(gm.GetCoins()));
    // Headshot kills are kept apart from DeerDied, so both are added for the number shown.
    setText(LevelCompletDeerText, fmt::format("Deer Killed : {}", gm.DeerDied + gm.TotalDeerToKillByHeadShot));
    gm.GameStoped = true;
}

// ---- 5. buttons --------------------------------------------------------------------------------

void gameHandler::PlayGame() {
    // Swaps the objective panels for the play objects. Once ObjDone is set, update starts the
    // countdown and the counter texts.
    hide(Obj);
    hide(Objective);
    show(AfterObj);
    show(PlayerCom1);
    show(PlayerCom2);
    show(PlayerPos);
    show(LevelManager);
    ObjDone = true;
    GameManager::Instance().isgamestarted = true;
}

void gameHandler::Pause() {
    analytics("P_L_");
    // OutOfBullets also reads this flag: while it is up, the time it has held towards a shortage
    // goes back to zero.
    GameManager::Instance().GameStoped = true;
    show(PausePanel);
    engine().clock().setTimeScale(0);
}

void gameHandler::Resume() {
    GameManager::Instance().GameStoped = false;
    hide(PausePanel);
    engine().clock().setTimeScale(1);
}

void gameHandler::loadScene(const std::string& name) {
    show(LoadingScreen);
    loadThroughLoader(name);
}

void gameHandler::Replay() {
    analytics("R_L_");
    // The level number is left alone, so the reloaded scene starts the same level.
    loadScene(engine().activeScene().name());
}

void gameHandler::Home() {
    analytics("H_L_");
    loadScene("mainMenu");
}

void gameHandler::Next() {
    // Next only brings up one of the panels; the level number changes in NextCross.
    invoke("unlockPannells1", 0.01f);
    analytics("N_L_");
}

void gameHandler::unlockPannells1() {
    const int pick = engine().random().range(0, 2);
    if (pick < static_cast<int>(UnlockPannels1.size())) show(UnlockPannels1[static_cast<size_t>(pick)]);
}

void gameHandler::NextCross() {
    GameManager& gm = GameManager::Instance();
    // Raised before the tests below: with a last level of 10, finishing it gives 11 and leads to
    // the shop.
    gm.CurrentLevelNumber += 1;
    show(LoadingScreen);
    const LevelCatalogue& catalogue = LevelCatalogue::current();
    const int unlocked = gm.GetLevelUnlock();
    // A newly opened environment (its first level unlocked, the forest aside) or the end of the
    // levels sends the player to the weapon shop.
    const int unlockedEnvironment = catalogue.environmentOf(unlocked);
    // If environment 1 began at level 11, an unlocked level of 11 would open the shop even after a
    // replay of level 3, because the unlocked level counts here and not the one just played.
    const bool opensEnvironment = unlockedEnvironment > 0 && unlocked == catalogue.firstLevel(unlockedEnvironment);
    if (opensEnvironment || unlocked >= catalogue.lastLevel() || gm.CurrentLevelNumber > catalogue.lastLevel()) {
        // Kept in the saved preferences, so the mark outlives the change of scene.
        prefs().setInt(SavedKeys::GoingToGun, 1);
        loadThroughLoader("mainMenu");
        return;
    }
    // The next level may lie in the next environment's scene (replaying an older level's end).
    const std::string& here = engine().activeScene().name();
    loadThroughLoader(catalogue.isHuntScene(here) ? catalogue.sceneOf(gm.CurrentLevelNumber) : here);
}

void gameHandler::GetBullets() {
    // Only records the request, and does so before the connection is tested; the bullets
    // themselves are added by AddingBullets.
    prefs().setInt(SavedKeys::GetBullets, 1);
    auto& services = engine().subsystem<engine::Services>();
    if (!engine::isReachable(services.network().reachability()))
        services.toast().show("No Internet Connection");
}

// Puts the hunt back into play after the offer or a failure: it shows what SHowLevelFail hid,
// hides the failure panels and clears the flags behind them.
void gameHandler::AddingBullets() {
    GameManager& gm = GameManager::Instance();
    // OutOfBullets stops the clock when the offer opens, so taking the bullets has to start it.
    engine().clock().setTimeScale(1);
    Patrol::Escape = false;
    setText(LevelInfo1Text, " ");
    hide(Obj);
    hide(Objective);
    show(AfterObj);
    show(PlayerCom1);
    show(PlayerCom2);
    show(PlayerPos);
    show(LevelManager);
    hide(LevelFailedGO);
    hide(LevelFail);
    ObjDone = true;
    isComleted = false;
    // Lets GameTimer open the failure again if the time runs out later.
    m_failureShown = false;
    if (PlayerCom1) {
        // The rifle rig is expected as the second child; with fewer than two children the reload
        // is skipped.
        if (engine::Transform* rig = PlayerCom1->transform().childCount() > 1 ? PlayerCom1->child(1) : nullptr)
            if (auto* shooting = rig->gameObject().getComponentInChildren<PlayerShooting>(true)) shooting->RELOADGUN();
    }
    // The shot counter is not touched. With an allowance of 5 and the counter at 6, the new
    // allowance of 10 lets shots 6 to 10 through, which makes five.
    gm.TotalBullets += 5;
    gm.GameStoped = false;
    gm.GAMESTOPED = false;
    // Also arms OutOfBullets again, which ignores a shortage while this flag is up.
    bulletsFailed = false;
    hide(GetMoreBullets);
    onlyKillByHeadshot = false;
    animalEscapedFailed = false;
    otherAnimalKilledFailed = false;
    PlayerDied = false;
}

void gameHandler::ChangeGun() {
    if (PlayerWihWeapon.empty()) return;
    counter += 1;
    // All rigs are hidden first, so that exactly one is visible after the choice below.
    for (auto& rig : PlayerWihWeapon) hide(rig);
    // Wraps round: with three rigs, counter 2 goes to 3 and back to 0.
    if (counter >= static_cast<int>(PlayerWihWeapon.size())) counter = 0;
    SoundManager::instance().ReloadGun();
    if (prefs().getInt(SavedKeys::weaponOwned(counter), 0) == 0) {
        // A rifle that is not owned leads back to rig 0, and the counter follows so that the next
        // press starts from there.
        counter = 0;
        show(PlayerWihWeapon[0]);
    } else {
        show(PlayerWihWeapon[static_cast<size_t>(counter)]);
    }
}

void gameHandler::showDialougePanel() {
    show(DialougePanel);
    // Play counts as stopped at once, while the clock runs on for up to a second until timescal
    // checks the panel.
    GameManager::Instance().GameStoped = true;
    invoke("timescal", 1.0f);
}

void gameHandler::timescal() {
    // A dialogue still open a second later holds the hunt until it is closed.
    if (DialougePanel && DialougePanel->activeSelf()) {
        engine().clock().setTimeScale(0);
        // Remembers that the dialogue stopped the clock, so closing it does not restart a clock
        // that something else, such as Pause, has stopped.
        m_dialogueHoldsClock = true;
    }
}

void gameHandler::HideDialougePanel() {
    setText(DialogueText, "");
    hide(DialougePanel);
    // A dialogue closed within its first second must not stop the clock afterwards.
    cancelInvoke("timescal");
    if (m_dialogueHoldsClock) {
        m_dialogueHoldsClock = false;
        engine().clock().setTimeScale(1);
    }
}

// Each event carries the unlocked level, not the one being played: replaying level 2 with 5
// unlocked reports 5.
void gameHandler::analytics(const char* event) {
    engine().subsystem<engine::Services>().analytics().levelEvent(
        event, std::to_string(GameManager::Instance().GetLevelUnlock()));
}

} // namespace game
