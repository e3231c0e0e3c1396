#pragma once
// What follows the cut-scene of a level: the briefing, or for the tutorial the hunt itself (its
// prompts stand in for the briefing, so the level controller's PlayGame runs at once). finish()
// acts once; the scene calls it when a cut-scene's flight ends, and start() calls it itself when
// the running level has no cut-scene.
#include <vector>

#include "engine/core/Behaviour.h"

namespace game {

class IntroEnd : public engine::Behaviour {
public:
    // Scene-set.
    engine::Ref<engine::GameObject> briefing;
    std::vector<engine::Ref<engine::GameObject>> cutscenes; // by level number; empty where a level has none

    void finish();

protected:
    void start() override;

private:
    bool m_done = false;
};

} // namespace game
