// Content hashing, the disk cache of baked meshes, and making Detour meshes from tile data.
//
// Cache file layout (little-endian, this machine's floats), written once and never patched:
//   header: magic "WSNAVMS\0", format version, tile count, content hash, payload size,
//           payload checksum, mesh parameters (origin, tile size, tile and polygon limits),
//           polygon count;
//   payload: per tile, its size (u32) then its Detour data.
// The checksum covers the header (with the checksum field read as zero) and the payload. Anything
// that does not add up (not a regular file, too big, short, wrong hash, checksum, sizes, a header
// that does not fit the scene, a tile index out of range) reads as Corrupt before Detour sees it.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>
#include <cstring>
#include <fstream>
#include <unistd.h>

#include <recastnavigation/DetourAlloc.h>

#include "engine/core/Log.h"
#include "engine/nav/NavCacheCheck.h"
#include "engine/nav/NavInternal.h"

namespace engine::nav {

// ---- hashing -----------------------------------------------------------------------------------

namespace {
constexpr uint64_t kMul1 = 0x87c37b91114253d5ull;
constexpr uint64_t kMul2 = 0x4cf5ad432745937full;

uint64_t finalMix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}
} // namespace

void Hasher::bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    m_length += size;
    auto mix = [this](uint64_t k) {
        k *= kMul1;
        k = std::rotl(k, 31);
        k *= kMul2;
        m_state ^= k;
        m_state = std::rotl(m_state, 27) * 5 + 0x52dce729;
    };
    while (size >= 8) {
        uint64_t k;
        std::memcpy(&k, p, 8);
        mix(k);
        p += 8;
        size -= 8;
    }
    if (size > 0) {
        uint64_t k = 0;
        std::memcpy(&k, p, size);
        mix(k ^ (static_cast<uint64_t>(size) << 56));
    }
}

uint64_t Hasher::result() const { return finalMix(m_state ^ m_length); }

// ---- file layout -------------------------------------------------------------------------------

