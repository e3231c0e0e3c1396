// Level selection on a hand-built panel of 60 levels: locks, texts and marks from "LevelUnlock",
// the environment pre-selection, the series view by environment and band, choosing a level, and
// the load of the right hunt scene through the loading manager. Also the paged selection and the
// separate level list.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "engine/anim/Anim.h"
#include "game/loading/LoadingManager.h"
#include "game/menus/UnclokingLevels.h"
#include "game/menus/levelSelection.h"
#include "game/menus/levelSelectionSInglePage.h"
#include "game/menus/MenuFixture.h"
#include "support/LogCapture.h"

using namespace engine;
using namespace game;
using menus_test::MenuFixture;

namespace {

// Three environments of 20 levels, each split into two series of 10. For level n the environment
// is (n - 1) / 20 and the series (n - 1) / 10, in whole numbers: level 35 gives 1 and 3.
constexpr int kLevels = 60;

// The panel is built inactive with every reference filled in, and `open` then activates it, which
// runs the code under test. Level n sits at index n - 1 in the lists. Most checks follow without a
// frame in between, so the panel has to do its work during the activation or the call itself.
class LevelSelectionTest : public MenuFixture {
protected:
    LevelSelectionTest() {
        eng.registerScene("LevelMenu", [this](SceneBuild& b) { buildPanel(b.scene()); });
    }

    static Ref<GameObject> make(Scene& s, std::string name, bool active, Transform* parent = nullptr) {
        GameObject& o = s.createObject(std::move(name), parent);
        o.setActive(active);
        return o;
    }

    // The order in which children are created matters: `highlight` reads child 0 of an environment
    // or series object, and the completed mark is read as child 5 of a level button. Add new
    // children after these, or the lookups return the wrong object.
    void buildPanel(Scene& s) {
        GameObject& sounds = s.createObject("Sounds");
        sounds.addComponent<AudioSource>();
        sounds.addComponent<SoundManager>().PressButtonClip = menus_test::makeSound("click");

        GameObject& panelObject = s.createObject("LevelSelectionPanel");
        // Deactivated before the component is added, so that its opening code does not run on
        // empty references.
        panelObject.setActive(false);
        levelSelectionSInglePage& p = panelObject.addComponent<levelSelectionSInglePage>();
        Transform* root = &panelObject.transform();
        p.LoadAsynScreen = make(s, "Loading", false);
        p.LoadAsynScreen->addComponent<LoadingManager>();
        p.PlayBtn = make(s, "PlayBtn", true, root);
        for (int i = 0; i < kLevels; ++i) {
            const std::string n = std::to_string(i + 1);
            Ref<GameObject> button = make(s, "Level" + n, true, root);
            // Children 0 to 4 are shown parts and child 5 is the hidden "Completed" mark. Lock,
            // hover and status are added afterwards and take the indices from 6 on. Each level
            // starts locked, without hover and without mark.
            for (int c = 0; c < 6; ++c) make(s, c == 5 ? "Completed" : "Part", c < 5, &button->transform());
            p.Level.push_back(button);
            p.LockImages.push_back(make(s, "Lock" + n, true, &button->transform()));
            p.hover.push_back(make(s, "Hover" + n, false, &button->transform()));
            Label& status = s.createObject("Status" + n, &button->transform()).addComponent<Label>();
            status.setText("Locked");
            p.LevelStatus.push_back(status);
        }
        for (int e = 0; e < 3; ++e) {
            Ref<GameObject> env = make(s, "Env" + std::to_string(e), true, root);
            make(s, "Highlight", e == 0, &env->transform());
            p.ENVImages.push_back(env);
        }
        // The index k carries the meaning used throughout the tests: k / 2 is the environment, an
        // even k the dino series and an odd k the animal series. `seriesButton` has to list the
        // same order.
        Ref<GameObject>* series[] = {&p.DinoSeriesForest, &p.AnimalSeriesForest, &p.DinoSeriesSnow,
                                     &p.AnimalSeriesSnow, &p.DinoSeriesDesert, &p.AnimalSeriesDesert};
        for (int k = 0; k < 6; ++k) {
            *series[k] = make(s, "Series" + std::to_string(k), true, root);
            (*series[k])->addComponent<Button>(ButtonDesc{.interactable = false});
            make(s, "Highlight", k == 0, &(*series[k])->transform());
            p.lEVELS.push_back(make(s, "Grid" + std::to_string(k), k == 0, root));
            p.locksCatagory.push_back(make(s, "SeriesLock" + std::to_string(k), false, root));
        }
        p.Lockmode2 = make(s, "Lockmode2", true, root);
        p.Lockmode3 = make(s, "Lockmode3", true, root);
        panel = p;
    }

