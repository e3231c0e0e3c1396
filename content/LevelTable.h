#pragma once
// The per-level table of the hunts (content/data/levels.toml): time limit, bullet allowance and
// base reward of level 0 (the tutorial) to 60.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace content {

constexpr int kLevelCount = 61; // 0..60

struct LevelEntry {
    int number = 0;
    float time = 0;  // seconds, > 0
    int bullets = 0; // >= 1
    int reward = 0;  // coins, >= 0
};

struct LevelTable {
    std::vector<LevelEntry> levels; // indexed by level number, kLevelCount entries
    std::vector<float> times() const;
    std::vector<int> bullets() const;
    std::vector<int> rewards() const;
};

// A table, or an error that names the file, the level and the field.
struct LevelTableResult {
    std::optional<LevelTable> table;
    std::string error;
    explicit operator bool() const { return table.has_value(); }
};

LevelTableResult parseLevelTable(std::string_view text, std::string_view fileName);
LevelTableResult loadLevelTable(const std::filesystem::path& file);

// The folder of the game's data files: the one chosen with useContentFolder or setDataFolder, or
// else found once by the rules of ContentFolder.h (logged). Empty when none holds the data.
std::filesystem::path dataFolder();
// Reads the data files from `folder` from now on (tools and tests); an empty path undoes the choice.
void setDataFolder(std::filesystem::path folder);

} // namespace content
