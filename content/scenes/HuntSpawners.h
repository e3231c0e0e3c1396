#pragma once
// The spawners of a hunt scene (content/data/spawners.toml): herds topped up on their meadows,
// dinosaurs arriving at points, a late arrival, a pack of followers and attackers. A spawned animal
// joins its level's group, walks at once, and counts like the level's own.
#include "content/HuntLayout.h"
#include "content/scenes/HuntScene.h"

namespace content {

// The tag the spawners count for animals of `kind`: the level's own animals of the kinds a
// spawner tops up carry it too.
std::string_view spawnTag(AnimalKind kind);
// The prefab of a spawned animal of `kind` in hunting ground `environment`.
std::string spawnPrefab(int environment, AnimalKind kind);

// Adds the spawners of every level of `layout` to the level groups ("Levels/LevelN") of a hunt
// scene whose animals are built. A bad spawner table throws with file, level and field.
void buildHuntSpawners(engine::Scene& scene, const Environment& environment, const HuntLayout& layout);

} // namespace content
