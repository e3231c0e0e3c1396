#pragma once
// The timed loader: shows a made-up progress over `maxtime` seconds, then loads its scene in one
// step.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace game {

class LoadingScreen : public engine::Behaviour {
public:
    engine::Ref<engine::Label> LoadingText;    // "50 %": nearest integer, halves to even
    engine::Ref<engine::Image> SliderImg;      // fill amount time / maxtime
    std::string LoadingSceneName = "mainMenu"; // loaded at the end
    float time = 0.1f;                         // elapsed game seconds; the fill starts from 0.1 s
    float maxtime = 0;                         // seconds of made-up progress; 0: load at once
    bool isLoaded = false;                     // the load has been issued

protected:
    // Sets the game clock's time scale to 1: a scene left paused would otherwise never load.
    void awake() override;
    // Unless isLoaded: past maxtime, issues the load once; otherwise adds the game frame time
    // and updates the read-out.
    void update() override;
};

} // namespace game
