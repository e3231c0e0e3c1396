#pragma once
// Places one animal on each spawn point in turn: waits timeSpawn seconds, places at the first
// point, waits again, places at the next, up to the last; then it is done.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace game {

class SpawnEnemieswithPoints : public engine::Behaviour {
public:
    SpawnEnemieswithPoints();

    std::string ObjectToSpawn; // prefab of the animal
    std::vector<engine::Ref<engine::GameObject>> SpawnPoints;
    float timeSpawn = 3; // game seconds before each placement

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void start() override;

private:
    engine::Routine SpawnAll();
};

} // namespace game
