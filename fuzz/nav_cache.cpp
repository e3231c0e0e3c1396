// The navigation cache file from any bytes: refused or turned into a Detour mesh that queries
// and frees cleanly, never a crash. The scene is a small ground baked once at start.
//
// The first byte chooses: odd, the rest is signed with a matching checksum first (as a crafted
// file would be), so mutations reach the header, grid and tile checks; even, it is read as is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <recastnavigation/DetourNavMeshQuery.h>

#include "engine/core/Log.h"
#include "engine/nav/NavInternal.h"
#include "fuzz/FuzzSeeds.h"

namespace {

engine::NavBuildInput g_scene;
uint64_t g_hash = 0;

engine::NavBuildInput smallGround() {
    engine::NavBuildInput input;
    constexpr int kCells = 24;
    constexpr float kSpacing = 2;
    for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x)
            input.walkable.vertices.push_back({x * kSpacing, 0.1f * static_cast<float>((x * 7 + z * 3) % 5), z * kSpacing});
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            const uint32_t a = static_cast<uint32_t>(z * (kCells + 1) + x), b = a + 1, c = a + kCells + 1, d = c + 1;
            for (uint32_t i : {a, c, b, b, c, d}) input.walkable.indices.push_back(i);
        }
    input.settings.tileSize = 32; // several tiles, so links between tiles are made too
    return input;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
    g_scene = smallGround();
    g_hash = engine::NavMeshWorld::contentHash(g_scene);
    fuzz::writeSeedsIfAsked(argc, argv, [](const std::filesystem::path& folder) {
        engine::nav::BakeResult baked = engine::nav::bake(g_scene, 1);
        std::string why;
        const std::filesystem::path file = folder / "cache.bin";
        if (baked.status != engine::nav::BakeStatus::Ok || !engine::nav::writeCacheFile(file, g_hash, baked.mesh, why))
            std::abort();
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fuzz::writeSeed(folder / "signed.bin", "\x01" + bytes);
        fuzz::writeSeed(folder / "as-is.bin", "\x00" + bytes);
        std::filesystem::remove(file);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<unsigned char> file(data + 1, data + size);
    if (data[0] & 1) engine::nav::signCacheFile(file.data(), file.size());
    engine::nav::BakedMesh mesh;
    std::string why;
    if (engine::nav::readCacheBytes(file.data(), file.size(), g_hash, g_scene, mesh, why) != engine::nav::CacheRead::Loaded)
        return 0;
    auto made = engine::nav::makeMesh(g_hash, std::move(mesh), why);
    if (!made) return 0;
    // What the game does with a mesh: find a polygon and a path across it.
    dtNavMeshQuery query;
    if (dtStatusFailed(query.init(made->mesh.get(), 256))) return 0;
    const float start[3] = {4, 0, 4}, end[3] = {44, 0, 44}, extents[3] = {4, 8, 4};
    dtPolyRef from = 0, to = 0;
    float nearest[3];
    query.findNearestPoly(start, extents, &engine::nav::walkFilter(), &from, nearest);
    query.findNearestPoly(end, extents, &engine::nav::walkFilter(), &to, nearest);
    if (from && to) {
        dtPolyRef path[64];
        int count = 0;
        query.findPath(from, to, start, end, &engine::nav::walkFilter(), path, &count, 64);
    }
    return 0;
}
