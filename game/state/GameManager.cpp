/*
 * Holds the process-wide game state and reaches the saved coins and level through prefs(), which
 * is asked anew on each access, so an installed store is used as soon as it exists.
 */
#include "game/state/GameManager.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/state/SavedKeys.h"

namespace game {

engine::PrefStore& prefs() {
    engine::Engine* e = engine::Engine::current();
    if (e && e->hasPrefs()) return e->prefs();
    // Built on the first call without a store, so the error is logged once; its values are not
    // copied to a store installed later.
    static std::unique_ptr<engine::PrefStore> fallback = [] {
        engine::logError("game state: no preference store is installed; progress is kept in memory only");
        return engine::makeMemoryPrefStore();
    }();
    return *fallback;
}

namespace {
std::unique_ptr<GameManager>& slot() {
    static std::unique_ptr<GameManager> instance;
    return instance;
}
} // namespace

GameManager& GameManager::Instance() {
    auto& s = slot();
    if (!s) s.reset(new GameManager());
    return *s;
}

// Only empties the slot; the next Instance() builds the new object. References taken earlier
// dangle after this.
void GameManager::recreate() { slot().reset(); }

int GameManager::GetCoins() const { return prefs().getInt(SavedKeys::Coins, 0); }

void GameManager::SetCoins(int coins) {
    // Saturate instead of wrapping: a balance near the limit must not turn negative.
    const long long sum = static_cast<long long>(GetCoins()) + coins;
    // A balance of 2147483600 plus 100 is stored as 2147483647. A negative amount subtracts, and
    // the balance may go below 0.
    prefs().setInt(SavedKeys::Coins, static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
}

int GameManager::GetLevelUnlock() const { return prefs().getInt(SavedKeys::LevelUnlock, 0); }

void GameManager::SetLevelUnlock() {
    // Widened before adding, so INT_MAX stays put instead of overflowing.
    const long long next = static_cast<long long>(GetLevelUnlock()) + 1;
    prefs().setInt(SavedKeys::LevelUnlock, static_cast<int>(std::min<long long>(next, INT_MAX)));
}

} // namespace game
