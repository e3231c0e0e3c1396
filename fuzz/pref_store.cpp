// The preference store opened from any bytes in its file: it opens (a fresh store when the bytes
// are no store of ours), takes a write, and reopens; never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "fuzz/FuzzSeeds.h"

namespace {
std::filesystem::path g_folder;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    engine::setLogSink([](engine::LogLevel, std::string_view) {}); // every bad file logs a line
    fuzz::writeSeedsIfAsked(argc, argv, [](const std::filesystem::path& folder) {
        // A real store as the game leaves it: the progress keys, checkpointed on close.
        const std::filesystem::path scratch = folder / "scratch";
        {
            auto store = engine::openSqlitePrefStore(scratch);
            store->setInt("Coins", 1250);
            store->setInt("LevelUnlock", 17);
            store->setInt("Weapons3", 1);
            store->setString("PlayerName", "Ranger");
            store->setInt("Sounds", 0);
        }
        fuzz::copySeed(scratch / engine::kPrefStoreFileName, folder);
        std::filesystem::remove_all(scratch);
    });
    g_folder = std::filesystem::temp_directory_path() / ("wildscope-fuzz-prefs-" + std::to_string(::getpid()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
    std::filesystem::create_directories(g_folder);
    fuzz::writeSeed(g_folder / engine::kPrefStoreFileName, std::string_view(reinterpret_cast<const char*>(data), size));
    {
        auto store = engine::openSqlitePrefStore(g_folder);
        (void)store->getInt("Coins");
        (void)store->getString("PlayerName");
        if (store->canSave() && !store->setInt("Coins", 7)) return 0;
    }
    // Whatever the bytes were, the folder now holds a store that opens and saves.
    auto again = engine::openSqlitePrefStore(g_folder);
    if (!again->canSave()) __builtin_trap();
    return 0;
}
