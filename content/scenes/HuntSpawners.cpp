// Spawners in the hunt scenes.
//
//   1. the spawned animal: joins the running level and its kill-camera moments, lays out its route,
//      walks at once
//   2. prefabs and tags
//   3. the spawners of each level, from content/data/spawners.toml
#include "content/scenes/HuntSpawners.h"

#include <fmt/format.h>
#include <stdexcept>

#include "content/LevelTable.h"
#include "content/SpawnerTable.h"
#include "content/scenes/HuntStory.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Terrain.h"
#include "game/animals/EnemyInstentiator.h"
#include "game/animals/Patrol.h"
#include "game/animals/Patrol1.h"
#include "game/animals/SingleEnemySpawn.h"
#include "game/animals/SmartEnemySpawner.h"
#include "game/animals/SpawnEnemieswithPoints.h"
#include "game/hunt/HuntHud.h"
#include "game/state/GameManager.h"

namespace content {

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vec2;
using engine::Vec3;

namespace {

// ---- 1. the spawned animal ---------------------------------------------------------------------

// Woken where its spawner put it (the smart spawner drops it 1 m above the ground; its agent puts
// it on the ground and the navigation mesh at once), it moves into the running level's group, so
// the hunt treats it as one of the level's animals, and lays out a route from where it stands so
// that it walks from its first frame: a herd animal a loop on its meadow, a walker the way towards
// the hunter's stand, stopping well short of it.
class SpawnedAnimal final : public engine::Component {
public:
    static constexpr float kLoopSide = 10;       // metres, the herd's square
    static constexpr float kApproach = 0.45f;    // a walker covers this share of the way to the stand

protected:
    void awake() override {
        const int level = game::GameManager::Instance().CurrentLevelNumber;
        const std::string group = "Level" + std::to_string(level);
        if (GameObject* levels = engine().find("Levels"))
            if (Transform* g = levels->transform().find(group)) transform().setParent(g, true);
        // Its kill camera has the moments of the level's own: the HUD gives way to it and the
        // screen flashes as it comes on.
        if (Transform* killCam = transform().find("KillCam")) {
            if (auto* hud = engine().findObjectOfType<game::HuntHud>()) hud->watchKillCamera(killCam->gameObject());
            addKillCamFlash(engine(), killCam->gameObject());
        }
        Transform* routes = nullptr;
        if (GameObject* r = engine().find("Routes")) routes = r->transform().find(group);
        auto* terrain = engine().findObjectOfType<engine::Terrain>(true);
        auto point = [&](Vec2 xz, int n) -> Ref<GameObject> {
            GameObject& p = gameObject().scene().createObject(gameObject().name() + "Point" + std::to_string(n), routes);
            p.transform().setPosition({xz.x, terrain ? terrain->sampleHeight({xz.x, 0, xz.y}) : 0, xz.y});
            return p;
        };
        const Vec3 here = transform().position();
        const Vec2 at{here.x, here.z};
        if (auto* herd = gameObject().getComponent<game::Patrol1>()) {
            const float h = kLoopSide * 0.5f;
            int n = 0;
            for (Vec2 corner : {Vec2{h, h}, Vec2{h, -h}, Vec2{-h, -h}, Vec2{-h, h}}) herd->points.push_back(point(at + corner, n++));
        } else if (auto* walker = gameObject().getComponent<game::Patrol>(); walker && !walker->idle) {
            Vec2 stand = at + Vec2{0, 20};
            if (GameObject* root = engine().find("PlayerRoot"))
                if (Transform* spawn = root->transform().find("Spawn" + std::to_string(level)))
                    stand = {spawn->position().x, spawn->position().z};
            walker->points.push_back(point(at + (stand - at) * kApproach, 0));
        }
    }
};

// ---- 2. prefabs and tags -------------------------------------------------------------------------

void registerPrefab(engine::Engine& engine, int environment, AnimalKind kind) {
    const std::string name = spawnPrefab(environment, kind);
    if (engine.hasPrefab(name)) return;
    engine.registerPrefab(name, [environment, kind](engine::Scene& scene, Transform* parent) -> GameObject& {
        GameObject& animal = buildSpawnableAnimal(scene, environment, static_cast<int>(kind), parent);
        animal.setTag(std::string(spawnTag(kind)));
        animal.addComponent<SpawnedAnimal>();
        return animal;
    });
}

// The spot in world x/z of a level's layout; default: the middle of the level's animals.
Vec2 spotOf(const LevelLayout& level, const SpawnerSpot& s) {
    if (s.at) return level.toWorld(*s.at);
    Vec2 centre{0};
    for (const AnimalSpot& a : level.animals) centre += level.toWorld(a.at);
    return level.animals.empty() ? level.toWorld({0, 40}) : centre / static_cast<float>(level.animals.size());
}

} // namespace

std::string_view spawnTag(AnimalKind kind) {
    switch (kind) {
    case AnimalKind::Herd:
    case AnimalKind::HerdRunner: return "HerdOpponent";
    case AnimalKind::Raptor:
    case AnimalKind::RaptorWalker: return "RaptorOpponent";
    case AnimalKind::Deer: return "DeerOpponent";
    case AnimalKind::Rex: return "RexOpponent";
    }
    return "Opponent";
}

std::string spawnPrefab(int environment, AnimalKind kind) {
    return fmt::format("Spawned{}:{}", environment, animalKindName(kind));
}

// ---- 3. the spawners of each level ---------------------------------------------------------------

void buildHuntSpawners(engine::Scene& scene, const Environment& environment, const HuntLayout& layout) {
    auto table = loadSpawnerTable(dataFolder() / "spawners.toml");
    if (!table) throw std::runtime_error(table.error);
    engine::Engine& engine = scene.engine();
    auto* terrain = engine.findObjectOfType<engine::Terrain>(true);
    auto ground = [&](Vec2 xz) { return Vec3{xz.x, terrain ? terrain->sampleHeight({xz.x, 0, xz.y}) : 0, xz.y}; };
    // The scene is still being built: nothing in it counts as active yet, so look by name.
    GameObject* levels = nullptr;
    for (GameObject* o : scene.allObjects())
        if (!o->transform().parent() && o->name() == "Levels") levels = o;
    for (const LevelLayout& level : layout.levels) {
        const auto spots = table.table->inLevel(level.number);
        if (spots.empty()) continue;
        Transform* group = levels ? levels->transform().find("Level" + std::to_string(level.number)) : nullptr;
        if (!group) throw std::runtime_error(fmt::format("spawners.toml: level {} has no animal group in \"{}\"", level.number, scene.name()));
        int n = 0;
        for (const SpawnerSpot* s : spots) {
            registerPrefab(engine, environment.index, s->animal);
            for (AnimalKind k : s->attack) registerPrefab(engine, environment.index, k);
            GameObject& o = scene.createObject("Spawner" + std::to_string(n++), group);
            o.transform().setPosition(ground(spotOf(level, *s)));
            auto pointsOf = [&](const char* name) {
                std::vector<Ref<GameObject>> out;
                int i = 0;
                for (Vec2 p : s->points) {
                    GameObject& point = scene.createObject(name + std::to_string(i++), &o.transform());
                    point.transform().setPosition(ground(level.toWorld(p)));
                    out.push_back(point);
                }
                return out;
            };
            switch (s->type) {
            case SpawnerType::Smart: {
                // The level's own animals of this kind count towards the wave.
                for (Transform* child : group->children())
                    if (child->gameObject().name().rfind(std::string(animalKindName(s->animal)), 0) == 0 &&
                        child->gameObject().compareTag("Untagged"))
                        child->gameObject().setTag(std::string(spawnTag(s->animal)));
                auto& spawner = o.addComponent<game::SmartEnemySpawner>();
                spawner.ObjectToSpawn = spawnPrefab(environment.index, s->animal);
                spawner.timeSpawn = s->delay;
                spawner.enemyInWave = s->wave;
                spawner.MaxenemiesToSpawn = s->total;
                spawner.KeepEyeTime = s->check;
                spawner.radiun = s->radius;
                break;
            }
            case SpawnerType::Points: {
                auto& spawner = o.addComponent<game::SpawnEnemieswithPoints>();
                spawner.ObjectToSpawn = spawnPrefab(environment.index, s->animal);
                spawner.SpawnPoints = pointsOf("Point");
                spawner.timeSpawn = s->delay;
                break;
            }
            case SpawnerType::Single: {
                auto& spawner = o.addComponent<game::SingleEnemySpawn>();
                spawner.ObjectToSpawn = spawnPrefab(environment.index, s->animal);
                spawner.timeSpawn = s->delay;
                break;
            }
            case SpawnerType::Pack: {
                auto& spawner = o.addComponent<game::EnemyInstentiator>();
                spawner.FollowEnemy.assign(static_cast<size_t>(s->follow), spawnPrefab(environment.index, s->animal));
                for (AnimalKind k : s->attack) spawner.AttackEnemy.push_back(spawnPrefab(environment.index, k));
                spawner.level1Pos = pointsOf("Place");
                spawner.enemyParent = group->gameObject();
                break;
            }
            }
        }
    }
}

} // namespace content