namespace {
constexpr char kMagic[8] = {'W', 'S', 'N', 'A', 'V', 'M', 'S', '\0'};

class Writer {
public:
    template <class T> void put(const T& v) {
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    std::vector<unsigned char> bytes;
};

class Reader {
public:
    Reader(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}
    template <class T> bool get(T& v) {
        if (m_size - m_at < sizeof(T)) return false;
        std::memcpy(&v, m_data + m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }
    const unsigned char* here() const { return m_data + m_at; }
    size_t left() const { return m_size - m_at; }
    void skip(size_t n) { m_at += n; }

private:
    const unsigned char* m_data;
    size_t m_size;
    size_t m_at = 0;
};

void putHeader(Writer& w, uint64_t contentHash, const BakedMesh& mesh, uint64_t payloadSize, uint64_t checksum) {
    for (char c : kMagic) w.put(c);
    w.put(kFormatVersion);
    w.put(static_cast<uint32_t>(mesh.tiles.size()));
    w.put(contentHash);
    w.put(payloadSize);
    w.put(checksum);
    for (float f : mesh.params.orig) w.put(f);
    w.put(mesh.params.tileWidth);
    w.put(mesh.params.tileHeight);
    w.put(static_cast<int32_t>(mesh.params.maxTiles));
    w.put(static_cast<int32_t>(mesh.params.maxPolys));
    w.put(static_cast<int32_t>(mesh.polygonCount));
}

size_t align4(size_t n) { return (n + 3) & ~size_t{3}; }

// Where the checksum sits: after the magic, version, tile count, content hash and payload size.
constexpr size_t kChecksumOffset = sizeof(kMagic) + 4 + 4 + 8 + 8;
// The whole header: up to the checksum, the checksum, origin, tile size, and three limits.
constexpr size_t kHeaderSize = kChecksumOffset + 8 + 3 * 4 + 2 * 4 + 3 * 4;
// No scene of ours comes near this; a bigger file is not read at all.
constexpr uintmax_t kMaxCacheFileBytes = uintmax_t{256} << 20;
// Tile grids the bake makes: a polygon reference keeps at least 10 bits for its salt.
constexpr int kMaxTileBits = 14;
constexpr int kMaxIdBits = 22;

// The checksum of a header whose checksum field is zero, followed by the payload.
uint64_t fileChecksum(const unsigned char* header, size_t headerSize, const unsigned char* payload, size_t payloadSize) {
    std::vector<unsigned char> copy(header, header + headerSize);
    std::memset(copy.data() + kChecksumOffset, 0, sizeof(uint64_t));
    Hasher sum;
    sum.bytes(copy.data(), copy.size());
    sum.bytes(payload, payloadSize);
    return sum.result();
}

bool isPowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

// What the scene allows its mesh: the grid over the ground's bounds at the scene's tile size.
// False, with the reason, when the file's parameters are not that.
bool checkAgainstScene(const dtNavMeshParams& params, uint32_t tileCount, const NavBuildInput& scene, CacheGrid& grid,
                       std::string& whyNot) {
    const NavBakeSettings s = checkedSettings(scene.settings, "the navigation cache");
    if (scene.walkable.vertices.empty()) {
        whyNot = "the scene has no ground for it";
        return false;
    }
    float lo[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                   std::numeric_limits<float>::max()};
    float hi[3] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                   std::numeric_limits<float>::lowest()};
    for (const Vec3& v : scene.walkable.vertices) {
        const float c[3] = {v.x, v.y, v.z};
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], c[i]);
            hi[i] = std::max(hi[i], c[i]);
        }
    }
    const float tileWorld = static_cast<float>(s.tileSize) * s.cellSize;
    if (params.tileWidth != tileWorld || params.tileHeight != tileWorld) {
        whyNot = fmt::format("tiles of {} x {} m where the scene bakes {} m", params.tileWidth, params.tileHeight,
                             tileWorld);
        return false;
    }
    // The origin is the ground's lowest corner (a little below it in height).
    const float slack = tileWorld;
    for (int i = 0; i < 3; ++i) {
        const float below = i == 1 ? s.cellHeight + slack : slack;
        if (!std::isfinite(params.orig[i]) || params.orig[i] < lo[i] - below || params.orig[i] > lo[i] + slack) {
            whyNot = fmt::format("origin ({}, {}, {}) is not the scene's corner ({}, {}, {})", params.orig[0],
                                 params.orig[1], params.orig[2], lo[0], lo[1], lo[2]);
            return false;
        }
    }
    const double across = std::ceil((static_cast<double>(hi[0]) - params.orig[0]) / tileWorld);
    const double down = std::ceil((static_cast<double>(hi[2]) - params.orig[2]) / tileWorld);
    if (!(across <= 1 << kMaxTileBits) || !(down <= 1 << kMaxTileBits) || across * down > 1 << kMaxTileBits) {
        whyNot = "the scene's ground spans more tiles than a mesh can hold";
        return false;
    }
    grid.tilesX = std::max(1, static_cast<int>(across));
    grid.tilesZ = std::max(1, static_cast<int>(down));
    const int tileBits = std::bit_width(std::bit_ceil(static_cast<unsigned>(grid.tilesX * grid.tilesZ))) - 1;
    if (!isPowerOfTwo(params.maxTiles) || params.maxTiles > 1 << tileBits || tileCount > static_cast<uint32_t>(params.maxTiles) ||
        !isPowerOfTwo(params.maxPolys) ||
        std::bit_width(static_cast<unsigned>(params.maxTiles)) + std::bit_width(static_cast<unsigned>(params.maxPolys)) - 2 >
            kMaxIdBits) {
        whyNot = fmt::format("limits of {} tiles and {} polygons per tile do not fit the scene's {} x {} tiles",
                             params.maxTiles, params.maxPolys, grid.tilesX, grid.tilesZ);
        return false;
    }
    grid.params = params;
    return true;
}
} // namespace

std::filesystem::path cacheFileName(uint64_t contentHash) { return fmt::format("{:016x}.bin", contentHash); }

size_t expectedTileSize(const unsigned char* data, size_t size) {
    dtMeshHeader h;
    if (size < sizeof(h)) return 0;
    std::memcpy(&h, data, sizeof(h));
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return 0;
    constexpr int kLimit = 1 << 24;
    for (int count : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount, h.detailTriCount,
                      h.bvNodeCount, h.offMeshConCount})
        if (count < 0 || count > kLimit) return 0;
    const auto n = [](int count) { return static_cast<size_t>(count); };
    // The sections Detour lays out after the header, each padded to 4 bytes.
    return align4(sizeof(dtMeshHeader)) + align4(sizeof(float) * 3 * n(h.vertCount)) +
           align4(sizeof(dtPoly) * n(h.polyCount)) + align4(sizeof(dtLink) * n(h.maxLinkCount)) +
           align4(sizeof(dtPolyDetail) * n(h.detailMeshCount)) + align4(sizeof(float) * 3 * n(h.detailVertCount)) +
           align4(4 * n(h.detailTriCount)) + align4(sizeof(dtBVNode) * n(h.bvNodeCount)) +
           align4(sizeof(dtOffMeshConnection) * n(h.offMeshConCount));
}

