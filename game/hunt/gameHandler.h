#pragma once
// The level controller of a hunt scene (on the object named "Scripts"): starts and resets the
// level, waits on the objective panel, runs the countdown, judges the kill target every frame,
// pays the reward and unlocks the next level, shows the failure panels, and carries out the pause,
// resume, replay, home, next, extra-bullets and change-rifle buttons.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace game {

class PlayScreenController;

class gameHandler : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    using LabelRef = engine::Ref<engine::Label>;

    gameHandler();

    // Scene-set: per-level tables, indexed by level number (61 entries, 0 is the tutorial).
    std::vector<float> Totaltime;
    std::vector<int> Bullets;
    std::vector<int> GameWinCoins;
    int HeadSHOTREWARD = 50;
    int bodySHOTREWARD = 20;

    LabelRef TimeText, LevelInfo1Text, TotalBullets, RemainingBullets, Gold, Gold1, Gold2, FailText;
    ObjectRef Objective, Obj, AfterObj, PlayerCom1, PlayerCom2, PlayerPos, LevelManager;
    std::vector<ObjectRef> PlayerWihWeapon;
    ObjectRef LevelComplete, LevelFail, LevelFailedGO;
    LabelRef LevelCompletCoinText, LevelCompletHeadShot, LevelCompletBodyShot, LevelCompletTotalGold,
        LevelCompletDeerText;
    ObjectRef PausePanel, LoadingScreen, DialougePanel;
    LabelRef DialogueText;
    ObjectRef GetMoreBullets;
    ObjectRef Alerted;
    engine::Ref<engine::AudioSource> AlertedSound;
    std::shared_ptr<const engine::AudioClip> AlertedClip;
    std::vector<ObjectRef> endingstatement, UnlockPannels, UnlockPannels1;
    ObjectRef ScopImgs;
    engine::Ref<engine::Slider> SensitivitySlider;
    ObjectRef TouchControl;
    engine::Ref<PlayScreenController> PSC;
    bool testing = false;
    int levelNo = 0;
    int testingWeaponNo = 0;

    // Run-time state.
    static engine::Ref<gameHandler> _instancee;
    static bool ObjDone; // play has started: countdown and play-screen counters run
    static bool Added;   // a request for extra bullets, consumed by the next frame
    bool isComleted = false;
    int Minutes = 0;
    int Seconds = 0;
    bool bulletsFailed = false, animalEscapedFailed = false, otherAnimalKilledFailed = false,
         onlyKillByHeadshot = false, onlyKillByHeartShot = false, onlyKillByBrainShot = false,
         onlyKillByLungShot = false, PlayerDied = false;
    int FLAG = 0;
    int FLAGgg = 0;
    int counter = 0;

    // Buttons and steps.
    void PlayGame();
    void Pause();
    void Resume();
    void Replay();
    void Home();
    void Next();
    void NextCross();
    void OffUnlockAllPannels();
    void ShowLevelComplete();
    void SHowLevelFail();
    void showDialougePanel();
    void HideDialougePanel();
    void GetBullets();
    void AddingBullets();
    void ChangeGun();
    void GameTimer();
    int GetLeftMinutes(float t) const;
    int GetLeftSeconds(float t) const;
    void TotalDieerPerLevel(); // the level's target from the level catalogue
    void unlockPannells();
    void unlockPannells1();
    void timescal();

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void resetGameState();
    void clearFailureFlags();
    void chooseRifleRig();
    void analytics(const char* event);
    void loadScene(const std::string& name);
    bool m_failureShown = false;
    bool m_dialogueHoldsClock = false;
};

} // namespace game
