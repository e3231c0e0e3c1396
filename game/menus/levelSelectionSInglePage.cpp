// The level-selection panel.
//
//   1. creation and the refresh on every enabling
//   2. environments and series
//   3. choosing a level and starting it
#include "game/menus/levelSelectionSInglePage.h"

#include <string>

#include "engine/core/Log.h"
#include "game/loading/LoadingManager.h"
#include "game/menus/MenuSupport.h"
#include "game/state/GameManager.h"
#include "game/state/LevelCatalogue.h"
#include "game/state/SavedKeys.h"
#include "game/util/Scene.h"

namespace game {

using menus::childOf;
using menus::entryAt;

namespace {
// Each environment has two series, and series s belongs to environment s / 2, so these two counts
// have to change together.
constexpr int kSeriesCount = 6;
constexpr int kEnvironmentCount = 3;
} // namespace

levelSelectionSInglePage::levelSelectionSInglePage() {
    registerOp("SelectEnv", [this](int no) { SelectEnv(no); });
    registerOp("CheckForDinoAnimalSeries", [this] { CheckForDinoAnimalSeries(); });
    registerOp("SelectSeriesDinoAnimals", [this](int no) { SelectSeriesDinoAnimals(no); });
    registerOp("AutoSelectSeries", [this] { AutoSelectSeries(); });
    registerOp("LevelSelect", [this](int level) { LevelSelect(level); });
    registerOp("PlayGame", [this] { PlayGame(); });
    registerOp("Next", [this] { Next(); });
}

void levelSelectionSInglePage::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "LoadAsynScreen", LoadAsynScreen);
    check.require(*this, "PlayBtn", PlayBtn);
    // One entry per hunt level.
    const size_t levels = static_cast<size_t>(LevelCatalogue::current().lastLevel());
    check.require(*this, fmt::format("LockImages ({} entries)", levels), LockImages.size() == levels);
    check.require(*this, fmt::format("LevelStatus ({} entries)", levels), LevelStatus.size() == levels);
    check.require(*this, fmt::format("hover ({} entries)", levels), hover.size() == levels);
    check.require(*this, fmt::format("Level ({} entries)", levels), Level.size() == levels);
    check.require(*this, "ENVImages (3 entries)", ENVImages.size() == kEnvironmentCount);
    check.require(*this, "lEVELS (6 entries)", lEVELS.size() == kSeriesCount);
    check.require(*this, "locksCatagory (6 entries)", locksCatagory.size() == kSeriesCount);
    for (int s = 0; s < kSeriesCount; ++s) check.require(*this, fmt::format("series button {}", s), seriesButton(s));
    check.require(*this, "Lockmode2", Lockmode2);
    check.require(*this, "Lockmode3", Lockmode3);
}

// ---- 1. creation and refresh -------------------------------------------------------------------

void levelSelectionSInglePage::awake() {
    GameManager& gm = GameManager::Instance();
    if (gm.GetLevelUnlock() <= 0) gm.SetLevelUnlock();
}

// Rebuilds the panel from the unlocked level at each opening. That level also becomes the current
// one, so pressing play without choosing starts the furthest level reached.
void levelSelectionSInglePage::onEnable() {
    GameManager& gm = GameManager::Instance();
    const int unlocked = gm.GetLevelUnlock();

    for (int i = 0; i < static_cast<int>(LockImages.size()); ++i) {
        // Each step marks the entry before it as completed and then its own as unlocked, so only
        // the last open entry keeps the second text. With 3 levels unlocked, entries 0 and 1 end
        // as COMPLETED and entry 2 as Unlocked; entries from 3 on get their lock and no new text.
        if (i < unlocked) {
            hide(LockImages[static_cast<size_t>(i)]);
            if (i > 0) menus::setText(entryAt(LevelStatus, i - 1), "COMPLETED");
            menus::setText(entryAt(LevelStatus, i), "Unlocked");
        } else {
            show(LockImages[static_cast<size_t>(i)]);
        }
    }

    for (auto& h : hover) hide(h);
    // Levels count from 1 and entries from 0. All marks are hidden first, so only the furthest
    // level is highlighted.
    show(entryAt(hover, unlocked - 1));

    gm.CurrentLevelNumber = unlocked;

    // Here k is a level number and its entry is k - 1. With 3 levels unlocked, child 5 is shown on
    // entries 0 and 1, the levels already passed.
    for (int k = 1; k < static_cast<int>(Level.size()); ++k)
        if (k < unlocked) show(childOf(Level[static_cast<size_t>(k - 1)], 5));

    const LevelCatalogue& catalogue = LevelCatalogue::current();
    // A number that is not a hunt level gives -1. Like environment 0, it matches neither block
    // below, so pictures and mode locks stay as they are.
    const int environment = catalogue.isHuntLevel(unlocked) ? catalogue.environmentOf(unlocked) : -1;
    if (environment == 1) {
        hide(childOf(entryAt(ENVImages, 0), 0));
        show(childOf(entryAt(ENVImages, 1), 0));
        hide(Lockmode2);
        show(Lockmode3);
        // This also raises the mode event, plays the button sound and saves 1 in Mode. The reset
        // to 0 at the end of this method therefore has to come after it.
        SelectEnv(1);
    }
    if (environment == 2) {
        show(childOf(entryAt(ENVImages, 2), 0));
        hide(childOf(entryAt(ENVImages, 1), 0));
        hide(Lockmode3);
        hide(Lockmode2);
        SelectEnv(2);
    }
    // The series view follows the forest after every opening, until an environment is chosen.
    prefs().setInt(SavedKeys::Mode, 0);
}