    // Loads the menu, runs one frame and opens the panel with `unlocked` saved (none: absent).
    levelSelectionSInglePage& open(std::optional<int> unlocked) {
        // The saved level has to be in place before the panel is activated, since opening reads
        // it.
        if (unlocked)
            prefs->setInt(SavedKeys::LevelUnlock, *unlocked);
        else
            prefs->deleteKey(SavedKeys::LevelUnlock);
        // Each call loads the scene anew, so the rows of a table test do not see each other's
        // panel state, and a reference returned by an earlier call must not be used again. The
        // saved keys do carry over. EXPECT is used because ASSERT cannot return from a function
        // with a result.
        EXPECT_TRUE(eng.loadScene("LevelMenu", true));
        eng.step(menus_test::kFrame);
        // Cleared after the scene is up and before the activation, so the recorded events come
        // from opening the panel and from what the test does next.
        rec->analytics.clear();
        panel->gameObject().setActive(true);
        return *panel;
    }

    static Ref<GameObject> highlight(const Ref<GameObject>& o) { return o->transform().child(0)->gameObject(); }
    Ref<GameObject> seriesButton(int k) const {
        const Ref<GameObject> all[] = {panel->DinoSeriesForest, panel->AnimalSeriesForest, panel->DinoSeriesSnow,
                                       panel->AnimalSeriesSnow, panel->DinoSeriesDesert, panel->AnimalSeriesDesert};
        return all[k];
    }
    // The selected series: the one grid shown, and its highlight shown (-1 when not exactly one grid).
    int shownGrid() const {
        int found = -1;
        for (int k = 0; k < 6; ++k)
            if (shown(panel->lEVELS[static_cast<size_t>(k)])) {
                // A second visible grid gives -1 just as no grid does, so a selection that forgets
                // to hide the old grid fails the comparison. The highlight is not looked at here;
                // tests check it separately.
                if (found >= 0) return -1;
                found = k;
            }
        return found;
    }
    // Returns the index of the one visible series lock, -1 for none and -2 for several. Unlike in
    // `shownGrid`, "none" is a valid outcome here and has to be told apart from too many.
    int shownSeriesLock() const {
        int found = -1;
        for (int k = 0; k < 6; ++k)
            if (shown(panel->locksCatagory[static_cast<size_t>(k)])) {
                if (found >= 0) return -2;
                found = k;
            }
        return found;
    }
    std::set<int> interactableSeries() const {
        std::set<int> out;
        for (int k = 0; k < 6; ++k)
            if (seriesButton(k)->getComponent<Button>()->interactable()) out.insert(k);
        return out;
    }
    int modeEvents(const std::string& detail) const {
        int n = 0;
        // The comparison binds tighter than &&, and && tighter than +=, so each matching event
        // adds 1 and the others add 0.
        for (const auto& e : rec->analytics.events()) n += e.group == "Mode" && e.detail == detail;
        return n;
    }

    Ref<levelSelectionSInglePage> panel;
};

TEST_F(LevelSelectionTest, AFreshPlayerHasLevelOneUnlockedAndEverythingElseLocked) {
    levelSelectionSInglePage& p = open(std::nullopt);
    // The key was deleted before opening, so the panel itself has to store the 1, not just assume
    // it.
    EXPECT_EQ(prefs->getInt(SavedKeys::LevelUnlock), 1);
    EXPECT_EQ(p.LevelStatus[0]->text(), "Unlocked");
    EXPECT_FALSE(shown(p.LockImages[0]));
    for (int i = 1; i < kLevels; ++i) {
        EXPECT_TRUE(shown(p.LockImages[static_cast<size_t>(i)])) << i;
        EXPECT_EQ(p.LevelStatus[static_cast<size_t>(i)]->text(), "Locked") << i;
    }
    for (const auto& level : p.Level) EXPECT_FALSE(shown(level->transform().child(5)->gameObject()));
    EXPECT_EQ(shownCount(p.hover), 1);
    EXPECT_TRUE(shown(p.hover[0]));
    EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, 1);
    // Opening on the forest records no event; the table test below expects one when opening lands
    // on another environment.
    EXPECT_TRUE(rec->analytics.events().empty());
    // The forest stays highlighted with both environment locks as the scene set them.
    EXPECT_TRUE(shown(highlight(p.ENVImages[0])));
    EXPECT_TRUE(shown(p.Lockmode2));
    EXPECT_TRUE(shown(p.Lockmode3));
}

