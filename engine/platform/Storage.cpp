#include "engine/platform/Storage.h"

#include <SDL.h>

#include <fmt/format.h>

#include "engine/core/Files.h"
#include "engine/prefs/PrefStore.h"

namespace engine {

std::filesystem::path appDataFolder() {
#if defined(__ANDROID__)
    char* path = SDL_GetPrefPath("wildscope", "wildscope");
    if (!path) return {};
    std::filesystem::path folder(path);
    SDL_free(path);
    return folder;
#else
    // The desktop keeps to the XDG rules (which SDL_GetPrefPath follows only in part).
    return defaultDataFolder();
#endif
}

namespace {

FileRead readWithSdl(const std::filesystem::path& file, std::uintmax_t maxBytes) {
    const std::string name = file.string();
    // A folder opens as a stream on some systems; on the file system, say what it is.
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return {std::nullopt, fmt::format("{}: cannot be read (it is not a file)", name)};
    SDL_RWops* stream = SDL_RWFromFile(name.c_str(), "rb");
    if (!stream) return {std::nullopt, fmt::format("{}: cannot be read ({})", name, SDL_GetError())};
    const Sint64 size = SDL_RWsize(stream);
    if (size >= 0 && std::uintmax_t(size) > maxBytes) {
        SDL_RWclose(stream);
        return {std::nullopt, fmt::format("{}: cannot be read ({} bytes is more than it may hold, {})", name, size, maxBytes)};
    }
    std::string bytes;
    char chunk[16384];
    bool failed = false;
    while (true) {
        const size_t got = SDL_RWread(stream, chunk, 1, sizeof chunk);
        if (got == 0) break;
        // A stream without a known size is capped while it is read.
        if (bytes.size() + got > maxBytes) {
            failed = true;
            break;
        }
        bytes.append(chunk, got);
    }
    SDL_RWclose(stream);
    if (failed) return {std::nullopt, fmt::format("{}: cannot be read (more than it may hold, {} bytes)", name, maxBytes)};
    if (size > 0 && bytes.size() != std::uintmax_t(size)) return {std::nullopt, fmt::format("{}: cannot be read (short read)", name)};
    return {std::move(bytes), {}};
}

bool existsWithSdl(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return false;
    SDL_RWops* stream = SDL_RWFromFile(file.string().c_str(), "rb");
    if (!stream) return false;
    SDL_RWclose(stream);
    return true;
}

} // namespace

void installSdlFileReader() { setFileReader({.read = readWithSdl, .exists = existsWithSdl}); }

} // namespace engine