bool writeCacheFile(const std::filesystem::path& file, uint64_t contentHash, const BakedMesh& mesh,
                    std::string& whyNot) {
    Writer payload;
    for (const TileData& t : mesh.tiles) {
        payload.put(static_cast<uint32_t>(t.size()));
        payload.bytes.insert(payload.bytes.end(), t.begin(), t.end());
    }
    Writer header;
    putHeader(header, contentHash, mesh, payload.bytes.size(), 0);
    const uint64_t checksum = fileChecksum(header.bytes.data(), header.bytes.size(), payload.bytes.data(),
                                           payload.bytes.size());
    std::memcpy(header.bytes.data() + kChecksumOffset, &checksum, sizeof checksum);

    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        whyNot = fmt::format("cannot make folder {}: {}", file.parent_path().string(), ec.message());
        return false;
    }
    // Readers only ever see a whole file: it is written under a temporary name and renamed.
    static int counter = 0;
    const std::filesystem::path temp = file.string() + fmt::format(".tmp{}-{}", static_cast<long>(::getpid()), ++counter);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(header.bytes.data()), static_cast<std::streamsize>(header.bytes.size()));
        out.write(reinterpret_cast<const char*>(payload.bytes.data()), static_cast<std::streamsize>(payload.bytes.size()));
        out.close();
        if (!out) {
            whyNot = fmt::format("cannot write {}", temp.string());
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        whyNot = fmt::format("cannot rename {} to {}: {}", temp.string(), file.string(), ec.message());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

CacheRead readCacheFile(const std::filesystem::path& file, uint64_t contentHash, const NavBuildInput& scene,
                        BakedMesh& out, std::string& whyNot) {
    // The type and size first: a folder or a huge file at the path is never read into memory.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) return CacheRead::Missing;
    if (!std::filesystem::is_regular_file(status)) {
        whyNot = "it is not a regular file";
        return CacheRead::Corrupt;
    }
    const uintmax_t fileSize = std::filesystem::file_size(file, ec);
    if (ec) {
        whyNot = fmt::format("cannot tell its size: {}", ec.message());
        return CacheRead::Corrupt;
    }
    if (fileSize > kMaxCacheFileBytes) {
        whyNot = fmt::format("{} bytes is more than a cache file holds ({} at most)", fileSize, kMaxCacheFileBytes);
        return CacheRead::Corrupt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        whyNot = "cannot open it";
        return CacheRead::Corrupt;
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(fileSize));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(bytes.size()) || in.peek() != std::char_traits<char>::eof()) {
        whyNot = "it changed while being read";
        return CacheRead::Corrupt;
    }
    return readCacheBytes(bytes.data(), bytes.size(), contentHash, scene, out, whyNot);
}

uint64_t cacheFileChecksum(const unsigned char* file, size_t size) {
    if (size < kHeaderSize) return 0;
    return fileChecksum(file, kHeaderSize, file + kHeaderSize, size - kHeaderSize);
}

void signCacheFile(unsigned char* file, size_t size) {
    if (size < kHeaderSize) return;
    const uint64_t checksum = cacheFileChecksum(file, size);
    std::memcpy(file + kChecksumOffset, &checksum, sizeof checksum);
}

