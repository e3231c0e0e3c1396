// Content hashing, the disk cache of baked meshes, and making Detour meshes from tile data.
//
// Cache file layout (little-endian, this machine's floats), written once and never patched:
//   header: magic "WSNAVMS\0", format version, tile count, content hash, payload size,
//           payload checksum, mesh parameters (origin, tile size, tile and polygon limits),
//           polygon count;
//   payload: per tile, its size (u32) then its Detour data.
// Anything that does not add up (short file, wrong hash, checksum, sizes) reads as Corrupt.
#include <bit>
#include <cstring>
#include <fstream>
#include <unistd.h>

#include <recastnavigation/DetourAlloc.h>

#include "engine/core/Log.h"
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
    Hasher checksum;
    checksum.bytes(payload.bytes.data(), payload.bytes.size());
    Writer header;
    putHeader(header, contentHash, mesh, payload.bytes.size(), checksum.result());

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

CacheRead readCacheFile(const std::filesystem::path& file, uint64_t contentHash, BakedMesh& out, std::string& whyNot) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return CacheRead::Missing;
    const std::streamoff end = in.tellg();
    if (end < 0) {
        whyNot = "cannot tell its size";
        return CacheRead::Corrupt;
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(end));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) {
        whyNot = "cannot read it";
        return CacheRead::Corrupt;
    }

    Reader r(bytes.data(), bytes.size());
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
        whyNot = fmt::format("truncated header ({} bytes)", bytes.size());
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
    Hasher sum;
    sum.bytes(r.here(), r.left());
    if (sum.result() != checksum) {
        whyNot = "checksum mismatch";
        return CacheRead::Corrupt;
    }
    if (maxTiles <= 0 || maxPolys <= 0 || !(mesh.params.tileWidth > 0) || !(mesh.params.tileHeight > 0) ||
        tileCount > static_cast<uint32_t>(maxTiles)) {
        whyNot = "bad mesh parameters";
        return CacheRead::Corrupt;
    }
    mesh.params.maxTiles = maxTiles;
    mesh.params.maxPolys = maxPolys;
    mesh.polygonCount = polygons;
    int counted = 0;
    for (uint32_t i = 0; i < tileCount; ++i) {
        uint32_t size = 0;
        if (!r.get(size) || size > r.left()) {
            whyNot = fmt::format("tile {} runs past the end", i);
            return CacheRead::Corrupt;
        }
        if (expectedTileSize(r.here(), size) != size) {
            whyNot = fmt::format("tile {} is malformed", i);
            return CacheRead::Corrupt;
        }
        dtMeshHeader h;
        std::memcpy(&h, r.here(), sizeof(h));
        counted += h.polyCount;
        mesh.tiles.emplace_back(r.here(), r.here() + size);
        r.skip(size);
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
    data->mesh.reset(dtAllocNavMesh());
    if (!data->mesh || dtStatusFailed(data->mesh->init(&baked.params))) {
        whyNot = "Detour could not make the mesh";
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
