// The navigation cache file read from disk: every header bit checked, headers and tiles that a
// recomputed checksum would let through, a failed Detour init, and things at the cache path that
// are not cache files. Nothing bad may reach Detour.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include <recastnavigation/DetourAlloc.h>

#include "NavTestSupport.h"
#include "engine/nav/NavInternal.h"

namespace {

using namespace nav_test;
namespace fs = std::filesystem;

// Takes one good cache file, changes copies of it, and checks that the reader refuses them with a
// reason instead of passing them on to Detour. SetUp bakes a scene and keeps the bytes, the
// gathered input and the content hash that reading needs. The tampering tests write into a copy at
// known offsets, sign it again so that the checksum matches, and pass it to refusal, which runs
// both the reader and the making of the mesh. Other tests leave the checksum alone, make
// allocations fail, or put something else at the cache path.
constexpr size_t kHeaderSize = 72;
constexpr size_t kMaxTilesOffset = 60;
constexpr size_t kMaxPolysOffset = 64;

std::vector<unsigned char> readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& file, const std::vector<unsigned char>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// As an attacker would: the checksum made to match whatever was changed.
void resign(std::vector<unsigned char>& bytes) { nav::signCacheFile(bytes.data(), bytes.size()); }

// The type given decides how many bytes are overwritten, so callers name it, as in poke<int32_t>.
// Copying with memcpy also works at offsets that are not aligned for T. The offset plus the size
// of T must lie within the bytes, because nothing here checks it.
template <class T> void poke(std::vector<unsigned char>& bytes, size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}
// Copies the bytes out instead of casting the pointer, for the same reason of alignment. T must be
// a type that can be copied as plain bytes.
template <class T> T peek(const std::vector<unsigned char>& bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Rounds up to a multiple of four, as Detour does between the parts of a tile: 5 becomes 8, and 8
// stays 8.
size_t align4(size_t n) { return (n + 3) & ~size_t{3}; }
// Offsets of the first tile's parts in the file.
constexpr size_t kFirstTile = kHeaderSize + 4;
// Polygons follow the tile header and its vertices, which take 12 bytes each. With a tile header
// of 100 bytes and 10 vertices they would start at 76 + 100 + 120 = 296.
size_t firstPolygon(const std::vector<unsigned char>& bytes) {
    const auto h = peek<dtMeshHeader>(bytes, kFirstTile);
    return kFirstTile + align4(sizeof(dtMeshHeader)) + align4(sizeof(float) * 3 * static_cast<size_t>(h.vertCount));
}
// Between the polygons and the detail meshes lies room for maxLinkCount links, which has to be
// skipped even if the links are not filled in yet.
size_t firstDetail(const std::vector<unsigned char>& bytes) {
    const auto h = peek<dtMeshHeader>(bytes, kFirstTile);
    return firstPolygon(bytes) + align4(sizeof(dtPoly) * static_cast<size_t>(h.polyCount)) +
           align4(sizeof(dtLink) * static_cast<size_t>(h.maxLinkCount));
}

class NavCacheFileTest : public NavFixture {
protected:
    void SetUp() override {
        addGround(40, 1.0f, [](float x, float z) { return 0.05f * x + 0.02f * z; });
        // The reader compares the file with this geometry as well as with the hash, so it has to
        // come from the same scene that is baked below.
        input = NavMeshWorld::gatherGeometry(scene());
        const NavBuildReport first = build();
        ASSERT_EQ(first.outcome, NavBuildOutcome::Baked);
        file = first.cacheFile;
        hash = first.contentHash;
        good = readAll(file);
        // The offset helpers read a whole tile header at kFirstTile, so the file must be long
        // enough for one.
        ASSERT_GT(good.size(), kFirstTile + sizeof(dtMeshHeader));
        nav::BakedMesh mesh;
        std::string why;
        // The unchanged file has to load. Otherwise the tests would find every tampered copy
        // refused without proving anything.
        ASSERT_EQ(nav::readCacheBytes(good.data(), good.size(), hash, input, mesh, why), nav::CacheRead::Loaded) << why;
    }
    // Reads `bytes` as the cache of this scene; the reason when it is refused.
    std::string refusal(const std::vector<unsigned char>& bytes) {
        nav::BakedMesh mesh;
        std::string why;
        const nav::CacheRead read = nav::readCacheBytes(bytes.data(), bytes.size(), hash, input, mesh, why);
        if (read == nav::CacheRead::Loaded) {
            // Whatever loads must also make a mesh Detour can use and free.
            std::string makeWhy;
            auto made = nav::makeMesh(hash, std::move(mesh), makeWhy);
            // An empty string means the file was accepted. The mesh made here is released on
            // return, so its destructor runs as part of the test.
            return made ? "" : "refused by makeMesh: " + makeWhy;
        }
        // A refusal without a reason becomes "?", so it cannot be taken for a file that loaded.
        return why.empty() ? "?" : why;
    }
    // A change to a good cache file, signed again afterwards as the game signs its caches.
    struct Tamper {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> change;
    };
    // Every change starts from a fresh copy of the good file, so they do not add up. Signing comes
    // after the change; without it the checksum would refuse the copy, and the check the case is
    // about would not be reached.
    void expectEachRefused(const std::vector<Tamper>& tampers) {
        for (const Tamper& t : tampers) {
            SCOPED_TRACE(t.name);
            std::vector<unsigned char> bytes = good;
            t.change(bytes);
            resign(bytes);
            EXPECT_NE(refusal(bytes), "");
        }
    }

    NavBuildInput input;
    fs::path file;
    uint64_t hash = 0;
    std::vector<unsigned char> good;
};

TEST_F(NavCacheFileTest, EverySingleBitFlipOfTheHeaderIsRefused) {
    int refused = 0;
    // Covers 72 * 8 = 576 flips. Bit 100, for example, is bit 4 of byte 12. The bytes are not
    // signed again, so the checksum may be what catches a flip.
    for (size_t bit = 0; bit < kHeaderSize * 8; ++bit) {
        std::vector<unsigned char> bytes = good;
        bytes[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
        if (!refusal(bytes).empty()) ++refused;
        else ADD_FAILURE() << "a flip of header bit " << bit << " loads";
    }
    EXPECT_EQ(refused, static_cast<int>(kHeaderSize * 8));
}

TEST_F(NavCacheFileTest, HeadersThatDoNotFitTheSceneAreRefusedEvenWithAMatchingChecksum) {
    // Both tile sizes are doubled together so that the tile stays as square as it was, and the
    // counts are off by just one, the smallest error there can be.
    const std::vector<Tamper> tampers = {
        {"a billion tiles", [](auto& b) { poke<int32_t>(b, kMaxTilesOffset, 1 << 30); }},
        {"more tiles than the ground holds", [](auto& b) { poke<int32_t>(b, kMaxTilesOffset, 1 << 12); }},
        {"tile limit not a power of two", [](auto& b) { poke<int32_t>(b, kMaxTilesOffset, 3); }},
        {"negative tile limit", [](auto& b) { poke<int32_t>(b, kMaxTilesOffset, -4); }},
        {"polygon limit too big", [](auto& b) { poke<int32_t>(b, kMaxPolysOffset, 1 << 24); }},
        {"origin moved 1 km", [](auto& b) { poke<float>(b, 40, peek<float>(b, 40) + 1000); }},
        {"origin not a number", [](auto& b) { poke<float>(b, 44, std::nanf("")); }},
        {"tile size doubled", [](auto& b) { poke<float>(b, 52, peek<float>(b, 52) * 2); poke<float>(b, 56, peek<float>(b, 56) * 2); }},
        {"polygon count off", [](auto& b) { poke<int32_t>(b, 68, peek<int32_t>(b, 68) + 1); }},
        {"tile count off", [](auto& b) { poke<uint32_t>(b, 12, peek<uint32_t>(b, 12) + 1); }},
    };
    // Signing the good bytes again must leave a file that loads. If it did not, the refusals below
    // could be due to the signing and not to the changes.
    std::vector<unsigned char> resigned = good;
    resign(resigned);
    ASSERT_EQ(refusal(resigned), "") << "the fixture signs as the game does";
    expectEachRefused(tampers);
}

TEST_F(NavCacheFileTest, TilesWithIndicesOutOfRangeAreRefusedBeforeDetourSeesThem) {
    // The offsets are worked out once from the good file. They hold for every copy, because the
    // changes overwrite values without moving anything.
    const size_t polygon = firstPolygon(good);
    const size_t detail = firstDetail(good);
    const auto header = peek<dtMeshHeader>(good, kFirstTile);
    // Several values sit right at a limit. Vertex indices run from 0 to vertCount - 1, so
    // vertCount is the first bad one. Neighbours are stored as index + 1, so polyCount itself
    // would still be allowed and the case goes beyond it. Nine corners are more than the six a
    // Detour polygon has room for.
    const std::vector<Tamper> tampers = {
        {"polygon vertex out of range",
         [&](auto& b) { poke<unsigned short>(b, polygon + offsetof(dtPoly, verts), 0xfff0); }},
        {"polygon vertex just past the end",
         [&](auto& b) { poke<unsigned short>(b, polygon + offsetof(dtPoly, verts) + 2, static_cast<unsigned short>(header.vertCount)); }},
        {"neighbour out of range",
         [&](auto& b) { poke<unsigned short>(b, polygon + offsetof(dtPoly, neis), static_cast<unsigned short>(header.polyCount + 5)); }},
        {"outer side out of range",
         [&](auto& b) { poke<unsigned short>(b, polygon + offsetof(dtPoly, neis), static_cast<unsigned short>(DT_EXT_LINK | 0x40)); }},
        {"too many corners", [&](auto& b) { poke<unsigned char>(b, polygon + offsetof(dtPoly, vertCount), 9); }},
        {"detail vertices beyond the tile",
         [&](auto& b) { poke<unsigned int>(b, detail + offsetof(dtPolyDetail, vertBase), 1u << 30); }},
        {"detail triangles beyond the tile",
         [&](auto& b) { poke<unsigned int>(b, detail + offsetof(dtPolyDetail, triBase), static_cast<unsigned>(header.detailTriCount)); }},
        {"polygon without detail triangles",
         [&](auto& b) { poke<unsigned char>(b, detail + offsetof(dtPolyDetail, triCount), 0); }},
        {"tile outside the grid", [&](auto& b) { poke<int>(b, kFirstTile + offsetof(dtMeshHeader, x), 500); }},
        {"no room for links", [&](auto& b) { poke<int>(b, kFirstTile + offsetof(dtMeshHeader, maxLinkCount), 0); }},
        {"vertex not a number", [&](auto& b) { poke<float>(b, kFirstTile + align4(sizeof(dtMeshHeader)), std::nanf("")); }},
    };
    expectEachRefused(tampers);
}

// Detour runs out of memory for its tile array: its destructor must still have something to free.
std::atomic<int> g_allocations{0};
// Which allocation fails, counted from 1. With 2, the first succeeds, the second returns null and
// later ones succeed again.
int g_failing = 0;
void* failingAlloc(size_t size, dtAllocHint) {
    if (++g_allocations == g_failing) return nullptr;
    return std::malloc(size);
}
// Memory handed out by failingAlloc comes from malloc, so it has to go back through free.
void plainFree(void* p) { std::free(p); }

TEST_F(NavCacheFileTest, AnInitThatRunsOutOfMemoryLeavesAMeshThatCanBeFreed) {
    for (const int failing : {1, 2, 3}) {
        SCOPED_TRACE(failing);
        nav::BakedMesh mesh;
        std::string why;
        ASSERT_EQ(nav::readCacheBytes(good.data(), good.size(), hash, input, mesh, why), nav::CacheRead::Loaded);
        // The file has been read by now and the counting allocator is not in place yet, so the
        // count starts with the first allocation of makeMesh.
        g_allocations = 0;
        g_failing = failing; // 1: the mesh object itself; 2: its tile array; 3: its tile lookup
        dtAllocSetCustom(failingAlloc, plainFree);
        auto made = nav::makeMesh(hash, std::move(mesh), why);
        made.reset();
        dtAllocSetCustom(nullptr, nullptr);
        EXPECT_EQ(made, nullptr);
        EXPECT_NE(why.find("could not make"), std::string::npos) << why;
    }
}

TEST_F(NavCacheFileTest, AFolderOrAHugeFileAtTheCachePathIsRefusedWithoutReadingIt) {
    // Each case replaces the cache file with something else and names a part of the reason
    // expected for it.
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* reason;
    };
    const Case cases[] = {
        {"folder", [&] { fs::remove(file); fs::create_directory(file); }, "not a regular file"},
        {"huge sparse file", [&] { fs::remove_all(file); writeAll(file, {}); fs::resize_file(file, uintmax_t{1} << 42); },
         "more than a cache file holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        nav::BakedMesh mesh;
        std::string why;
        // Called directly first, to see the reason itself. The build further down then meets the
        // same obstacle through the engine.
        EXPECT_EQ(nav::readCacheFile(file, hash, input, mesh, why), nav::CacheRead::Corrupt);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        // The scene still gets its mesh.
        engine = std::make_unique<Engine>(EngineDesc{.dataFolder = folder});
        // The same ground as in SetUp gives the same hash and so the same cache path. The new
        // engine has no mesh in memory and has to look there.
        addGround(40, 1.0f, [](float x, float z) { return 0.05f * x + 0.02f * z; });
        log.lines.clear();
        EXPECT_EQ(build().outcome, NavBuildOutcome::Baked);
        EXPECT_TRUE(log.contains(c.reason));
        // Clears whatever is at the path now, be it a file or a folder, before the next case sets
        // up its own.
        fs::remove_all(file);
    }
}

} // namespace