TEST_F(LevelSelectionTest, CompletedLevelsGetTheirTextAndMark) {
    // With 11 saved, levels 1 to 10 (indices 0 to 9) are completed, level 11 (index 10) is open
    // but not completed, and level 12 (index 11) is the first locked one.
    levelSelectionSInglePage& p = open(11);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(p.LevelStatus[static_cast<size_t>(i)]->text(), "COMPLETED") << i;
        EXPECT_TRUE(shown(p.Level[static_cast<size_t>(i)]->transform().child(5)->gameObject())) << i;
        EXPECT_FALSE(shown(p.LockImages[static_cast<size_t>(i)])) << i;
    }
    EXPECT_EQ(p.LevelStatus[10]->text(), "Unlocked");
    EXPECT_FALSE(shown(p.LockImages[10]));
    EXPECT_FALSE(shown(p.Level[10]->transform().child(5)->gameObject()));
    EXPECT_EQ(p.LevelStatus[11]->text(), "Locked");
    EXPECT_TRUE(shown(p.LockImages[11]));
    EXPECT_TRUE(shown(p.hover[10]));
    EXPECT_EQ(shownCount(p.hover), 1);
    EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, 11);

    // Opening left the saved mode at 0, so the forest pair is examined. Level 11 is the first
    // beyond the dino band of 1 to 10, hence grid 1 and no series lock.
    p.CheckForDinoAnimalSeries();
    EXPECT_EQ(shownGrid(), 1);
    EXPECT_TRUE(shown(highlight(p.AnimalSeriesForest)));
    EXPECT_FALSE(shown(highlight(p.DinoSeriesForest)));
    EXPECT_EQ(shownSeriesLock(), -1);
}

TEST_F(LevelSelectionTest, TheNewestLevelPicksTheEnvironmentOnOpening) {
    struct Case {
        int unlocked;
        int environment;
        bool snowLock, desertLock;
    };
    // The rows sit on both sides of each border: 20 still belongs to environment 0, 21 to 1, 40 to
    // 1 and 41 to 2. Each environment lock disappears with the first level of its environment and
    // stays away beyond it, so at 41 both are gone.
    for (Case c : {Case{20, 0, true, true}, Case{21, 1, false, true}, Case{40, 1, false, true},
                   Case{41, 2, false, false}, Case{60, 2, false, false}}) {
        levelSelectionSInglePage& p = open(c.unlocked);
        for (int e = 0; e < 3; ++e)
            EXPECT_EQ(shown(highlight(p.ENVImages[static_cast<size_t>(e)])), e == c.environment) << c.unlocked << " env " << e;
        EXPECT_EQ(shown(p.Lockmode2), c.snowLock) << c.unlocked;
        EXPECT_EQ(shown(p.Lockmode3), c.desertLock) << c.unlocked;
        const size_t expectedEvents = c.environment > 0 ? 1 : 0;
        EXPECT_EQ(rec->analytics.events().size(), expectedEvents) << c.unlocked;
        if (c.environment > 0) {
            EXPECT_EQ(modeEvents("_Selected_" + std::to_string(c.environment)), 1) << c.unlocked;
        }
        // The series view follows the forest after every opening.
        EXPECT_EQ(prefs->getInt(SavedKeys::Mode, -1), 0) << c.unlocked;
        EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, c.unlocked);
    }
}

