// The level table (levels.toml) from any bytes: an error or a table, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/LevelTable.h"
#include "fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::writeSeedsIfAsked(argc, argv, [](const std::filesystem::path& folder) {
        fuzz::copySeed(std::filesystem::path(WS_CONTENT_DATA) / "levels.toml", folder);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto result = content::parseLevelTable(std::string_view(reinterpret_cast<const char*>(data), size), "levels.toml");
    if (result && result.table->levels.size() != static_cast<size_t>(content::kLevelCount)) __builtin_trap();
    if (!result && result.error.empty()) __builtin_trap();
    return 0;
}
