/*
 * Runs one routine, started by name from start(), that walks the spawn points by index and
 * instantiates the prefab at each with no rotation. Each pass waits first and only then looks up
 * its point, so an empty entry still uses up its wait.
 */
#include "game/animals/SpawnEnemieswithPoints.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace game {

SpawnEnemieswithPoints::SpawnEnemieswithPoints() {
    registerRoutine("SpawnAll", [this] { return SpawnAll(); });
}

void SpawnEnemieswithPoints::start() {
    startRoutine("SpawnAll");
}

engine::Routine SpawnEnemieswithPoints::SpawnAll() {
    // By index: the scene may change the list while the routine waits.
    for (size_t i = 0; i < SpawnPoints.size(); ++i) {
        co_await engine::seconds(timeSpawn);
        // The loop condition was tested before the wait; a list shortened meanwhile would make the
        // next line read past its end.
        if (i >= SpawnPoints.size()) break;
        engine::GameObject* point = SpawnPoints[i].get();
        if (!point) {
            engine::logWarning("SpawnEnemieswithPoints on '{}': SpawnPoints[{}] is empty; skipped",
                               gameObject().path(), i);
            continue;
        }
        engine().instantiate(ObjectToSpawn, point->transform().position(), engine::Quat{1, 0, 0, 0});
    }
}

void SpawnEnemieswithPoints::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "ObjectToSpawn (prefab)",
                  !ObjectToSpawn.empty() && engine().hasPrefab(ObjectToSpawn));
}

} // namespace game
