#pragma once
// The per-level details of a hunt scene that the level controller leaves to the scene, and the two
// defeats a player expects: when the running level starts it turns the rifle's limits to that
// level's stand, writes its objective, aims the overview camera at its animals and arms only its
// escape zones; during play it fails the level when the hunter is eaten or a quarry escapes, and
// closes the tutorial with its own panel once its deer is down.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/ui/Widgets.h"

namespace game {

class PlayerLookLimit;

// What one level of the scene asks of the set-up.
struct HuntLevelDetails {
    bool present = false;           // the scene holds this level
    int left = 45, right = 45;      // degrees the rifle may turn from the stand's heading
    int up = 15, down = 15;
    std::string objective;          // the objective panel's line
    bool hasOverview = false;       // the level has animals to look at
    engine::Vec3 overviewFrom{0};   // world position of the overview camera
    engine::Vec3 overviewAt{0};     // world point it looks at
};

class HuntLevelSetup : public engine::Behaviour {
public:
    HuntLevelSetup();

    // Scene-set.
    std::vector<HuntLevelDetails> levels;              // by level number
    engine::Ref<PlayerLookLimit> limit;
    engine::Ref<engine::Label> objective;
    engine::Ref<engine::GameObject> overview;          // carries a camera, on while not playing
    engine::Ref<engine::GameObject> player;            // its animator's "Die" state is the hunter's death
    std::vector<engine::Ref<engine::GameObject>> routes; // by level number: route points and escape zones
    engine::Ref<engine::GameObject> tutorialDone;      // shown 3 s after the tutorial's deer is down

    void CloseTutorial();

protected:
    void start() override;
    void update() override;

private:
    bool m_defeated = false;
    bool m_tutorialClosing = false;
};

} // namespace game
