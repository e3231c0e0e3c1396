// The Recast seam: bakes walkable triangles and obstacles into Detour tiles.
//
//   1. settings checks
//   2. tile layout and triangle buckets
//   3. one tile: rasterise, filter, regions, contours, polygons, detail, Detour data
//   4. the bake: tiles on worker threads
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include "engine/core/Log.h"
#include "engine/nav/NavInternal.h"

namespace engine::nav {

// Turns ground and obstacle triangles into Detour navigation tiles. bake marks the triangles flat
// enough to walk on, derives one Layout from the ground's bounds, and sorts triangle numbers into
// Buckets, one list per tile. Worker threads then run bakeTile on one tile at a time, reading that
// shared data and writing their own TileOut; the calling thread joins them and merges the results.
// One failed tile fails the whole bake. bake divides by the cell and tile sizes without testing
// them, so it relies on settings in the ranges checkedSettings enforces.
static_assert(sizeof(Vec3) == 3 * sizeof(float), "vertices are handed to Recast as packed floats");

// ---- 1. settings checks ------------------------------------------------------------------------

namespace {
// Leaves a value in range untouched and logs nothing for it. With the range 0.05 to 4, a cellSize
// of 10 becomes 4, while NaN becomes the fallback, which is not range-checked itself.
template <class T> void clampField(T& value, T lo, T hi, T fallback, const char* name, const std::string& where) {
    // NaN fails both comparisons and takes the default.
    const bool bad = !(value >= lo && value <= hi);
    if (!bad) return;
    // A value differs from itself only when it is NaN. std::clamp would hand NaN straight back,
    // because both of its comparisons are false.
    const T fixed = (value != value) ? fallback : std::clamp(value, lo, hi);
    logWarning("navigation bake for {}: {} = {} is outside [{}, {}]; using {}", where, name, value, lo, hi, fixed);
    value = fixed;
}
} // namespace

// Works on a copy and checks each field alone, with one warning per bad field. Relations between
// fields are not tested: a climb greater than the agent's height passes. The lower bounds on
// cellSize, cellHeight and tileSize keep the divisions in bake away from zero.
NavBakeSettings checkedSettings(const NavBakeSettings& in, const std::string& where) {
    NavBakeSettings s = in;
    const NavBakeSettings d;
    clampField(s.cellSize, 0.05f, 4.0f, d.cellSize, "cellSize", where);
    clampField(s.cellHeight, 0.02f, 2.0f, d.cellHeight, "cellHeight", where);
    clampField(s.agentRadius, 0.0f, 10.0f, d.agentRadius, "agentRadius", where);
    clampField(s.agentHeight, 0.1f, 50.0f, d.agentHeight, "agentHeight", where);
    clampField(s.agentMaxClimb, 0.0f, 20.0f, d.agentMaxClimb, "agentMaxClimb", where);
    clampField(s.agentMaxSlopeDegrees, 0.0f, 89.0f, d.agentMaxSlopeDegrees, "agentMaxSlopeDegrees", where);
    clampField(s.regionMinSize, 0.0f, 150.0f, d.regionMinSize, "regionMinSize", where);
    clampField(s.regionMergeSize, 0.0f, 150.0f, d.regionMergeSize, "regionMergeSize", where);
    clampField(s.edgeMaxLength, 0.0f, 1000.0f, d.edgeMaxLength, "edgeMaxLength", where);
    clampField(s.edgeMaxError, 0.1f, 3.0f, d.edgeMaxError, "edgeMaxError", where);
    clampField(s.detailSampleDistance, 0.0f, 64.0f, d.detailSampleDistance, "detailSampleDistance", where);
    clampField(s.detailSampleMaxError, 0.0f, 10.0f, d.detailSampleMaxError, "detailSampleMaxError", where);
    clampField(s.tileSize, 16, 1024, d.tileSize, "tileSize", where);
    return s;
}

// ---- 2. tile layout and triangle buckets -------------------------------------------------------

namespace {

// Collects Recast's error messages for one tile (each worker has its own).
class BakeContext final : public rcContext {
public:
    // Passing true switches on Recast's logging; without it doLog would not be called and errors
    // would stay empty.
    BakeContext() : rcContext(true) {}
    std::string errors;

protected:
    // Keeps errors only and joins them with "; ". The text serves two ends: bakeTile adds it to
    // its failure message, and after rasterising a non-empty text is itself the sign of failure.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR) return;
        if (!errors.empty()) errors += "; ";
        errors.append(msg, static_cast<size_t>(std::max(0, len)));
    }
};

struct Layout {
    rcConfig base{};  // shared fields; width, height and bounds are set per tile
    float bmin[3]{};
    float bmax[3]{};
    int tilesX = 0;
    int tilesZ = 0;
    float tileWorld = 0;   // metres per tile side
    float borderWorld = 0; // metres of border baked around each tile
};

// Tile (x, z) has index z * tilesX + x in both lists. A triangle near a tile edge appears in
// several tiles, because each tile also needs the geometry inside its border.
struct Buckets {
    std::vector<std::vector<int>> walkable;  // per tile: triangle numbers of the walkable mesh
    std::vector<std::vector<int>> obstacles; // per tile: triangle numbers of the obstacle mesh
};

// Uses the triangle's bounding box, so a tile may receive a triangle that misses it; Recast clips
// that away later. With 16 m tiles and a 1.5 m border, a triangle spanning 10 to 15 m in x widens
// to 8.5 to 16.5 and lands in tiles 0 and 1.
void addToBuckets(const TriangleMesh& mesh, const Layout& L, std::vector<std::vector<int>>& buckets) {
    const size_t triangles = mesh.indices.size() / 3;
    for (size_t t = 0; t < triangles; ++t) {
        const Vec3& a = mesh.vertices[mesh.indices[t * 3]];
        const Vec3& b = mesh.vertices[mesh.indices[t * 3 + 1]];
        const Vec3& c = mesh.vertices[mesh.indices[t * 3 + 2]];
        const float minX = std::min({a.x, b.x, c.x}) - L.borderWorld - L.bmin[0];
        const float maxX = std::max({a.x, b.x, c.x}) + L.borderWorld - L.bmin[0];
        const float minZ = std::min({a.z, b.z, c.z}) - L.borderWorld - L.bmin[2];
        const float maxZ = std::max({a.z, b.z, c.z}) + L.borderWorld - L.bmin[2];
        const float maxY = std::max({a.y, b.y, c.y});
        const float minY = std::min({a.y, b.y, c.y});
        // Skips what lies wholly outside the baked height range, such as a roof far above the
        // headroom kept over the ground.
        if (maxY < L.bmin[1] || minY > L.bmax[1]) continue;
        const int x0 = std::max(0, static_cast<int>(std::floor(minX / L.tileWorld)));
        // floor matters for negative values: a triangle ending 3 m before the grid gives -1, so
        // the loop below stays empty. Plain truncation would give 0 and put it in the first tile.
        const int x1 = std::min(L.tilesX - 1, static_cast<int>(std::floor(maxX / L.tileWorld)));
        const int z0 = std::max(0, static_cast<int>(std::floor(minZ / L.tileWorld)));
        const int z1 = std::min(L.tilesZ - 1, static_cast<int>(std::floor(maxZ / L.tileWorld)));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) buckets[static_cast<size_t>(z * L.tilesX + x)].push_back(static_cast<int>(t));
    }
}

