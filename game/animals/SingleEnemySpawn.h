#pragma once
// Places one animal at its own position timeSpawn seconds after it starts (named timer "Spawn").
#include <string>

#include "engine/core/Behaviour.h"

namespace game {

class SingleEnemySpawn : public engine::Behaviour {
public:
    SingleEnemySpawn();

    std::string ObjectToSpawn; // prefab of the animal
    float timeSpawn = 3;       // game seconds

    // Places the copy and cancels any further pending "Spawn".
    void Spawn();

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void start() override;
};

} // namespace game
