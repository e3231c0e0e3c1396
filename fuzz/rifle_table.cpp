// The weapon shop's table (rifles.toml) from any bytes: an error or ten rifles, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/RifleTable.h"
#include "fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::writeSeedsIfAsked(argc, argv, [](const std::filesystem::path& folder) {
        fuzz::copySeed(std::filesystem::path(WS_CONTENT_DATA) / "rifles.toml", folder);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto result = content::parseRifleTable(std::string_view(reinterpret_cast<const char*>(data), size), "rifles.toml");
    if (result && result.rifles->size() != 10) __builtin_trap();
    if (!result && result.error.empty()) __builtin_trap();
    return 0;
}