CacheRead readCacheBytes(const unsigned char* data, size_t size, uint64_t contentHash, const NavBuildInput& scene,
                         BakedMesh& out, std::string& whyNot) {
    Reader r(data, size);
    char magic[8];
    uint32_t version = 0, tileCount = 0;
    uint64_t hash = 0, payloadSize = 0, checksum = 0;
    BakedMesh mesh;
    int32_t maxTiles = 0, maxPolys = 0, polygons = 0;
    bool ok = true;
    for (char& c : magic) ok = ok && r.get(c);
    ok = ok && r.get(version) && r.get(tileCount) && r.get(hash) && r.get(payloadSize) && r.get(checksum);
    for (float& f : mesh.params.orig) ok = ok && r.get(f);
    ok = ok && r.get(mesh.params.tileWidth) && r.get(mesh.params.tileHeight) && r.get(maxTiles) && r.get(maxPolys) &&
         r.get(polygons);
    if (!ok) {
        whyNot = fmt::format("truncated header ({} bytes)", size);
        return CacheRead::Corrupt;
    }
    if (std::memcmp(magic, kMagic, sizeof(kMagic)) != 0) {
        whyNot = "not a navigation cache file";
        return CacheRead::Corrupt;
    }
    if (version != kFormatVersion) {
        whyNot = fmt::format("format {} where {} is expected", version, kFormatVersion);
        return CacheRead::Corrupt;
    }
    if (hash != contentHash) {
        whyNot = fmt::format("it holds the mesh of {:016x}", hash);
        return CacheRead::Corrupt;
    }
    if (payloadSize != r.left()) {
        whyNot = fmt::format("{} bytes of tiles where {} are announced (truncated?)", r.left(), payloadSize);
        return CacheRead::Corrupt;
    }
    static_assert(kHeaderSize == sizeof(kMagic) + 4 + 4 + 8 + 8 + 8 + 12 + 8 + 12);
    if (fileChecksum(data, kHeaderSize, r.here(), r.left()) != checksum) {
        whyNot = "checksum mismatch";
        return CacheRead::Corrupt;
    }
    mesh.params.maxTiles = maxTiles;
    mesh.params.maxPolys = maxPolys;
    CacheGrid grid;
    if (!checkAgainstScene(mesh.params, tileCount, scene, grid, whyNot)) return CacheRead::Corrupt;
    if (polygons < 0) {
        whyNot = "bad polygon count";
        return CacheRead::Corrupt;
    }
    mesh.polygonCount = polygons;
    int counted = 0;
    for (uint32_t i = 0; i < tileCount; ++i) {
        uint32_t tileSize = 0;
        if (!r.get(tileSize) || tileSize > r.left()) {
            whyNot = fmt::format("tile {} runs past the end", i);
            return CacheRead::Corrupt;
        }
        if (expectedTileSize(r.here(), tileSize) != tileSize) {
            whyNot = fmt::format("tile {} is malformed", i);
            return CacheRead::Corrupt;
        }
        std::string fault;
        if (!checkTileData(r.here(), tileSize, grid, fault)) {
            whyNot = fmt::format("tile {}: {}", i, fault);
            return CacheRead::Corrupt;
        }
        dtMeshHeader h;
        std::memcpy(&h, r.here(), sizeof(h));
        if (h.polyCount > polygons - counted) {
            whyNot = "tile data does not add up";
            return CacheRead::Corrupt;
        }
        counted += h.polyCount;
        mesh.tiles.emplace_back(r.here(), r.here() + tileSize);
        r.skip(tileSize);
    }
    if (r.left() != 0 || counted != polygons) {
        whyNot = "tile data does not add up";
        return CacheRead::Corrupt;
    }
    out = std::move(mesh);
    return CacheRead::Loaded;
}

// ---- Detour meshes -----------------------------------------------------------------------------

std::shared_ptr<MeshData> makeMesh(uint64_t contentHash, BakedMesh&& baked, std::string& whyNot) {
    auto data = std::make_shared<MeshData>();
    data->contentHash = contentHash;
    data->polygonCount = baked.polygonCount;
    data->tiles = std::move(baked.tiles);
    const dtNavMeshParams& params = baked.params;
    // Detour's limits, checked here: a failed init can leave a mesh that its destructor cannot free.
    if (!isPowerOfTwo(params.maxTiles) || !isPowerOfTwo(params.maxPolys) || params.maxTiles > 1 << kMaxTileBits ||
        std::bit_width(static_cast<unsigned>(params.maxTiles)) + std::bit_width(static_cast<unsigned>(params.maxPolys)) - 2 >
            kMaxIdBits ||
        !(params.tileWidth > 0) || !(params.tileHeight > 0) || !std::isfinite(params.tileWidth) ||
        !std::isfinite(params.tileHeight) || !std::isfinite(params.orig[0]) || !std::isfinite(params.orig[1]) ||
        !std::isfinite(params.orig[2]) || data->tiles.size() > static_cast<size_t>(params.maxTiles)) {
        whyNot = fmt::format("mesh limits out of range ({} tiles, {} polygons per tile)", params.maxTiles, params.maxPolys);
        return nullptr;
    }
    data->mesh.reset(dtAllocNavMesh());
    if (!data->mesh) {
        whyNot = "Detour could not make the mesh (out of memory)";
        return nullptr;
    }
    const dtStatus init = data->mesh->init(&params);
    if (dtStatusFailed(init)) {
        if (data->mesh->getMaxTiles() > 0 && std::as_const(*data->mesh).getTile(0) == nullptr) {
            // init ran out of memory with its tile count already set but no tile array: the
            // destructor would walk that array. A one-tile init gives it one it can free.
            dtNavMeshParams one{};
            one.tileWidth = 1;
            one.tileHeight = 1;
            one.maxTiles = 1;
            one.maxPolys = 1;
            if (dtStatusFailed(data->mesh->init(&one))) (void)data->mesh.release(); // leaked: cannot be freed safely
        }
        whyNot = fmt::format("Detour could not make the mesh (status {:#x})", init);
        return nullptr;
    }
    for (TileData& t : data->tiles) {
        // The mesh points into the tile data (and writes its links there) but does not own it.
        const dtStatus status = data->mesh->addTile(t.data(), static_cast<int>(t.size()), 0, 0, nullptr);
        if (dtStatusFailed(status)) {
            whyNot = fmt::format("Detour refused a tile (status {:#x})", status);
            return nullptr;
        }
    }
    return data;
}

} // namespace engine::nav