// Rounds up: 12 gives 16, 16 stays 16, and anything below 1 gives 1. The argument must not exceed
// 2^30, the largest power of two an int holds.
int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

int log2Exact(int powerOfTwo) {
    int bits = 0;
    while ((1 << bits) < powerOfTwo) ++bits;
    return bits;
}

// ---- 3. one tile -------------------------------------------------------------------------------

struct TileOut {
    // Empty data with an empty error is a valid result: the tile has nothing to walk on.
    TileData data;
    int polygons = 0;
    std::string error;
};

// Recast objects come from Recast's own allocator, so each must go back through its matching free
// function, not delete. The deleters do this on every early return of bakeTile.
struct HeightfieldDeleter {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Recast wants a packed index list with one area per triangle, so the tile's triangles are
// gathered into the scratch vectors, which the next call reuses. A null `areas` marks them all
// unwalkable. Where spans overlap and their tops differ by at most mergeThreshold voxels, Recast
// keeps the higher area value, so walkable wins over null.
void rasterise(BakeContext& ctx, const TriangleMesh& mesh, const std::vector<int>& triangles,
               const std::vector<unsigned char>* areas, rcHeightfield& hf, int mergeThreshold,
               std::vector<int>& scratchIndices, std::vector<unsigned char>& scratchAreas) {
    // Also protects the access to vertices[0] below when the mesh is empty, as with a scene
    // without obstacles.
    if (triangles.empty()) return;
    scratchIndices.clear();
    scratchAreas.clear();
    for (int t : triangles) {
        const size_t base = static_cast<size_t>(t) * 3;
        scratchIndices.push_back(static_cast<int>(mesh.indices[base]));
        scratchIndices.push_back(static_cast<int>(mesh.indices[base + 1]));
        scratchIndices.push_back(static_cast<int>(mesh.indices[base + 2]));
        scratchAreas.push_back(areas ? (*areas)[static_cast<size_t>(t)] : RC_NULL_AREA);
    }
    rcRasterizeTriangles(&ctx, &mesh.vertices[0].x, static_cast<int>(mesh.vertices.size()), scratchIndices.data(),
                         scratchAreas.data(), static_cast<int>(scratchAreas.size()), hf, mergeThreshold);
}

// Runs on several threads at once, so whatever it changes is local. It ends in one of three ways:
// tile bytes, an error text, or neither when no walkable ground survives.
TileOut bakeTile(const NavBuildInput& input, const Layout& L, const Buckets& buckets,
                 const std::vector<unsigned char>& walkableAreas, int tx, int tz) {
    TileOut out;
    BakeContext ctx;
    const NavBakeSettings& s = input.settings;
    const size_t tile = static_cast<size_t>(tz * L.tilesX + tx);
    if (buckets.walkable[tile].empty()) return out;

    rcConfig cfg = L.base;
    // The border lies on both sides: 64 cells plus twice 6 makes 76, which matches the bounds
    // below, 16 m plus twice 1.5 m at 0.25 m per cell.
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    // The height range stays the same for all tiles, so neighbours round heights to the same steps
    // and their edges can meet. The x and z bounds are replaced next.
    rcVcopy(cfg.bmin, L.bmin);
    rcVcopy(cfg.bmax, L.bmax);
    cfg.bmin[0] = L.bmin[0] + static_cast<float>(tx) * L.tileWorld - L.borderWorld;
    cfg.bmin[2] = L.bmin[2] + static_cast<float>(tz) * L.tileWorld - L.borderWorld;
    cfg.bmax[0] = L.bmin[0] + static_cast<float>(tx + 1) * L.tileWorld + L.borderWorld;
    cfg.bmax[2] = L.bmin[2] + static_cast<float>(tz + 1) * L.tileWorld + L.borderWorld;

    // Reads ctx.errors when called, so text added just before the call is included. Clearing the
    // data keeps a failed tile from looking usable.
    auto fail = [&](const char* stage) {
        out.error = fmt::format("tile ({}, {}): {} failed{}{}", tx, tz, stage, ctx.errors.empty() ? "" : ": ", ctx.errors);
        out.polygons = 0;
        out.data.clear();
        return out;
    };

    std::unique_ptr<rcHeightfield, HeightfieldDeleter> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("the heightfield");
    std::vector<int> scratchIndices;
    std::vector<unsigned char> scratchAreas;
    rasterise(ctx, input.walkable, buckets.walkable[tile], &walkableAreas, *hf, cfg.walkableClimb, scratchIndices,
              scratchAreas);
    // Obstacles are solid and never walkable: their spans cover the ground below them.
    rasterise(ctx, input.obstacles, buckets.obstacles[tile], nullptr, *hf, cfg.walkableClimb, scratchIndices,
              scratchAreas);
    // rasterise returns nothing, so a logged message is how a failure in it is noticed.
    if (!ctx.errors.empty()) return fail("rasterising");

    // The order counts. This first makes low steps, such as kerbs within climbing height, walkable
    // again; the next two filters then remove spans beside a drop and spans without enough
    // headroom, including any restored here.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf))
        return fail("the compact heightfield");
    // The compact heightfield holds all that the later stages read, so the larger structure is
    // freed before they allocate more.
    hf.reset();
    // Pulls the walkable area back from walls and edges by the agent's radius, so paths can treat
    // the agent as a point. It must precede the distance field and regions, which are built from
    // the shrunken area.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("erosion");
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("the distance field");
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");

    std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("contours");
    if (cset->nconts == 0) return out; // nothing walkable in this tile

    std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("polygons");
    if (pmesh->npolys == 0) return out;
    // A sample distance of 0 means polygon heights only: Recast's detail builder cannot take it (it
    // divides by the distance), and Detour triangulates the polygons itself when given no detail.
    std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh;
    if (cfg.detailSampleDist > 0) {
        dmesh.reset(rcAllocPolyMeshDetail());
        if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
            return fail("the detail mesh");
    }

    for (int i = 0; i < pmesh->npolys; ++i) {
        // The flag is derived from the area, so it must be set before the next line resets the
        // area to 0.
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
        pmesh->areas[i] = 0;
    }

    // Zeroed, so fields not set below, such as those for off-mesh links, mean "none". The pointers
    // are only borrowed: pmesh and dmesh must outlive dtCreateNavMeshData.
    dtNavMeshCreateParams p{};
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    if (dmesh) {
        p.detailMeshes = dmesh->meshes;
        p.detailVerts = dmesh->verts;
        p.detailVertsCount = dmesh->nverts;
        p.detailTris = dmesh->tris;
        p.detailTriCount = dmesh->ntris;
    }
    // Detour takes these three in metres, so they come from the settings and not from cfg, which
    // holds voxel counts.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentMaxClimb;
    p.tileX = tx;
    p.tileY = tz;
    p.tileLayer = 0;
    // The contour stage has trimmed the border from these bounds, and the vertices are relative to
    // them. Using cfg.bmin would shift the tile by the border's width.
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;

    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        // Detour gives no reason when it refuses. The counts help because its 16-bit vertex
        // indices limit how many vertices a tile may have.
        ctx.errors += fmt::format("{} vertices, {} polygons", pmesh->nverts, pmesh->npolys);
        return fail("the Detour tile");
    }
    // The bytes belong to Detour's allocator, so they are copied out and then released with
    // dtFree.
    out.data.assign(data, data + size);
    dtFree(data);
    out.polygons = pmesh->npolys;
    return out;
}

} // namespace

