#pragma once
// The hunt scenes: one per environment, each holding every level of that environment.
#include <cstdint>
#include <string>

#include "engine/core/Engine.h"

namespace content {

struct Environment {
    std::string sceneName;  // "DemoScene", "DemoScene 1", "DemoScene 2"
    std::string layoutFile; // in the data folder
    int firstLevel = 0;
    int lastLevel = 0;
    int index = 0;          // 0 forest, 1 snow, 2 desert
};

const Environment& forest();
const Environment& snow();
const Environment& desert();

// Builds a hunt scene step by step; a bad data file fails the build with a message that names the
// file, the level and the field.
void buildHuntScene(engine::SceneBuild& build, const Environment& environment);

// The prefabs the hunt instantiates at run time ("BulletModel", "Blood", "BulletIcon").
void registerHuntPrefabs(engine::Engine& engine);

// Adds `count` herd animals walking square routes around the middle of the active hunt scene
// (benchmarks of crowded scenes).
void addPatrollingHerd(engine::Engine& engine, int count, uint32_t seed = 1);

// Builds one animal of `kind` (an AnimalKind of content/HuntLayout.h, as its int) for the hunting
// ground `environment`, with its model, hit zones, voice, kill camera, marker and behaviours but no
// route, at the origin under `parent`: the spawners' templates (content/scenes/HuntSpawners.cpp).
engine::GameObject& buildSpawnableAnimal(engine::Scene& scene, int environment, int kind, engine::Transform* parent);

// Layer of the hit zones.
int possibleTargetLayer();

} // namespace content
