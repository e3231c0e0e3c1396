#pragma once
// The hunt scenes: one per environment, each holding every level of that environment.
#include <string>

#include "content/HuntLayout.h"
#include "engine/core/Engine.h"

namespace content {

// A hunting ground as the scene builder needs it; everything but the layout file comes from the
// level catalogue (game/state/LevelCatalogue.h).
struct Environment {
    std::string sceneName;  // the hunt scene
    std::string layoutFile; // in the data folder
    int firstLevel = 0;     // 0 when the scene also holds the tutorial
    int lastLevel = 0;
    int index = 0;          // environment index of the catalogue: 0 forest, 1 snow, 2 desert
};

// Environment `index` of the installed catalogue, with its layout file.
Environment huntEnvironment(int index, std::string layoutFile);

// Builds a hunt scene step by step; a bad data file fails the build with a message that names the
// file, the level and the field.
void buildHuntScene(engine::SceneBuild& build, const Environment& environment);

// The prefabs the hunt instantiates at run time ("BulletModel", "Blood", "BulletIcon").
void registerHuntPrefabs(engine::Engine& engine);

// Builds one animal of a level's kind under `group`, as the level groups hold them, in the active
// hunt scene of environment `environment`: its route points (and escape point) go under `routes`.
// `level` gives the frame of `spot` (its spawn and escape point).
engine::GameObject& addHuntAnimal(engine::Engine& engine, int environment, engine::Transform* group,
                                  const LevelLayout& level, const AnimalSpot& spot, int index, engine::Transform* routes);

// Builds one animal of `kind` (an AnimalKind of content/HuntLayout.h, as its int) for the hunting
// ground `environment`, with its model, hit zones, voice, kill camera, marker and behaviours but no
// route, at the origin under `parent`: the spawners' templates (content/scenes/HuntSpawners.cpp).
engine::GameObject& buildSpawnableAnimal(engine::Scene& scene, int environment, int kind, engine::Transform* parent);

// Layer of the hit zones.
int possibleTargetLayer();
// Layer of what the rifle's rays start inside or must not stop at: the hunter, the animals' bodies
// (only their hit zones take shots).
int ignoreRaycastLayer();
// The layer of the hunter's own rifle models ("FirstPerson"): the scope's camera leaves it out.
int firstPersonLayer();

} // namespace content
