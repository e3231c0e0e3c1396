// Game state and the saved keys, on a real SQLite store in a temporary folder.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "support/TestFolder.h"

#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "game/state/GameManager.h"
#include "game/state/GameReset.h"
#include "game/state/SavedKeys.h"

using namespace game;

namespace {

// Checks saved coins, unlocks and key names through GameManager and directly on the store beneath
// it. Each test starts with an emptied folder, a newly opened store and an engine that holds the
// store's raw pointer. Values written through one side are read back through the other, which
// shows that both use the same keys. Because of that raw pointer, the engine is dropped before its
// store is closed or replaced.
class GameStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetProcess();
        folder = testing_support::testFolder("ws-state");
        // Values left by a run that stopped before TearDown would spoil the fresh-install checks.
        // A folder that does not exist is no error here.
        std::filesystem::remove_all(folder);
        store = engine::openSqlitePrefStore(folder);
        ASSERT_NE(store, nullptr);
        eng = std::make_unique<engine::Engine>(engine::EngineDesc{.dataFolder = folder, .prefs = store.get()});
    }
    void TearDown() override {
        eng.reset();
        store.reset();
        testing_support::removeTestFolder(folder);
        resetProcess();
    }
    std::filesystem::path folder;
    std::unique_ptr<engine::PrefStore> store;
    std::unique_ptr<engine::Engine> eng;
};

TEST_F(GameStateTest, AFreshInstallReadsZeroEverywhere) {
    GameManager& gm = GameManager::Instance();
    EXPECT_EQ(gm.GetCoins(), 0);
    EXPECT_EQ(gm.GetLevelUnlock(), 0);
    EXPECT_EQ(store->getInt(SavedKeys::Weapons), 0);
    for (int rifle = 0; rifle < 10; ++rifle) EXPECT_EQ(store->getInt(SavedKeys::weaponOwned(rifle)), 0);
    EXPECT_EQ(store->getString(SavedKeys::UserName), "");
    // "Sounds" and "Graphics" absent mean sound on and high graphics (both 0).
    EXPECT_EQ(store->getInt(SavedKeys::Sounds, 0), 0);
    EXPECT_EQ(store->getInt(SavedKeys::Graphics, 0), 0);
    gm.SetLevelUnlock();
    EXPECT_EQ(gm.GetLevelUnlock(), 1);
}

TEST_F(GameStateTest, SetCoinsAddsAndIsDurable) {
    GameManager& gm = GameManager::Instance();
    gm.SetCoins(100);
    gm.SetCoins(100);
    EXPECT_EQ(gm.GetCoins(), 200);
    // The argument is an amount to add, not a new balance: 100 + 100 - 30 leaves 170.
    gm.SetCoins(-30);
    EXPECT_EQ(gm.GetCoins(), 170);

    // A new process on the same folder sees the balance.
    eng.reset();
    // The new store opens before the assignment destroys the old one, so the old pointer is dead
    // from here on and the engine must be built anew.
    store = engine::openSqlitePrefStore(folder);
    eng = std::make_unique<engine::Engine>(engine::EngineDesc{.dataFolder = folder, .prefs = store.get()});
    EXPECT_EQ(GameManager::Instance().GetCoins(), 170);
}

TEST_F(GameStateTest, CoinsSaturateInsteadOfWrapping) {
    store->setInt(SavedKeys::Coins, INT_MAX - 10);
    // The plain sum would pass INT_MAX by 40, and signed overflow is undefined in C++.
    GameManager::Instance().SetCoins(50);
    EXPECT_EQ(GameManager::Instance().GetCoins(), INT_MAX);
}

TEST_F(GameStateTest, UnlockHasNoBoundOfItsOwn) {
    store->setInt(SavedKeys::LevelUnlock, 60);
    GameManager::Instance().SetLevelUnlock();
    EXPECT_EQ(store->getInt(SavedKeys::LevelUnlock), 61);
}

TEST_F(GameStateTest, OneInstanceAcrossScenes) {
    eng->registerScene("mainMenu", [](engine::SceneBuild&) {});
    eng->registerScene("DemoScene", [](engine::SceneBuild&) {});
    eng->loadScene("mainMenu", true);
    GameManager* inMenu = &GameManager::Instance();
    inMenu->CurrentLevelNumber = 17;
    eng->loadScene("DemoScene", true);
    EXPECT_EQ(&GameManager::Instance(), inMenu);
    EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, 17);
}

TEST_F(GameStateTest, PrefixedKeysAreExact) {
    EXPECT_EQ(SavedKeys::weaponOwned(2), "Weapons2");
    EXPECT_EQ(SavedKeys::weaponOwned(10), "Weapons10");
    EXPECT_EQ(SavedKeys::itemOwned(3), "Weapon3");
    EXPECT_EQ(SavedKeys::carOwned(1), "Car1");
    store->setInt(SavedKeys::weaponOwned(1), 1);
    // "Weapons1" is a prefix of "Weapons10", so a lookup that matched prefixes would return 1
    // here.
    EXPECT_EQ(store->getInt(SavedKeys::weaponOwned(10)), 0);
    EXPECT_EQ(store->getInt("weapons1"), 0); // case matters
    EXPECT_EQ(store->getInt(SavedKeys::weaponOwned(1)), 1);
}

TEST_F(GameStateTest, EraseAllReturnsToAFreshInstall) {
    GameManager::Instance().SetCoins(500);
    store->setInt(SavedKeys::Privacy, 1);
    store->setString(SavedKeys::UserName, "Ana");
    store->deleteAll();
    // The store was emptied without telling GameManager, so a balance cached there would still
    // read 500.
    EXPECT_EQ(GameManager::Instance().GetCoins(), 0);
    EXPECT_FALSE(store->hasKey(SavedKeys::Privacy));
    EXPECT_EQ(store->getString(SavedKeys::UserName), "");
}

} // namespace
