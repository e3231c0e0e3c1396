#pragma once
// Level set-up: a hunt scene holds every level of its environment; these pick the running level's
// group of objects and the player's spawn point by the current level number.
#include <vector>

#include "engine/core/Behaviour.h"

namespace game {

class LevelsOnOffMAnager : public engine::Behaviour {
public:
    LevelsOnOffMAnager();
    std::vector<engine::Ref<engine::GameObject>> Levels; // one group per level number

    void OffAi(); // disables the navigation agent of every direct child of the level's group
    void OnAi();  // enables them again

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void start() override;

private:
    void setAgents(bool enabled);
};

class PlayerPositionHandler : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> PLayer;                        // the player rig (a transform)
    std::vector<engine::Ref<engine::GameObject>> PlayerSpawnPoint; // one per level number

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void start() override;
};

} // namespace game