// ---- 2. environments and series ------------------------------------------------------------------

engine::Ref<engine::GameObject> levelSelectionSInglePage::seriesButton(int series) const {
    // Even numbers are dinosaur series and odd ones animal series, in the order forest, snow,
    // desert. The sibling step in selectSeries() and the division by 2 in
    // CheckForDinoAnimalSeries() depend on this order. Other numbers give an empty reference.
    switch (series) {
    case 0: return DinoSeriesForest;
    case 1: return AnimalSeriesForest;
    case 2: return DinoSeriesSnow;
    case 3: return AnimalSeriesSnow;
    case 4: return DinoSeriesDesert;
    case 5: return AnimalSeriesDesert;
    default: return {};
    }
}

// Moves the selection within one environment: child 0 is shown on this button and hidden on its
// sibling, and only this series' level grid stays visible. Buttons of other environments are left
// alone.
void levelSelectionSInglePage::selectSeries(int series) {
    show(childOf(seriesButton(series), 0));
    hide(childOf(seriesButton(series ^ 1), 0)); // the sibling: 0-1, 2-3, 4-5
    for (auto& grid : lEVELS) hide(grid);
    show(entryAt(lEVELS, series));
}

void levelSelectionSInglePage::showOnlySeriesLock(int series) {
    for (auto& lock : locksCatagory) hide(lock);
    // Callers pass -1 for no lock at all, so entryAt() has to accept an index outside the list.
    show(entryAt(locksCatagory, series));
}

void levelSelectionSInglePage::makeInteractable(int series) {
    engine::GameObject* o = seriesButton(series).get();
    if (engine::Button* b = o ? o->getComponent<engine::Button>() : nullptr) b->setInteractable(true);
}

void levelSelectionSInglePage::SelectEnv(int no) {
    menus::levelEvent(engine(), "Mode", fmt::format("_Selected_{}", no));
    menus::buttonSound();
    for (auto& env : ENVImages) hide(childOf(env, 0));
    if (no >= 0 && no < static_cast<int>(ENVImages.size()))
        show(childOf(ENVImages[static_cast<size_t>(no)], 0));
    else
        engine::logError("levelSelectionSInglePage on {}: no environment button {}", gameObject().path(), no);
    // Only the choice is stored here. The series buttons and grids follow when
    // CheckForDinoAnimalSeries() next runs and reads this value.
    prefs().setInt(SavedKeys::Mode, no);
}