// The same panel is closed and opened again without a scene load, so marks from the first opening
// are still on it. The single visible hover shows that the one of level 3 was cleared when level 5
// got its own.
TEST_F(LevelSelectionTest, EveryOpeningRecomputesFromTheSavedLevel) {
    levelSelectionSInglePage& p = open(3);
    p.gameObject().setActive(false);
    prefs->setInt(SavedKeys::LevelUnlock, 5);
    p.gameObject().setActive(true);
    EXPECT_EQ(p.LevelStatus[3]->text(), "COMPLETED");
    EXPECT_EQ(p.LevelStatus[4]->text(), "Unlocked");
    EXPECT_FALSE(shown(p.LockImages[4]));
    EXPECT_TRUE(shown(p.hover[4]));
    EXPECT_EQ(shownCount(p.hover), 1);
    EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, 5);
}

// Within an environment the first ten levels select the dino series and show the lock of the
// animal series; from the eleventh on the animal series is selected and no lock remains. Snow
// changes at 31 and desert at 51. If the environment is not reached yet, as with mode 1 and level
// 20, only the visible pair of buttons changes.
TEST_F(LevelSelectionTest, TheSeriesViewFollowsEnvironmentAndUnlockedLevel) {
    struct Case {
        int mode, unlocked;
        int series;            // -1: highlights, locks and grids unchanged
        int lock;              // the series lock shown afterwards, -1 none
        std::set<int> interactable;
    };
    const Case cases[] = {
        {0, 1, 0, 1, {}},      {0, 10, 0, 1, {}},     {0, 11, 1, -1, {}},   {0, 60, 1, -1, {}},
        {1, 20, -1, -1, {}},   {1, 21, 2, 3, {2}},    {1, 30, 2, 3, {2}},   {1, 31, 3, -1, {3}},
        {1, 60, 3, -1, {3}},   {2, 30, -1, -1, {}},   {2, 40, -1, -1, {}},  {2, 41, 4, 5, {4}},
        {2, 50, 4, 5, {4}},    {2, 51, 5, -1, {4, 5}}, {2, 60, 5, -1, {4, 5}},
    };
    for (const Case& c : cases) {
        levelSelectionSInglePage& p = open(c.unlocked);
        const std::string where = "mode " + std::to_string(c.mode) + ", level " + std::to_string(c.unlocked);
        // The mode is written after `open` because opening sets it to 0.
        prefs->setInt(SavedKeys::Mode, c.mode);
        p.locksCatagory[2]->setActive(true); // a marker: rows that select clear every series lock
        const int gridBefore = shownGrid();
        // Another marker: a row that selects a series must replace 99 with the unlocked level,
        // while the others must leave it.
        GameManager::Instance().CurrentLevelNumber = 99;

        p.CheckForDinoAnimalSeries();

        // Whole-number division maps the buttons to their environment: in mode 1 just 2 and 3 are
        // shown, since 2 / 2 and 3 / 2 both give 1.
        for (int k = 0; k < 6; ++k) EXPECT_EQ(shown(seriesButton(k)), k / 2 == c.mode) << where << " button " << k;
        if (c.series < 0) {
            EXPECT_EQ(shownGrid(), gridBefore) << where;
            EXPECT_EQ(shownSeriesLock(), 2) << where;
            EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, 99) << where;
        } else {
            EXPECT_EQ(shownGrid(), c.series) << where;
            EXPECT_TRUE(shown(highlight(seriesButton(c.series)))) << where;
            // Flipping the lowest bit gives the other series of the same pair: 2 becomes 3, and 5
            // becomes 4.
            EXPECT_FALSE(shown(highlight(seriesButton(c.series ^ 1)))) << where;
            EXPECT_EQ(shownSeriesLock(), c.lock) << where;
            EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, c.unlocked) << where;
        }
        EXPECT_EQ(interactableSeries(), c.interactable) << where;
    }
}