// ---- 4. the bake -------------------------------------------------------------------------------

BakeResult bake(const NavBuildInput& input, int threads, std::atomic<float>* progress) {
    BakeResult result;
    const NavBakeSettings& s = input.settings;
    const TriangleMesh& walk = input.walkable;
    const int triangleCount = static_cast<int>(walk.indices.size() / 3);
    if (triangleCount == 0) {
        result.status = BakeStatus::NoWalkableArea;
        result.message = "no walkable triangles";
        return result;
    }

    std::vector<int> indices(walk.indices.begin(), walk.indices.end());
    // Recast only writes the triangles that pass the slope test, so the rest must start as
    // unwalkable. The array is indexed by triangle number over the whole mesh, as rasterise
    // expects.
    std::vector<unsigned char> areas(static_cast<size_t>(triangleCount), RC_NULL_AREA);
    BakeContext ctx;
    rcMarkWalkableTriangles(&ctx, s.agentMaxSlopeDegrees, &walk.vertices[0].x, static_cast<int>(walk.vertices.size()),
                            indices.data(), triangleCount, areas.data());
    const auto walkable = std::count(areas.begin(), areas.end(), RC_WALKABLE_AREA);
    if (walkable == 0) {
        result.status = BakeStatus::NoWalkableArea;
        result.message = fmt::format("none of its {} ground triangles is walkable (steeper than {} degrees, or wound "
                                     "clockwise seen from above)",
                                     triangleCount, s.agentMaxSlopeDegrees);
        return result;
    }

    Layout L;
    rcCalcBounds(&walk.vertices[0].x, static_cast<int>(walk.vertices.size()), L.bmin, L.bmax);
    // Room above the ground for the agents' headroom and for obstacles standing on it.
    float top = L.bmax[1];
    // Obstacles can raise the top of the baked space but do not widen it; only those corners above
    // the ground's footprint count.
    for (const Vec3& v : input.obstacles.vertices)
        if (v.x >= L.bmin[0] && v.x <= L.bmax[0] && v.z >= L.bmin[2] && v.z <= L.bmax[2]) top = std::max(top, v.y);
    L.bmin[1] -= s.cellHeight;
    // Recast stores span heights in 13 bits, so the space is capped at 8190 voxels, which is 1638
    // m at a cellHeight of 0.2. The cap counts from the floor lowered on the line before.
    L.bmax[1] = std::min(top + s.agentHeight, L.bmin[1] + static_cast<float>(RC_SPAN_MAX_HEIGHT - 1) * s.cellHeight);

    rcConfig& cfg = L.base;
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlopeDegrees;
    // Rounding favours the stricter side: height and radius go up, climb goes down. With 0.25 m
    // cells, a height of 1.8 becomes 8 voxels, a climb of 0.4 becomes 1 and a radius of 0.6
    // becomes 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cellSize);
    cfg.maxSimplificationError = s.edgeMaxError;
    // The setting is the side of a square in cells, while Recast wants an area: 8 becomes 64
    // cells.
    cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
    cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = s.tileSize;
    // Must exceed the radius, since erosion also eats inward from the outer rim of the grid and
    // would otherwise reach the tile itself.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : s.cellSize * s.detailSampleDistance;
    cfg.detailSampleMaxError = s.detailSampleMaxError;

    int gridW = 0, gridH = 0;
    rcCalcGridSize(L.bmin, L.bmax, s.cellSize, &gridW, &gridH);
    // Rounds up so a partial tile at the far edge is kept: 130 cells at tileSize 64 give 3 tiles.
    L.tilesX = std::max(1, (gridW + s.tileSize - 1) / s.tileSize);
    L.tilesZ = std::max(1, (gridH + s.tileSize - 1) / s.tileSize);
    L.tileWorld = static_cast<float>(s.tileSize) * s.cellSize;
    L.borderWorld = static_cast<float>(cfg.borderSize) * s.cellSize;

    // A 32-bit polygon reference holds the salt (at least 10 bits), the tile and the polygon.
    const int tileBits = log2Exact(nextPowerOfTwo(L.tilesX * L.tilesZ));
    if (tileBits > 14) {
        result.status = BakeStatus::Failed;
        result.message = fmt::format("{} x {} tiles is too many (ground of {:.0f} m x {:.0f} m at cell size {}, tile size {})",
                                     L.tilesX, L.tilesZ, L.bmax[0] - L.bmin[0], L.bmax[2] - L.bmin[2], s.cellSize,
                                     s.tileSize);
        return result;
    }
    // After 10 salt bits, 22 are left to share. Twelve tiles round up to 16 and take 4 bits,
    // leaving 18, or 262144 polygons per tile; at the limit of 14 tile bits only 256 remain.
    const int polyBits = std::min(22 - tileBits, 20);
    dtNavMeshParams& params = result.mesh.params;
    rcVcopy(params.orig, L.bmin);
    params.tileWidth = L.tileWorld;
    params.tileHeight = L.tileWorld;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;

    Buckets buckets;
    const size_t tileCount = static_cast<size_t>(L.tilesX * L.tilesZ);
    buckets.walkable.resize(tileCount);
    buckets.obstacles.resize(tileCount);
    addToBuckets(walk, L, buckets.walkable);
    addToBuckets(input.obstacles, L, buckets.obstacles);

    // Sized before any thread starts, so the slots never move while workers write to them.
    std::vector<TileOut> tiles(tileCount);
    std::atomic<size_t> next{0};
    std::atomic<size_t> finished{0};
    auto worker = [&] {
        // Each tile is independent: the workers share only read-only input and their own slot of `tiles`.
        for (size_t t = next.fetch_add(1); t < tileCount; t = next.fetch_add(1)) {
            // Undoes the z * tilesX + x numbering: with 5 tiles per row, tile 13 is x 3, z 2.
            tiles[t] = bakeTile(input, L, buckets, areas, static_cast<int>(t) % L.tilesX, static_cast<int>(t) / L.tilesX);
            const size_t done = finished.fetch_add(1) + 1;
            if (progress) progress->store(static_cast<float>(done) / static_cast<float>(tileCount));
        }
    };
    // Zero or negative requests still give one worker, and there are never more workers than
    // tiles.
    const int workers = std::clamp(threads, 1, static_cast<int>(std::min<size_t>(tileCount, 64)));
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too, through the direct call below.
    for (int i = 1; i < workers; ++i) pool.emplace_back(worker);
    worker();
    // The workers hold references to this function's locals, so they must end before the results
    // are read or the function returns.
    for (std::thread& t : pool) t.join();

    std::string errors;
    // Goes by tile number, not by finishing order, so the output order does not depend on the
    // thread count. Errors are gathered from all tiles before the bake is failed.
    for (TileOut& t : tiles) {
        if (!t.error.empty()) {
            if (!errors.empty()) errors += "; ";
            errors += t.error;
            continue;
        }
        if (t.data.empty()) continue;
        if (t.polygons > params.maxPolys) {
            if (!errors.empty()) errors += "; ";
            errors += fmt::format("a tile has {} polygons, more than {}: lower tileSize", t.polygons, params.maxPolys);
            continue;
        }
        result.mesh.polygonCount += t.polygons;
        result.mesh.tiles.push_back(std::move(t.data));
    }
    if (!errors.empty()) {
        result.status = BakeStatus::Failed;
        result.message = errors;
        // Drops the good tiles and the parameters too, so a failed bake never carries a partial
        // mesh.
        result.mesh = {};
        return result;
    }
    // Reached when the slope test passed some triangles but the later stages, such as headroom or
    // erosion, left no polygon in any tile.
    if (result.mesh.polygonCount == 0) {
        result.status = BakeStatus::NoWalkableArea;
        result.message = fmt::format("{} walkable triangles, but no area an agent of radius {} and height {} fits in",
                                     walkable, s.agentRadius, s.agentHeight);
        return result;
    }
    result.status = BakeStatus::Ok;
    return result;
}

} // namespace engine::nav
