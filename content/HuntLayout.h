#pragma once
// Where the player stands and which animals live in each level of a hunting ground
// (content/data/forest.toml, snow.toml, desert.toml).
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace content {

// Each hunting ground spans -260..260 m on x and z: every spawn, animal, route point and escape
// point of a layout lies on it.
inline constexpr float kHuntGroundHalfSize = 260;
// An escape point may lie past the edge: a fleeing animal heads off the ground towards it.
inline constexpr float kEscapeBeyondGround = 160;
inline constexpr size_t kMaxAnimalsPerLevel = 32;
inline constexpr size_t kMaxRoutePoints = 64;
inline constexpr size_t kMaxObjectiveBytes = 400;

enum class AnimalKind { Deer, Raptor, RaptorWalker, Herd, HerdRunner, Rex };
std::string_view animalKindName(AnimalKind kind);
std::optional<AnimalKind> animalKindFromName(std::string_view name);

struct AnimalSpot {
    AnimalKind kind = AnimalKind::Deer;
    engine::Vec2 at{0};             // [right, forward] of the spawn, metres
    float heading = 0;              // degrees, relative to the spawn's yaw
    std::vector<engine::Vec2> route; // same frame as `at`
};

struct LevelLayout {
    int number = 0;
    std::string objective;
    engine::Vec3 spawn{0};                 // x, z, yaw (degrees)
    std::array<float, 4> limits{45, 45, 15, 15}; // left, right, up, down
    std::optional<engine::Vec3> escape;    // right, forward, radius
    std::vector<AnimalSpot> animals;
    // A point of the layout in world x/z, from the spawn's frame.
    engine::Vec2 toWorld(engine::Vec2 local) const;
};

struct HuntLayout {
    int firstLevel = 0;
    int lastLevel = 0;
    std::vector<LevelLayout> levels; // levels[n - firstLevel]
    const LevelLayout* level(int number) const;
};

struct HuntLayoutResult {
    std::optional<HuntLayout> layout;
    std::string error; // names the file, the level and the field
    explicit operator bool() const { return layout.has_value(); }
};

// Every level from firstLevel to lastLevel must be present once and hold at least as many
// animals as its kill target. Every number has a range (above); an error names the file, the
// level and the field.
HuntLayoutResult parseHuntLayout(std::string_view text, std::string_view fileName, int firstLevel, int lastLevel);
HuntLayoutResult loadHuntLayout(const std::filesystem::path& file, int firstLevel, int lastLevel);

} // namespace content