// The keys depend on the unlocked level alone. Opening leaves the mode at 0 in each row, yet the
// snow and desert keys still turn to 1 at 31 and 51. The default of -1 tells a stored 0 from a
// missing key, so the first row also proves that the zeros are written.
TEST_F(LevelSelectionTest, TheAnimalSeriesKeysFollowTheUnlockedLevel) {
    struct Case {
        int unlocked, forest, snow, desert;
    };
    for (Case c : {Case{10, 0, 0, 0}, Case{11, 1, 0, 0}, Case{31, 1, 1, 0}, Case{50, 1, 1, 0}, Case{51, 1, 1, 1}}) {
        levelSelectionSInglePage& p = open(c.unlocked);
        p.CheckForDinoAnimalSeries();
        EXPECT_EQ(prefs->getInt(SavedKeys::ForestAnimalUnlocked, -1), c.forest) << c.unlocked;
        EXPECT_EQ(prefs->getInt(SavedKeys::SnowAnimalUnlocked, -1), c.snow) << c.unlocked;
        EXPECT_EQ(prefs->getInt(SavedKeys::DesertAnimalUnlocked, -1), c.desert) << c.unlocked;
    }
}

TEST_F(LevelSelectionTest, AModeOutsideTheEnvironmentsChangesNothingButTheKeys) {
    levelSelectionSInglePage& p = open(25);
    prefs->setInt(SavedKeys::Mode, 3);
    p.CheckForDinoAnimalSeries();
    for (int k = 0; k < 6; ++k) EXPECT_TRUE(shown(seriesButton(k))) << k;
    // In forest mode level 25 would select grid 1. Grid 0, as built, shows that neither opening
    // the panel nor a call with mode 3 makes a selection.
    EXPECT_EQ(shownGrid(), 0);
    EXPECT_EQ(prefs->getInt(SavedKeys::ForestAnimalUnlocked, -1), 1);
}

TEST_F(LevelSelectionTest, SelectingAnEnvironmentSavesItWithSoundAndEvent) {
    levelSelectionSInglePage& p = open(1);
    eng.step(menus_test::kFrame);
    // Clicks are compared as a difference, so sounds counted before the call do not matter; a
    // frame is stepped on either side of it.
    const int before = clicks();
    p.call("SelectEnv", 2);
    eng.step(menus_test::kFrame);
    EXPECT_EQ(clicks() - before, 1);
    EXPECT_EQ(prefs->getInt(SavedKeys::Mode), 2);
    for (int e = 0; e < 3; ++e) EXPECT_EQ(shown(highlight(p.ENVImages[static_cast<size_t>(e)])), e == 2) << e;
    EXPECT_EQ(modeEvents("_Selected_2"), 1);
}

TEST_F(LevelSelectionTest, SeriesButtonsSelectOnlyTheirGrid) {
    levelSelectionSInglePage& p = open(1);
    // A marker lock: choosing a series by its button must leave the locks alone, unlike
    // `CheckForDinoAnimalSeries`, which resets them whenever it selects a series.
    p.locksCatagory[4]->setActive(true);
    p.SelectSeriesDinoAnimals(3);
    EXPECT_EQ(shownGrid(), 3);
    EXPECT_TRUE(shown(highlight(p.AnimalSeriesSnow)));
    EXPECT_FALSE(shown(highlight(p.DinoSeriesSnow)));
    EXPECT_EQ(shownSeriesLock(), 4);
    EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, 1);

    // 6 and -1 lie just outside the valid range of 0 to 5. They must be ignored, leaving the
    // earlier choice of grid 3 in place.
    p.SelectSeriesDinoAnimals(6);
    p.SelectSeriesDinoAnimals(-1);
    EXPECT_EQ(shownGrid(), 3);
}

// Here series and environment both follow the newest level: 35 gives series 34 / 10 = 3 and
// environment 34 / 20 = 1. The environment is also saved as the mode, whereas opening alone
// highlights it but saves 0.
TEST_F(LevelSelectionTest, AutoSelectJumpsToTheNewestLevelsSeriesAndEnvironment) {
    struct Case {
        int unlocked, series, environment;
    };
    for (Case c : {Case{5, 0, 0}, Case{20, 1, 0}, Case{21, 2, 1}, Case{35, 3, 1}, Case{50, 4, 2}, Case{60, 5, 2}}) {
        levelSelectionSInglePage& p = open(c.unlocked);
        p.AutoSelectSeries();
        EXPECT_EQ(shownGrid(), c.series) << c.unlocked;
        EXPECT_EQ(prefs->getInt(SavedKeys::Mode, -1), c.environment) << c.unlocked;
        EXPECT_TRUE(shown(highlight(p.ENVImages[static_cast<size_t>(c.environment)]))) << c.unlocked;
    }
}

