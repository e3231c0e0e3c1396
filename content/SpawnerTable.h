#pragma once
// Animals that arrive during a hunt (content/data/spawners.toml): which spawner stands in which
// level, where, and what it brings.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/HuntLayout.h"

namespace content {

enum class SpawnerType { Smart, Points, Single, Pack };

struct SpawnerSpot {
    int level = 0;
    SpawnerType type = SpawnerType::Smart;
    AnimalKind animal = AnimalKind::Herd;  // what it places (the first template of a pack)
    std::optional<engine::Vec2> at;        // [right, forward] of the level's spawn; default: the middle of its animals
    int radius = 5;                        // smart: half-width of the square, metres [0, 30]
    int wave = 2;                          // smart: tops up while fewer stand [1, 10]
    int total = 5;                         // smart: placements in all [1, 50]
    float delay = 3;                       // seconds before a placement [0, 120]
    float check = 2;                       // smart: seconds between checks [0.1, 60]
    std::vector<engine::Vec2> points;      // points and pack: where animals arrive (spawn frame)
    int follow = 0;                        // pack: followers, copies of `animal` [0, 10]
    std::vector<AnimalKind> attack;        // pack: attackers, one per entry
};

struct SpawnerTable {
    std::vector<SpawnerSpot> spawners;
    std::vector<const SpawnerSpot*> inLevel(int level) const;
};

struct SpawnerTableResult {
    std::optional<SpawnerTable> table;
    std::string error; // names the file, the entry's level and the field
    explicit operator bool() const { return table.has_value(); }
};

// Spawners place animals that walk (herd, raptor-walker) or stand (raptor, deer); a predator or a
// runner is refused, since its route depends on the level's stand and escape.
SpawnerTableResult parseSpawnerTable(std::string_view text, std::string_view fileName);
SpawnerTableResult loadSpawnerTable(const std::filesystem::path& file);

} // namespace content