// Sets up the series view for the environment saved in Mode: its two buttons, the lock on a series
// not yet reached, and the grid that fits the unlocked level.
void levelSelectionSInglePage::CheckForDinoAnimalSeries() {
    GameManager& gm = GameManager::Instance();
    const LevelCatalogue& catalogue = LevelCatalogue::current();
    const int unlocked = gm.GetLevelUnlock();
    // Series 2e is environment e's dinosaur series, 2e + 1 its animal series.
    auto reached = [&](int series) { return unlocked >= catalogue.firstLevelOfSeries(series); };
    // The first test covers one series' own levels, the second everything from a series' start to
    // the last level. For levels numbered in series order, an unlocked level in series 4 fails
    // within(2) but passes fromOn(3), so snow, already completed, opens on its animal series.
    auto within = [&](int series) { return reached(series) && unlocked <= catalogue.lastLevelOfSeries(series); };
    auto fromOn = [&](int series) { return reached(series) && unlocked <= catalogue.lastLevel(); };
    // The three flags are saved before Mode is checked, so they are up to date even when Mode
    // names no environment and the method returns early.
    prefs().setInt(SavedKeys::ForestAnimalUnlocked, reached(1) ? 1 : 0);
    prefs().setInt(SavedKeys::SnowAnimalUnlocked, reached(3) ? 1 : 0);
    prefs().setInt(SavedKeys::DesertAnimalUnlocked, reached(5) ? 1 : 0);

    const int mode = prefs().getInt(SavedKeys::Mode, 0);
    if (mode < 0 || mode >= kEnvironmentCount) return;
    // With Mode 1, only series 2 and 3 keep their buttons, as 2 / 2 and 3 / 2 both give 1.
    for (int s = 0; s < kSeriesCount; ++s) setShown(seriesButton(s), s / 2 == mode);

    // One row per environment and band of the unlocked level; -1 marks "no series lock".
    auto selectRow = [&](int series, int lockShown) {
        // The lock passed is the one of the animal series while the player is still in the
        // dinosaur series, and -1 once the animal series is reached.
        showOnlySeriesLock(lockShown);
        selectSeries(series);
    };
    bool selected = false;
    if (mode == 0) {
        if (within(0)) {
            selectRow(0, 1);
            selected = true;
        } else if (fromOn(1)) {
            selectRow(1, -1);
            selected = true;
        }
    } else if (mode == 1) {
        if (within(2)) {
            selectRow(2, 3);
            makeInteractable(2);
            selected = true;
        } else if (fromOn(3)) {
            selectRow(3, -1);
            makeInteractable(3);
            selected = true;
        }
    } else {
        if (fromOn(4)) {
            selectRow(4, 5);
            makeInteractable(4);
            selected = true;
        }
        // The test above also holds once the animal series is reached, so then both rows run and
        // this one has the last word: its grid replaces that of series 4 and the lock is hidden
        // again. The dinosaur button stays usable from the first row.
        if (fromOn(5)) {
            selectRow(5, -1);
            makeInteractable(5);
        }
    }
    // When the unlocked level has not reached this environment, no row matches and the current
    // level stays as it was.
    if (selected) gm.CurrentLevelNumber = unlocked;
}

// Changes the view only: locks, current level and Mode are untouched, and a number outside 0 to 5
// is ignored.
void levelSelectionSInglePage::SelectSeriesDinoAnimals(int no) {
    if (no < 0 || no >= kSeriesCount) return;
    selectSeries(no);
}

void levelSelectionSInglePage::AutoSelectSeries() {
    const LevelCatalogue& catalogue = LevelCatalogue::current();
    const int unlocked = GameManager::Instance().GetLevelUnlock();
    // The series lookup below is made for hunt levels only; for any other number the view stays as
    // it is.
    if (!catalogue.isHuntLevel(unlocked)) return;
    const int series = catalogue.seriesOf(unlocked);
    SelectSeriesDinoAnimals(series);
    // Saving the environment in Mode keeps a later CheckForDinoAnimalSeries() on the same
    // environment as the series just shown.
    SelectEnv(catalogue.environmentOfSeries(series));
}

// ---- 3. levels -----------------------------------------------------------------------------------

void levelSelectionSInglePage::LevelSelect(int LevelNumber) {
    menus::levelEvent(engine(), "Select_L_", std::to_string(LevelNumber));
    menus::buttonSound();
    GameManager& gm = GameManager::Instance();
    gm.CurrentLevelNumber = LevelNumber;
    // A locked level still becomes the current one and gets the highlight, but the play button
    // goes away. With 3 levels unlocked, choosing level 5 highlights entry 4 and hides the button;
    // choosing level 2 brings it back.
    setShown(PlayBtn, LevelNumber <= gm.GetLevelUnlock());
    for (int i = 0; i < static_cast<int>(hover.size()); ++i) setShown(hover[static_cast<size_t>(i)], i == LevelNumber - 1);
}

void levelSelectionSInglePage::PlayGame() { Next(); }

void levelSelectionSInglePage::Next() {
    menus::buttonSound();
    const int level = GameManager::Instance().CurrentLevelNumber;
    // The scene is looked up before anything is shown, and an empty name means that the level has
    // none.
    const std::string& scene = LevelCatalogue::current().sceneOf(level);
    if (scene.empty()) {
        // Showing the loading screen here would leave the player behind it for good.
        engine::logError("levelSelectionSInglePage on {}: level {} has no hunt scene; nothing is loaded",
                         gameObject().path(), level);
        return;
    }
    show(LoadAsynScreen);
    loadThroughLoader(scene);
    // The flag is set when the tutorial is started, not when it is finished.
    if (level == LevelCatalogue::kTutorialLevel) prefs().setInt(SavedKeys::Tutorial, 1);
}

} // namespace game