TEST_F(LevelSelectionTest, ChoosingALevelMakesItCurrentAndShowsPlayOnlyWhenUnlocked) {
    levelSelectionSInglePage& p = open(12);
    eng.step(menus_test::kFrame);
    const int before = clicks();
    auto& button = p.Level[7]->addComponent<Button>();
    // The button is wired by operation name with a bound argument, so this covers the registered
    // name as well as the method. Level 8 has index 7 in the lists.
    button.onClick.add(callOp(p, "LevelSelect", 8));
    button.onClick.invoke();
    eng.step(menus_test::kFrame);
    EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, 8);
    EXPECT_TRUE(shown(p.PlayBtn));
    EXPECT_TRUE(shown(p.hover[7]));
    EXPECT_EQ(shownCount(p.hover), 1);
    EXPECT_EQ(clicks() - before, 1);
    ASSERT_FALSE(rec->analytics.events().empty());
    EXPECT_EQ(rec->analytics.events().back(), (AnalyticsEvent{"Select_L_", "8"}));

    p.LevelSelect(12);
    EXPECT_TRUE(shown(p.PlayBtn));
    // Level 13 is the first locked one when 12 is saved. It still becomes current and gets the
    // hover; only the play button is withheld, so that button is what keeps a locked level from
    // being started.
    p.LevelSelect(13);
    EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, 13);
    EXPECT_FALSE(shown(p.PlayBtn));
    EXPECT_TRUE(shown(p.hover[12]));

    p.LevelSelect(0); // the tutorial: no level highlight
    EXPECT_EQ(shownCount(p.hover), 0);
    EXPECT_TRUE(shown(p.PlayBtn));
}

TEST_F(LevelSelectionTest, PlayLoadsTheHuntSceneOfTheLevelsEnvironment) {
    struct Case {
        int level;
        const char* scene;
    };
    for (Case c : {Case{1, "DemoScene"}, Case{20, "DemoScene"}, Case{21, "DemoScene 1"}, Case{40, "DemoScene 1"},
                   Case{41, "DemoScene 2"}, Case{60, "DemoScene 2"}}) {
        // The previous row ended in a hunt scene, so the menu is loaded again. With 60 saved, each
        // level in the table is unlocked.
        levelSelectionSInglePage& p = open(60);
        p.LevelSelect(c.level);
        p.PlayGame();
        EXPECT_TRUE(shown(p.LoadAsynScreen)) << c.level;
        // The loading screen was inactive until now. Showing it has to make its manager the shared
        // instance, because the load goes through that.
        EXPECT_EQ(LoadingManager::instance.get(), p.LoadAsynScreen->getComponent<LoadingManager>()) << c.level;
        EXPECT_TRUE(runUntilScene(c.scene)) << c.level;
        // The chosen level has to survive the scene change, as the number is kept outside the menu
        // scene.
        EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, c.level);
        EXPECT_FALSE(prefs->hasKey(SavedKeys::Tutorial)) << c.level;
    }
}

// Level 0 has no environment of its own and uses the forest scene. It is also the case in which
// the tutorial key is written; the test above expects no such key after ordinary levels.
TEST_F(LevelSelectionTest, TheTutorialLoadsTheForestAndIsRemembered) {
    levelSelectionSInglePage& p = open(1);
    p.LevelSelect(0);
    p.Next();
    EXPECT_EQ(prefs->getInt(SavedKeys::Tutorial), 1);
    EXPECT_TRUE(runUntilScene("DemoScene"));
    EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, 0);
}

TEST_F(LevelSelectionTest, ALevelWithoutAHuntSceneLoadsNothingAndKeepsTheLoadingScreenHidden) {
    for (int level : {61, -1}) {
        testing_support::LogCapture log;
        levelSelectionSInglePage& p = open(60);
        // Set after `open`, which would otherwise overwrite it with 60. 61 and -1 are the nearest
        // values outside the range, since 0 is the tutorial.
        GameManager::Instance().CurrentLevelNumber = level;
        p.Next();
        EXPECT_FALSE(shown(p.LoadAsynScreen)) << level;
        EXPECT_TRUE(log.contains("has no hunt scene")) << level;
        // Twenty more frames give a load that was started in spite of the message time to show up
        // as a scene change.
        frames(20);
        EXPECT_EQ(eng.activeScene().name(), "LevelMenu") << level;
    }
}

