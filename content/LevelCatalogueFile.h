#pragma once
// Reads the level catalogue (content/data/catalogue.toml) into the game's `LevelCatalogue`, with
// the layout file of each hunting ground beside it.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/state/LevelCatalogue.h"

namespace content {

inline constexpr const char* kCatalogueFile = "catalogue.toml";

struct LevelCatalogueResult {
    std::optional<game::LevelCatalogue> catalogue;
    std::vector<std::string> layouts; // layout file of each environment, by environment index
    std::string error;                // names the file, the environment and the field
    explicit operator bool() const { return catalogue.has_value(); }
};

LevelCatalogueResult parseLevelCatalogue(std::string_view text, std::string_view fileName);
LevelCatalogueResult loadLevelCatalogue(const std::filesystem::path& file);

// Reads the catalogue of the data folder and installs it as the game's. On a bad file the error is
// logged once and the installed catalogue stays as it was; the result tells which happened.
LevelCatalogueResult installLevelCatalogue();

} // namespace content
