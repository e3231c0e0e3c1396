// Fuzzes the chain from a cross-promotion entry (outside text) to the icon cache's file: the
// package name cut from the entry, the safe-name check, and the path it gives. Whatever the entry,
// a path is either refused or exactly "<folder>/<name>.png" with one plain component for the name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/net/IconCache.h"
#include "fuzz/FuzzSeeds.h"
#include "game/ads/MiniADdIcon_script.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::writeSeedsIfAsked(argc, argv, [](const std::filesystem::path& folder) {
        const char* entries[] = {"https://ads.wildscope.example/house/icons/com.wildscope.reefangler.png",
                                 "com.maker.reef", "../../x", "https://h/..%2F..%2Fx.png", "/abs/path/x.png",
                                 "https://h/icons/.hidden.png"};
        int n = 0;
        for (const char* e : entries) fuzz::writeSeed(folder / ("entry" + std::to_string(n++)), e);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::string_view entry(reinterpret_cast<const char*>(data), size);
    const std::string package = game::MiniADdIcon_script::GetProductName(entry);
    const std::filesystem::path folder = "/nonexistent/wildscope-fuzz/data";
    const engine::IconCache cache(folder);
    const auto path = cache.pathFor(package);
    const auto safe = engine::safeFileKey(package);
    if (path.has_value() != safe.has_value()) std::abort();
    if (!path) return 0;
    // One component, inside the folder, named after the package.
    if (path->parent_path() != folder) std::abort();
    const std::string name = path->filename().string();
    if (name != *safe + ".png") std::abort();
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) std::abort();
    if (*safe == "." || *safe == ".." || safe->front() == '.' || safe->find("..") != std::string::npos) std::abort();
    if (safe->size() > engine::kMaxKeyLength) std::abort();
    return 0;
}
