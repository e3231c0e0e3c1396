#pragma once
// The game state shared by every scene: the running level's counters and the flags one component
// raises for another, plus coins and the unlocked level, which live in the preference store.
// Created on first use, never destroyed; scene loads neither replace nor reset it (the level
// controller of a hunt scene resets the per-level counters when it starts).
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/prefs/PrefStore.h"

namespace engine {
class Rigidbody;
class Animation;
} // namespace engine

namespace game {

void resetProcess(); // game/state/GameReset.h

// The preference store of the running engine. Without one (a tool or test that made none) a
// process-wide memory store stands in, with one log line.
engine::PrefStore& prefs();

class GameManager {
public:
    static GameManager& Instance();

    int GetCoins() const;           // saved "Coins"; 0 when absent
    void SetCoins(int coins);       // adds: "Coins" = GetCoins() + coins
    int GetLevelUnlock() const;     // saved "LevelUnlock"; 0 when absent
    void SetLevelUnlock();          // "LevelUnlock" = GetLevelUnlock() + 1; callers keep the bound

    // Running level. Counters are 32-bit and start at 0; flags start false.
    int BulletsCounter = 0;
    int BodyShotsCount = 0;
    int HeadShotsCount = 0;
    int HeartShotsCount = 0;
    int LungShotsCount = 0;
    int BrainShotsCount = 0;
    int CurrentLevelNumber = 0;
    int TotalBullets = 0;
    int TotalDeerToKill = 0;
    int TotalDeerToKillByHeadShot = 0;
    int DeerDied = 0;
    int HeartShotDied = 0;
    int LungShotDied = 0;
    int BrainShotDied = 0;
    bool GAMESTOPED = false;
    bool isLoadNextLeve = false;
    bool RunOnDeath = false;
    bool GameStoped = false;
    bool isOpponentDie = false;
    bool IsSniperControls = false;
    bool IsHitted = false;
    engine::Ref<engine::Rigidbody> Rbody;
    engine::Ref<engine::Animation> DetectedAnimation;
    engine::Ref<engine::GameObject> ScopIMg;
    bool IsFired = false;
    bool FAILEDDD = false;
    bool isgamestarted = false;

    // The kill total wherever the target is tested.
    int KillTotal() const {
        return DeerDied + TotalDeerToKillByHeadShot + HeartShotDied + LungShotDied + BrainShotDied;
    }

private:
    friend void resetProcess();
    GameManager() = default;
    static void recreate(); // a fresh object in the slot: through resetProcess only
};

} // namespace game
