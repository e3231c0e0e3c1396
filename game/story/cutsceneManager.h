#pragma once
// Shows the cut-scene object of the running level when its scene starts.
#include <vector>

#include "engine/core/Behaviour.h"

namespace game {

class cutsceneManager : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> CutsceneObj; // by level number (0 to 60)

protected:
    void start() override;
};

} // namespace game