// ---- the paged selection ---------------------------------------------------------------------------

// Stands in for the asynchronous loading screen: records which slot was started.
class SlotRecorder : public Behaviour {
public:
    SlotRecorder() {
        for (int i = 1; i <= 3; ++i) registerOp("GamePlay" + std::to_string(i), [this, i] { started.push_back(i); });
    }
    std::vector<int> started;
};

class PagedSelectionTest : public MenuFixture {
protected:
    // Saved values come first, then the inactive object with its references, and the activation
    // last, because the page, buttons and locks are worked out on activation. With `withScreen`
    // false the loading object exists but has no component to take the call.
    levelSelection& build(int current, int unlocked, bool withScreen = true) {
        GameManager::Instance().CurrentLevelNumber = current;
        prefs->setInt(SavedKeys::LevelUnlock, unlocked);
        // The controller has one state and no transitions, so no transition uses up a trigger once
        // it is set. That is why the tests can read the triggers back with `getBool`.
        auto controller = AnimatorController::create("pages");
        controller->addTrigger("ShowLevelPanel");
        controller->addTrigger("HideLevelPanel");
        controller->addState({.name = "Idle"});

        eng.beginBatch();
        GameObject& o = eng.activeScene().createObject("Paged");
        o.setActive(false);
        levelSelection& s = o.addComponent<levelSelection>();
        s.PreviousButton = object("Previous").get()->addComponent<Button>();
        s.NextButton = object("Next").get()->addComponent<Button>();
        s.LevelPanel1 = object("Page1");
        s.LevelPanel1->addComponent<Animator>(AnimatorDesc{.controller = controller});
        s.LevelPanel2 = object("Page2");
        s.LevelPanel2->addComponent<Animator>(AnimatorDesc{.controller = controller});
        s.LoadAsynScreen = object("AsyncLoading", false);
        if (withScreen) recorder = s.LoadAsynScreen->addComponent<SlotRecorder>();
        // Locks start alternately shown and hidden, so a correct result needs the selection both
        // to hide some and to show others.
        for (int i = 0; i < 10; ++i) s.LockImages.push_back(object("Lock" + std::to_string(i), i % 2 == 0));
        eng.endBatch();
        o.setActive(true);
        return s;
    }
    Ref<SlotRecorder> recorder;
};

TEST_F(PagedSelectionTest, OpensOnTheSecondPageFromLevelSix) {
    struct Case {
        int current;
        bool secondPage;
    };
    for (Case c : {Case{5, false}, Case{6, true}, Case{1, false}, Case{9, true}}) {
        levelSelection& s = build(c.current, 4);
        EXPECT_EQ(s.NextButton->interactable(), !c.secondPage) << c.current;
        EXPECT_EQ(s.PreviousButton->interactable(), c.secondPage) << c.current;
        EXPECT_EQ(s.anim2->getBool("ShowLevelPanel"), c.secondPage) << c.current;
        EXPECT_EQ(s.anim2->getBool("HideLevelPanel"), !c.secondPage) << c.current;
        EXPECT_EQ(s.anim1->getBool("ShowLevelPanel"), !c.secondPage) << c.current;
        EXPECT_EQ(s.anim1->getBool("HideLevelPanel"), c.secondPage) << c.current;
        // With 4 unlocked, indices 0 to 3 are open and 4 to 9 locked, whatever page is in front:
        // the page follows the current level, the locks follow the saved one.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(shown(s.LockImages[static_cast<size_t>(i)]), i >= 4) << i;
        s.gameObject().destroy();
        frames(1);
    }
}

// `build` writes 0 under the key after the wipe, so this covers a stored zero, which has to be
// raised to 1. Lock 0 started shown and lock 1 hidden, so both have to change.
TEST_F(PagedSelectionTest, AFreshPlayerGetsLevelOne) {
    prefs->deleteAll();
    levelSelection& s = build(0, 0);
    EXPECT_EQ(prefs->getInt(SavedKeys::LevelUnlock), 1);
    EXPECT_FALSE(shown(s.LockImages[0]));
    EXPECT_TRUE(shown(s.LockImages[1]));
}

