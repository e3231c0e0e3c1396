// Storage through SDL, as a phone uses it: the player's data folder, and the game's tables read
// through SDL's file streams with the same refusals as the file system's reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/TestFolder.h"
#include "engine/core/Files.h"
#include "engine/platform/Storage.h"
#include "engine/prefs/PrefStore.h"

namespace {
using namespace engine;
namespace fs = std::filesystem;

TEST(Storage, TheDesktopKeepsThePlayersDataWhereXdgSays) {
    EXPECT_EQ(appDataFolder(), defaultDataFolder());
}

TEST(Storage, SdlStreamsReadTheTablesAndRefuseWhatTheFileSystemRefuses) {
    const testing_support::ScopedTestFolder own("ws-storage");
    const fs::path& folder = own.path();
    std::ofstream(folder / "levels.toml", std::ios::binary) << std::string(3000, 'x');
    installSdlFileReader();

    const FileRead ok = readWholeFile(folder / "levels.toml", 1 << 20);
    ASSERT_TRUE(ok) << ok.error;
    EXPECT_EQ(ok.bytes->size(), 3000u);
    EXPECT_TRUE(isReadableFile(folder / "levels.toml"));
    EXPECT_FALSE(isReadableFile(folder));
    EXPECT_FALSE(isReadableFile(folder / "missing.toml"));
    for (const auto& [file, cap] : {std::pair{folder / "missing.toml", std::uintmax_t(1 << 20)},
                                    std::pair{folder, std::uintmax_t(1 << 20)},
                                    std::pair{folder / "levels.toml", std::uintmax_t(100)}}) {
        const FileRead read = readWholeFile(file, cap);
        EXPECT_FALSE(read) << file;
        EXPECT_NE(read.error.find("cannot be read"), std::string::npos) << read.error;
    }
    setFileReader({});
}

} // namespace
