#pragma once
// Where the game keeps and finds its files, through SDL, so that the same code serves a phone:
//   - the folder for the player's data (preference store, caches): on Android SDL's per-app
//     folder (SDL_GetPrefPath); on Linux $XDG_DATA_HOME/wildscope (engine::defaultDataFolder);
//   - a file reader for the game's data tables through SDL's file streams (SDL_RWops), which on
//     Android also open the app's packaged assets by their relative path.
#include <filesystem>

namespace engine {

// Empty when no folder can be had (no HOME, or SDL refused).
std::filesystem::path appDataFolder();
// Makes SDL's file streams the process's data file reader (engine/core/Files.h).
void installSdlFileReader();

} // namespace engine
