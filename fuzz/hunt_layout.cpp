// A hunting ground's layout (forest.toml, snow.toml, desert.toml) from any bytes: an error or a
// layout whose every point lies where the hunt scene can build it, never a crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content/ContentFolder.h"
#include "content/HuntLayout.h"
#include "content/LevelCatalogueFile.h"
#include "fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::writeSeedsIfAsked(argc, argv, [](const std::filesystem::path& folder) {
        for (const char* file : {"forest.toml", "snow.toml", "desert.toml"})
            fuzz::copySeed(std::filesystem::path(WS_CONTENT_DATA) / file, folder);
    });
    // The kill targets the animals must cover come from the shipped catalogue.
    content::useContentFolder({.commandLine = std::filesystem::path(WS_CONTENT_DATA)});
    if (!content::installLevelCatalogue()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = content::parseHuntLayout(text, "layout.toml", 0, 60);
    if (!result) {
        if (result.error.empty()) __builtin_trap();
        return 0;
    }
    for (const content::LevelLayout& level : result.layout->levels)
        for (const content::AnimalSpot& animal : level.animals) {
            const engine::Vec2 at = level.toWorld(animal.at);
            if (!(std::abs(at.x) <= content::kHuntGroundHalfSize + 1) || !(std::abs(at.y) <= content::kHuntGroundHalfSize + 1))
                __builtin_trap();
            if (animal.route.size() > content::kMaxRoutePoints || !std::isfinite(animal.heading)) __builtin_trap();
        }
    return 0;
}
