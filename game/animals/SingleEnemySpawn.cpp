/*
 * Creates one copy of a prefab when a timer set in start() fires, the timer finding its operation
 * by name.
 */
#include "game/animals/SingleEnemySpawn.h"

#include "engine/core/Engine.h"

namespace game {

SingleEnemySpawn::SingleEnemySpawn() {
    registerOp("Spawn", [this] { Spawn(); });
}

void SingleEnemySpawn::start() {
    invoke("Spawn", timeSpawn);
}

void SingleEnemySpawn::Spawn() {
    engine().instantiate(ObjectToSpawn, transform().position(), engine::Quat{1, 0, 0, 0});
    // When Spawn() is called ahead of time, this keeps the timer from placing a second copy.
    cancelInvoke("Spawn");
}

void SingleEnemySpawn::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "ObjectToSpawn (prefab)",
                  !ObjectToSpawn.empty() && engine().hasPrefab(ObjectToSpawn));
}

} // namespace game