TEST_F(PagedSelectionTest, LevelsOneToThreeStartThroughTheirLoadingSlot) {
    levelSelection& s = build(1, 10);
    s.call("LevelSelect", 2);
    EXPECT_TRUE(shown(s.LoadAsynScreen));
    EXPECT_EQ(recorder->started, std::vector<int>{2});
    EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, 2);
    s.LevelSelect(3);
    s.LevelSelect(1);
    // The recorder keeps the order of the calls, so this also shows that each choice starts its
    // slot exactly once, even with the loading screen already visible.
    EXPECT_EQ(recorder->started, (std::vector<int>{2, 3, 1}));
}

// Only levels 1 to 3 have a slot, so 4 is the first without one. The level still becomes current,
// but the screen must stay hidden, as nothing would ever replace it.
TEST_F(PagedSelectionTest, OtherLevelsStartNothingAndLeaveTheLoadingScreenHidden) {
    testing_support::LogCapture log;
    levelSelection& s = build(1, 10);
    s.LevelSelect(4);
    EXPECT_EQ(GameManager::Instance().CurrentLevelNumber, 4);
    EXPECT_FALSE(shown(s.LoadAsynScreen));
    EXPECT_TRUE(recorder->started.empty());
    EXPECT_TRUE(log.contains("no loading slot"));
}

TEST_F(PagedSelectionTest, AScreenWithoutTheLoaderIsReportedAndSkipped) {
    testing_support::LogCapture log;
    levelSelection& s = build(1, 10, false);
    const std::string sceneBefore = eng.activeScene().name();
    s.LevelSelect(1);
    // The screen is shown before the missing operation is noticed, so it remains visible here,
    // unlike for a level that has no slot.
    EXPECT_TRUE(shown(s.LoadAsynScreen));
    EXPECT_TRUE(log.contains("carries no loading screen with \"GamePlay1\""));
    frames(10);
    EXPECT_EQ(eng.activeScene().name(), sceneBefore);
}

// ---- the separate level list ------------------------------------------------------------------------

class SeparateListTest : public MenuFixture {
protected:
    UnclokingLevels& build() {
        GameObject& o = eng.activeScene().createObject("List");
        UnclokingLevels& u = o.addComponent<UnclokingLevels>();
        // The locks start the wrong way round for a fresh list, with the first shown and the
        // others hidden, so each of them has to be set by the component. The frame at the end lets
        // its start code run before the tests look.
        for (int i = 0; i < 5; ++i) u.LockedObjects.push_back(object("Lock" + std::to_string(i), i == 0));
        u.LockedDialouge = object("Locked", true);
        frames(1);
        return u;
    }
};

TEST_F(SeparateListTest, AFreshListOpensItsFirstEntryOnly) {
    UnclokingLevels& u = build();
    EXPECT_EQ(prefs->getInt(SavedKeys::UnLockedMPlayer), 1);
    EXPECT_EQ(u.UnLockedLev, 1);
    EXPECT_EQ(u.LevelNO, 0);
    EXPECT_FALSE(shown(u.LockedDialouge));
    EXPECT_FALSE(shown(u.LockedObjects[0]));
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(shown(u.LockedObjects[static_cast<size_t>(i)])) << i;
}

TEST_F(SeparateListTest, SavedProgressOpensMoreEntriesAndTheDialogueCanBeHidden) {
    // The two keys get different values, so reading one in place of the other would fail. With 3
    // saved, entries 0 to 2 open and 3 and 4 stay locked.
    prefs->setInt(SavedKeys::UnLockedMPlayer, 3);
    prefs->setInt(SavedKeys::LevelNoMPlayer, 2);
    UnclokingLevels& u = build();
    EXPECT_EQ(u.UnLockedLev, 3);
    EXPECT_EQ(u.LevelNO, 2);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(shown(u.LockedObjects[static_cast<size_t>(i)]), i >= 3) << i;
    // Starting the list already hid the dialogue, so it is shown again first; otherwise the check
    // after `LockedDialogueHiding` would pass without the call.
    u.LockedDialouge->setActive(true);
    u.LockedDialogueHiding();
    EXPECT_FALSE(shown(u.LockedDialouge));
}

} // namespace
