#pragma once
// Shared by the fuzz targets: `--write-seeds=DIR` on the command line (libFuzzer ignores flags that
// start with "--") writes the target's seed corpus, made from the game's real files, and exits.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

namespace fuzz {

inline void writeSeedsIfAsked(int* argc, char*** argv, const std::function<void(const std::filesystem::path&)>& write) {
    constexpr std::string_view kFlag = "--write-seeds=";
    for (int i = 1; i < *argc; ++i) {
        const std::string_view arg = (*argv)[i];
        if (!arg.starts_with(kFlag)) continue;
        const std::filesystem::path folder(arg.substr(kFlag.size()));
        std::filesystem::create_directories(folder);
        write(folder);
        std::exit(0);
    }
}

inline void copySeed(const std::filesystem::path& from, const std::filesystem::path& folder) {
    std::filesystem::copy_file(from, folder / from.filename(), std::filesystem::copy_options::overwrite_existing);
}

inline void writeSeed(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace fuzz
