#pragma once
// The level-selection panel of the menu scene: 60 levels in three environments (0 forest, 1 snow,
// 2 desert), each with a dinosaur series and an animal series of ten levels (series index
// 2 x environment, + 1 for animals). Marks levels completed, unlocked or locked from the saved
// unlocked level, pre-selects the newest one, and on play shows the loading screen and loads the
// hunt scene of the current level's environment through the loading manager.
//
// The panel keeps no state of its own: every enabling recomputes locks, texts, highlights and the
// current level from "LevelUnlock".
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace game {

class levelSelectionSInglePage : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;
    using LabelRef = engine::Ref<engine::Label>;

    levelSelectionSInglePage();

    // Scene-set. Per-level arrays have one entry per level, index = level - 1 (60 entries).
    ObjectRef LoadAsynScreen;            // the loading screen (it carries the loading manager)
    std::vector<ObjectRef> LockImages;   // lock overlay of each level button
    std::vector<LabelRef> LevelStatus;   // status text of each level button
    ObjectRef PlayBtn;
    std::vector<ObjectRef> hover;        // selection highlight of each level button
    std::vector<ObjectRef> Level;        // level buttons; child 5 of each is the completed mark
    std::vector<ObjectRef> ENVImages;    // 3 environment buttons; child 0 is the highlight
    std::vector<ObjectRef> lEVELS;       // 6 level grids, by series index
    // The six series buttons (child 0: highlight; each carries a Button).
    ObjectRef DinoSeriesForest, AnimalSeriesForest, DinoSeriesSnow, AnimalSeriesSnow, DinoSeriesDesert,
        AnimalSeriesDesert;
    ObjectRef Lockmode2, Lockmode3;      // locks of the snow and desert environment buttons
    std::vector<ObjectRef> locksCatagory; // 6 locks of the series buttons

    void SelectEnv(int no);
    void CheckForDinoAnimalSeries();
    void SelectSeriesDinoAnimals(int no);
    void AutoSelectSeries();
    void LevelSelect(int LevelNumber);
    void PlayGame(); // same as Next()
    void Next();

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void awake() override;
    void onEnable() override;

private:
    ObjectRef seriesButton(int series) const;
    void selectSeries(int series);
    void showOnlySeriesLock(int series); // -1: every series lock hidden
    void makeInteractable(int series);
};

} // namespace game
