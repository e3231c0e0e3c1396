/*
 * Fills the active scene with a repeatable crowd, each animal starting at a random spot and given
 * a square route with sides of 12. The environment comes from the game manager's current level
 * number, so that must be set before the call.
 */
#include "tools/sim/BenchmarkHerd.h"

#include <algorithm>
#include <random>

#include "content/HuntLayout.h"
#include "content/scenes/HuntScene.h"
#include "game/state/GameManager.h"
#include "game/state/LevelCatalogue.h"

namespace sim {

void addPatrollingHerd(engine::Engine& engine, int count, uint32_t seed) {
    engine::GameObject* routesRoot = engine.find("Routes");
    engine::Transform* routes = routesRoot ? &routesRoot->transform() : nullptr;
    engine::GameObject& group = engine.activeScene().createObject("BenchmarkHerd");
    const int environment =
        std::max(0, game::LevelCatalogue::current().environmentOf(game::GameManager::Instance().CurrentLevelNumber));
    content::LevelLayout level;
    level.spawn = {0, 0, 0};
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> coord(-150, 150);
    engine.beginBatch();
    for (int i = 0; i < count; ++i) {
        // Braces fix the order of the two draws, first coordinate first, so a seed gives the same
        // spots on each run of a build.
        const engine::Vec2 at{coord(rng), coord(rng)};
        content::AnimalSpot spot{.kind = content::AnimalKind::Herd, .at = at, .heading = 0,
                                 .route = {at, at + engine::Vec2(12, 0), at + engine::Vec2(12, 12), at + engine::Vec2(0, 12)}};
        content::addHuntAnimal(engine, environment, &group.transform(), level, spot, i, routes);
    }
    engine.endBatch();
}

} // namespace sim
