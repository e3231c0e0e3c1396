#pragma once
// Private to engine/nav: the checks a navigation cache file passes before Detour sees any of it.
// Detour trusts its tile data completely (every index it holds is used unchecked), so a tile read
// from disk is checked here first, index by index.
#include <cstddef>
#include <string>

#include <recastnavigation/DetourNavMesh.h>

namespace engine::nav {

// The tile grid a scene's mesh may have, from the scene's own bounds and bake settings.
struct CacheGrid {
    dtNavMeshParams params{}; // as read from the file, already checked against the scene
    int tilesX = 1;           // tiles across (x) and down (z) that the scene's bounds allow
    int tilesZ = 1;
};

// True when the tile data (whose size already matches its header, see expectedTileSize) holds
// only indices within its own arrays, finite numbers, and a place inside the grid. Otherwise false
// with the first fault found.
bool checkTileData(const unsigned char* data, size_t size, const CacheGrid& grid, std::string& whyNot);

} // namespace engine::nav
