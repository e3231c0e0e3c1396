#pragma once
// Keeps a population topped up around itself: every KeepEyeTime seconds it counts the active
// objects carrying the template's tag, and while there are fewer than enemyInWave it places one
// more animal timeSpawn seconds later, at a random spot of the square of half-width radiun around
// it, dropped onto the ground (1 m above the first surface below a point 100 m up). It stops after
// MaxenemiesToSpawn placements in all. Animals that die are retagged "Dead" and stop counting.
//
// ObjectToSpawn names a prefab. Its tag is read once, when the spawner starts, from a copy built
// under an inactive holder (so none of the copy's components wake) and thrown away.
#include <optional>
#include <string>

#include "engine/core/Behaviour.h"

namespace engine {
struct RaycastHit;
}

namespace game {

class SmartEnemySpawner : public engine::Behaviour {
public:
    SmartEnemySpawner();

    std::string ObjectToSpawn; // prefab of the animal
    float timeSpawn = 3;       // game seconds from the decision to the placement
    int enemyInWave = 2;       // places only while fewer tagged objects are active
    int MaxenemiesToSpawn = 5; // placements in the spawner's life
    int enemiesCounter = 0;    // placements so far
    float KeepEyeTime = 2;     // game seconds between checks
    int radiun = 0;            // half-width of the square, metres

    // A hit at `position`, or the first surface straight below it when the scene has a terrain.
    engine::RaycastHit PositionOnTerrain(engine::Vec3 position);
    // 1 m above the first surface below `position` + 100 m up (x and z of `position`).
    engine::Vec3 TerrainFloor(engine::Vec3 position);

    // The counted tag; empty until the spawner has started with a known prefab.
    const std::string& countedTag() const { return m_tag; }

    void checkReferences(engine::ReferenceCheck& check) const override;

    static constexpr float kDropHeight = 100;
    static constexpr float kAboveGround = 1;

protected:
    void start() override;

private:
    engine::Routine Check();
    void place();

    std::string m_tag;
    bool m_haveTemplate = false;
};

} // namespace game
