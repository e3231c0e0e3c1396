// Checking tile data read from disk, section by section in Detour's own layout (header, vertices,
// polygons, links, detail meshes, detail vertices, detail triangles, bounding-volume tree,
// off-mesh connections; each section padded to 4 bytes).
#include "engine/nav/NavCacheCheck.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <fmt/format.h>

namespace engine::nav {
namespace {

// Rounds up to the next multiple of 4, so 13 becomes 16 while 12 stays 12. It has to round exactly
// as expectedTileSize does, since both must arrive at the same section offsets.
size_t align4(size_t n) { return (n + 3) & ~size_t{3}; }

// Zero values pass, so a tile without detail vertices is accepted.
bool finite(const float* values, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

// Copies `count` records of T starting at `offset` (the data may not be aligned for T).
template <class T> std::vector<T> section(const unsigned char* data, size_t& offset, int count) {
    // No bounds are checked here: count must not be negative and the records must lie within the
    // data. The offset moves past the padding as well, so calls have to follow the layout order.
    std::vector<T> out(static_cast<size_t>(count));
    if (count > 0) std::memcpy(out.data(), data + offset, sizeof(T) * out.size());
    offset += align4(sizeof(T) * out.size());
    return out;
}

} // namespace

// Needs a tile that expectedTileSize has already matched to its size, as readCacheBytes does
// first: that rules out negative counts and keeps the section copies inside the data. The data is
// only read, and whyNot is written only on failure.
bool checkTileData(const unsigned char* data, size_t size, const CacheGrid& grid, std::string& whyNot) {
    dtMeshHeader h;
    if (size < sizeof(h)) {
        whyNot = "tile shorter than its header";
        return false;
    }
    std::memcpy(&h, data, sizeof(h));
    const int maxPolys = grid.params.maxPolys;
    // Tile indices count from zero, and the header's y runs along the grid's Z: a 4 x 3 grid takes
    // x from 0 to 3 and y from 0 to 2.
    if (h.x < 0 || h.x >= grid.tilesX || h.y < 0 || h.y >= grid.tilesZ || h.layer != 0) {
        whyNot = fmt::format("tile at ({}, {}, layer {}) lies outside the {} x {} tiles of the scene", h.x, h.y,
                             h.layer, grid.tilesX, grid.tilesZ);
        return false;
    }
    // Ground polygons come first and off-mesh ones last. With 10 polygons and 2 connections,
    // offMeshBase is 8 and there must be 8 detail meshes, which makes the indexing by polygon
    // further down valid. Detour ends its free list at the last link when adding a tile, so at
    // least one link must exist.
    if (h.polyCount <= 0 || h.polyCount > maxPolys || h.vertCount < 3 || h.vertCount > 0xffff ||
        h.maxLinkCount < 1 || h.offMeshConCount < 0 || h.offMeshBase < 0 ||
        h.offMeshBase + h.offMeshConCount != h.polyCount || h.detailMeshCount != h.offMeshBase ||
        h.bvNodeCount > 2 * h.polyCount) {
        whyNot = fmt::format("tile ({}, {}) has counts that do not fit together", h.x, h.y);
        return false;
    }
    const float numbers[] = {h.walkableHeight, h.walkableRadius, h.walkableClimb, h.bvQuantFactor};
    // Finiteness is tested first because a NaN would slip through the comparisons with zero and
    // between bounds. Equal minimum and maximum are fine, as on flat ground.
    if (!finite(numbers, 4) || !finite(h.bmin, 3) || !finite(h.bmax, 3) || h.walkableHeight < 0 ||
        h.walkableRadius < 0 || h.walkableClimb < 0 || !(h.bvQuantFactor > 0) || h.bmin[0] > h.bmax[0] ||
        h.bmin[1] > h.bmax[1] || h.bmin[2] > h.bmax[2]) {
        whyNot = fmt::format("tile ({}, {}) has bad bounds or agent sizes", h.x, h.y);
        return false;
    }

    size_t offset = align4(sizeof(dtMeshHeader));
    const std::vector<float> verts = section<float>(data, offset, h.vertCount * 3);
    const std::vector<dtPoly> polys = section<dtPoly>(data, offset, h.polyCount);
    offset += align4(sizeof(dtLink) * static_cast<size_t>(h.maxLinkCount)); // rebuilt by Detour when added
    const std::vector<dtPolyDetail> details = section<dtPolyDetail>(data, offset, h.detailMeshCount);
    const std::vector<float> detailVerts = section<float>(data, offset, h.detailVertCount * 3);
    const std::vector<unsigned char> detailTris = section<unsigned char>(data, offset, h.detailTriCount * 4);
    const std::vector<dtBVNode> nodes = section<dtBVNode>(data, offset, h.bvNodeCount);
    const std::vector<dtOffMeshConnection> links = section<dtOffMeshConnection>(data, offset, h.offMeshConCount);
    if (offset != size) {
        whyNot = fmt::format("tile ({}, {}) sections do not add up to its size", h.x, h.y);
        return false;
    }
    if (!finite(verts.data(), verts.size()) || !finite(detailVerts.data(), detailVerts.size())) {
        whyNot = fmt::format("tile ({}, {}) has a vertex that is not a finite number", h.x, h.y);
        return false;
    }

    for (int p = 0; p < h.polyCount; ++p) {
        const dtPoly& poly = polys[static_cast<size_t>(p)];
        const bool offMesh = p >= h.offMeshBase;
        const unsigned char type = poly.getType();
        // The corner count has to be settled before the loop below, because verts and neis have
        // room for DT_VERTS_PER_POLYGON entries.
        const bool shapeOk = offMesh ? type == DT_POLYTYPE_OFFMESH_CONNECTION && poly.vertCount == 2
                                     : type == DT_POLYTYPE_GROUND && poly.vertCount >= 3 &&
                                           poly.vertCount <= DT_VERTS_PER_POLYGON;
        if (!shapeOk) {
            whyNot = fmt::format("tile ({}, {}) polygon {} has a bad type or corner count", h.x, h.y, p);
            return false;
        }
        for (int j = 0; j < poly.vertCount; ++j) {
            if (poly.verts[j] >= h.vertCount) {
                whyNot = fmt::format("tile ({}, {}) polygon {} names vertex {} of {}", h.x, h.y, p, poly.verts[j],
                                     h.vertCount);
                return false;
            }
            // With 10 polygons, 10 is accepted and means polygon 9, while 11 is refused. With the
            // DT_EXT_LINK bit set, 0x8003 leaves by side 3 and 0x8008 is refused.
            const unsigned short neighbour = poly.neis[j];
            const bool outside = (neighbour & DT_EXT_LINK) != 0;
            // Inside: 0 for none, else polygon index + 1. Outside: the side (0..7) it leaves by.
            if (outside ? (neighbour & ~DT_EXT_LINK) > 7 : neighbour > h.polyCount) {
                whyNot = fmt::format("tile ({}, {}) polygon {} names neighbour {:#x}", h.x, h.y, p, neighbour);
                return false;
            }
        }
        // Off-mesh polygons have no entry in details, so indexing it with p would run past its
        // end.
        if (offMesh) continue;
        const dtPolyDetail& detail = details[static_cast<size_t>(p)];
        // The sums are widened first: in 32 bits a base of 0xffffffff plus a count of 1 would wrap
        // to 0 and pass.
        if (static_cast<size_t>(detail.vertBase) + detail.vertCount > static_cast<size_t>(h.detailVertCount) ||
            static_cast<size_t>(detail.triBase) + detail.triCount > static_cast<size_t>(h.detailTriCount)) {
            whyNot = fmt::format("tile ({}, {}) polygon {} has a detail mesh beyond the tile's", h.x, h.y, p);
            return false;
        }
        // Triangles number the polygon's own corners first, then its detail vertices: 5 corners
        // and 2 detail vertices allow indices 0 to 6.
        const int corners = poly.vertCount + detail.vertCount;
        // Detour finds the nearest point of a polygon on its detail triangles' boundary edges and
        // reads through a null pointer when there are none.
        bool boundary = false;
        for (unsigned t = 0; t < detail.triCount; ++t) {
            const unsigned char* tri = &detailTris[(static_cast<size_t>(detail.triBase) + t) * 4];
            if (tri[0] >= corners || tri[1] >= corners || tri[2] >= corners) {
                whyNot = fmt::format("tile ({}, {}) polygon {} has a detail triangle naming a missing corner", h.x,
                                     h.y, p);
                return false;
            }
            // The fourth byte packs two flag bits per edge, so 0x04 marks edge 1 as boundary. One
            // such edge in any of the polygon's triangles is enough.
            for (int edge = 0; edge < 3; ++edge)
                boundary = boundary || (dtGetDetailTriEdgeFlags(tri[3], edge) & DT_DETAIL_EDGE_BOUNDARY) != 0;
        }
        // A polygon with no detail triangles also ends up here.
        if (!boundary) {
            whyNot = fmt::format("tile ({}, {}) polygon {} has no detail triangle on its edge", h.x, h.y, p);
            return false;
        }
    }
    for (int n = 0; n < h.bvNodeCount; ++n) {
        // At node 4 of 10, -6 is accepted because it skips exactly to the end, and -7 is refused.
        // Zero counts as a leaf, so a skip moves forward by at least one node and a walk over the
        // tree must end.
        const int i = nodes[static_cast<size_t>(n)].i;
        // A leaf names a polygon; an inner node's negative index skips its subtree (to at most the end).
        const bool ok = i >= 0 ? i < h.polyCount : i >= -(h.bvNodeCount - n);
        if (!ok) {
            whyNot = fmt::format("tile ({}, {}) bounding-volume node {} names {}", h.x, h.y, n, i);
            return false;
        }
    }
    for (int c = 0; c < h.offMeshConCount; ++c) {
        const dtOffMeshConnection& link = links[static_cast<size_t>(c)];
        // Connections and their polygons run in the same order: with offMeshBase 8, connection 1
        // must name polygon 9. The six floats of pos are the two end points.
        if (link.poly != h.offMeshBase + c || !finite(link.pos, 6) || !std::isfinite(link.rad) || link.rad < 0 ||
            (link.side != 0xff && link.side > 7)) {
            whyNot = fmt::format("tile ({}, {}) off-mesh link {} is malformed", h.x, h.y, c);
            return false;
        }
    }
    return true;
}

} // namespace engine::nav
