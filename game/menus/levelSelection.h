#pragma once
// The paged level selection: two pages of a few levels each, animated in and out by the triggers
// "ShowLevelPanel" and "HideLevelPanel", and a start through the asynchronous loading screen on
// LoadAsynScreen (its slots GamePlay1, GamePlay2 and GamePlay3 hold the scenes of levels 1 to 3).
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace game {

class levelSelection : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    levelSelection();

    // Scene-set.
    engine::Ref<engine::Button> PreviousButton, NextButton;
    ObjectRef LevelPanel1, LevelPanel2; // each carries an Animator with the two triggers
    ObjectRef LoadAsynScreen;           // carries the asynchronous loading screen
    std::vector<ObjectRef> LockImages;  // lock overlays, index = level - 1

    // Run-time state: the animators of page 1 and page 2, fetched on every enabling.
    engine::Ref<engine::Animator> anim1, anim2;

    void NextLevel();     // page 2 in
    void PreviousLevel(); // page 1 in
    void LevelSelect(int LevelNumber);
    // Shows the loading screen and starts levels 1 to 3 through its slots. Any other level starts
    // nothing and leaves the loading screen hidden (logged).
    void Next();

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void onEnable() override;
};

} // namespace game
