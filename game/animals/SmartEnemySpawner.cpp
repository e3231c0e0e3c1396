/*
 * Runs a check that restarts itself: start() learns which tag to count, Check() counts and may
 * place one animal, then begins a new pass until the limit is reached. The tag has to be known
 * before the first pass, so the routine starts only if the probe copy could be built. The
 * population is counted by tag through the engine, so animals this spawner did not place count
 * too, while enemiesCounter covers only its own placements.
 */
#include "game/animals/SmartEnemySpawner.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Renderers.h"

namespace game {

SmartEnemySpawner::SmartEnemySpawner() {
    registerRoutine("Check", [this] { return Check(); });
}

void SmartEnemySpawner::start() {
    // The spawner's own mesh marks it in the editor only.
    if (auto* mesh = gameObject().getComponent<engine::MeshRenderer>()) mesh->setEnabled(false);

    if (ObjectToSpawn.empty() || !engine().hasPrefab(ObjectToSpawn)) {
        engine::logError("SmartEnemySpawner on '{}': ObjectToSpawn \"{}\" is not a prefab; it spawns nothing",
                         gameObject().path(), ObjectToSpawn);
        return;
    }
    // Built under an inactive holder, the copy's components never wake: it only shows the tag.
    engine::GameObject& holder = gameObject().scene().createObject("(template probe)", &transform());
    // Must come before the copy is built, or its components would wake.
    holder.setActive(false);
    if (engine::GameObject* probe = engine().instantiate(ObjectToSpawn, &holder.transform())) {
        m_tag = probe->tag();
        m_haveTemplate = true;
    }
    // The tag is already copied into m_tag, so nothing here depends on the probe once its holder
    // goes.
    holder.destroy();
    if (m_haveTemplate) startRoutine("Check");
}

engine::Routine SmartEnemySpawner::Check() {
    engine::logInfo("Coroutine Called");
    int count = 0;
    for (engine::GameObject* o : engine().findAllWithTag(m_tag))
        count += !o->isDestroyed();
    engine::logInfo("gos {} {}", count, m_tag);
    // The count is not repeated after the wait. By default a pass that places takes 3 + 2 = 5 s,
    // and one that does not takes 2 s.
    if (count < enemyInWave) {
        co_await engine::seconds(timeSpawn);
        place();
    }
    engine::logInfo("Coroutine Stoped");
    co_await engine::seconds(KeepEyeTime);
    // With a limit of 5, the pass that makes the fifth placement is the last.
    if (enemiesCounter < MaxenemiesToSpawn) {
        startRoutine("Check");
        engine::logInfo("Coroutine start");
    }
}

void SmartEnemySpawner::place() {
    engine::Random& random = engine().random();
    const engine::Vec3 here = transform().position();
    // Integers from -radiun up to radiun - 1; the height offset is the spawner's own height.
    const engine::Vec3 offset{static_cast<float>(random.range(-radiun, radiun)), here.y,
                              static_cast<float>(random.range(-radiun, radiun))};
    const engine::Vec3 at = TerrainFloor(here + offset);
    // A failed copy leaves the counter alone, so it uses up none of the limit.
    if (!engine().instantiate(ObjectToSpawn, at, engine::Quat{1, 0, 0, 0})) return;
    enemiesCounter += 1;
    engine::logInfo("enemiesCounter {}", enemiesCounter);
}

engine::RaycastHit SmartEnemySpawner::PositionOnTerrain(engine::Vec3 position) {
    engine::RaycastHit result;
    // Preset so that a scene without terrain, or a ray that meets nothing, gives back the position
    // passed in.
    result.point = position;
    if (!engine().findObjectOfType<engine::Terrain>()) return result;
    engine::RaycastHit hit;
    if (engine().subsystem<engine::PhysicsWorld>().raycast(
            position, -engine::kUp, std::numeric_limits<float>::infinity(), engine::kAllLayers, hit))
        result = hit;
    return result;
}

engine::Vec3 SmartEnemySpawner::TerrainFloor(engine::Vec3 position) {
    // Starting high up finds ground that lies above the position: from y 5 the ray starts at 105,
    // meets ground at 12 and gives 13. If nothing is hit, the start point itself is used, giving
    // 106.
    const engine::RaycastHit hit = PositionOnTerrain(position + engine::kUp * kDropHeight);
    return engine::Vec3{position.x, hit.point.y + kAboveGround, position.z};
}

void SmartEnemySpawner::checkReferences(engine::ReferenceCheck& check) const {
    // The same test makes start() give up, so a bad prefab name is reported here as well.
    check.require(*this, "ObjectToSpawn (prefab)",
                  !ObjectToSpawn.empty() && engine().hasPrefab(ObjectToSpawn));
}

} // namespace game
