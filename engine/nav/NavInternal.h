#pragma once
// Private to engine/nav: the Detour seam. The game never includes this header.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "engine/nav/Navigation.h"

namespace engine::nav {

// Bumped whenever the baked data or the cache file layout changes: old cache files stop matching.
constexpr uint32_t kFormatVersion = 1;

// The polygon flag every walkable polygon carries (the query filters include it).
constexpr unsigned short kWalkFlag = 1;
// Walkable polygons only; for every query of ours.
const dtQueryFilter& walkFilter();

// 64-bit content hash (not cryptographic): fast over megabytes of vertices.
class Hasher {
public:
    void bytes(const void* data, size_t size);
    template <class T> void value(const T& v) { bytes(&v, sizeof(T)); }
    uint64_t result() const;

private:
    uint64_t m_state = 0x243f6a8885a308d3ull;
    uint64_t m_length = 0;
};

// One baked tile: Detour tile data, exactly as dtCreateNavMeshData wrote it.
using TileData = std::vector<unsigned char>;

struct BakedMesh {
    dtNavMeshParams params{};
    std::vector<TileData> tiles; // tiles with polygons only
    int polygonCount = 0;
};

enum class BakeStatus { Ok, NoWalkableArea, Failed };

struct BakeResult {
    BakeStatus status = BakeStatus::Failed;
    BakedMesh mesh;
    std::string message; // why, for NoWalkableArea and Failed
};

// Clamps every setting into its documented range, logging each one that was out of it.
NavBakeSettings checkedSettings(const NavBakeSettings& settings, const std::string& where);

// Bakes the input (settings already checked) into tiles, on up to `threads` worker threads.
// `progress`, when given, goes from 0 to 1 as tiles are done (written from the bake's threads).
BakeResult bake(const NavBuildInput& input, int threads, std::atomic<float>* progress = nullptr);

// Cache files: <hash as 16 hex digits>.bin.
std::filesystem::path cacheFileName(uint64_t contentHash);
// Writes atomically (temporary file, then rename). False, with the reason, when it could not.
bool writeCacheFile(const std::filesystem::path& file, uint64_t contentHash, const BakedMesh& mesh,
                    std::string& whyNot);
enum class CacheRead { Loaded, Missing, Corrupt };
// Reads and checks a cache file: its type and size before anything is read, then layout, sizes,
// checksum, the content hash it was written for, its grid against the scene's ground and bake
// settings, and every index its tiles hold.
CacheRead readCacheFile(const std::filesystem::path& file, uint64_t contentHash, const NavBuildInput& scene,
                        BakedMesh& out, std::string& whyNot);
// The checksum a cache file's header must hold for the rest of its bytes; for tests and fuzzing
// that change a file and want the deeper checks to see it. 0 when `size` is short of a header.
uint64_t cacheFileChecksum(const unsigned char* file, size_t size);
// Writes that checksum into the file's header (nothing when it is short of a header).
void signCacheFile(unsigned char* file, size_t size);
// The same checks over bytes already in memory.
CacheRead readCacheBytes(const unsigned char* data, size_t size, uint64_t contentHash, const NavBuildInput& scene,
                         BakedMesh& out, std::string& whyNot);
// The size Detour expects for the tile data its header describes (0 when the header is not sane).
size_t expectedTileSize(const unsigned char* data, size_t size);

// The walkable ground itself, for putting agents exactly on it: the navigation mesh's surface is a
// voxel approximation that sits up to a few tenths of a metre off the ground on slopes.
class GroundHeights {
public:
    void build(const TriangleMesh& walkable);
    // The height at (x, z) of the ground triangle closest in height to `near`, when one within
    // `tolerance` lies there. `hint` names the triangle found last time for this caller: when it
    // still holds the point it is taken at once (agents stay on one triangle for many frames).
    std::optional<float> heightAt(float x, float z, float near, float tolerance, uint32_t& hint) const;
    bool empty() const { return m_data.empty(); }

private:
    // One triangle, ready for a height lookup: barycentric weights from (x, z) without a division,
    // in one cache line. Vertical triangles are left out (they have no height to give).
    struct Triangle {
        float cx, cz;           // third corner
        float m00, m01, m10, m11; // (x - cx, z - cz) to the weights of the first two corners
        float ya, yb, yc;       // corner heights
    };
    std::optional<float> triangleHeight(uint32_t t, float x, float z) const;

    std::vector<Triangle> m_data;
    float m_originX = 0, m_originZ = 0;
    float m_cell = 2;
    int m_width = 0, m_depth = 0;
    std::vector<uint32_t> m_offsets;   // per cell, into m_triangles (one past the end last)
    std::vector<uint32_t> m_triangles; // triangle numbers by cell
};

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
struct QueryDeleter {
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};
struct CrowdDeleter {
    void operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }
};

// A built mesh. Immutable once made, so scenes with identical content share it.
struct MeshData {
    uint64_t contentHash = 0;
    int polygonCount = 0;
    GroundHeights ground;
    float groundTolerance = 1; // how far the ground may be from the mesh surface and still count
    std::vector<TileData> tiles; // owned here: the mesh only points into them
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh;
};

// Makes the Detour mesh over the tiles (which it keeps). Null, with the reason, when Detour refuses them.
std::shared_ptr<MeshData> makeMesh(uint64_t contentHash, BakedMesh&& baked, std::string& whyNot);

// The mesh and crowd of one scene.
struct SceneNav {
    Scene* scene = nullptr;
    std::shared_ptr<MeshData> mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
    int capacity = 0;
};

enum class Motion : uint8_t {
    None,     // no destination
    Path,     // following the crowd's path (pending while the crowd searches)
    Approach, // the destination is in sight: steering straight at it, braking ourselves
    Arrived,  // within the stopping distance; the destination is kept
    Failed,   // no path was found
};

struct AgentRecord {
    NavMeshAgent* agent = nullptr; // null: a free record
    SceneNav* nav = nullptr;       // the scene the slot is in; null while off the mesh
    int crowdIndex = -1;
    Motion motion = Motion::None;
    dtPolyRef targetRef = 0;
    Vec3 target{0};  // the destination on the mesh
    Vec3 pathEnd{0}; // where the path ends (short of the target when it is partial)
    bool partial = false;
    float approachStart = 0;      // remaining distance when the approach began
    Vec3 approachDirection{0};    // horizontal direction of the last approach step

    // Off the mesh: the attempt to place it is repeated once the mesh or the object's place changes.
    bool placementFailed = false;
    uint64_t failedEpoch = 0;
    Vec3 failedPosition{0};

    // Where the world last put the object, to notice game code moving it.
    Vec3 writtenPosition{0};
    uint64_t writtenStamp = 0;
    Vec3 groundFor{NAN}; // the crowd position the ground height below was found for
    float groundY = 0;
    uint32_t groundTriangle = ~0u;

    // Far from every camera and walking steadily: stepped with its group every kFarInterval frames
    // only, without avoidance (see NavMeshWorld::Impl::advance).
    bool far = false;

    // Log once per episode, not once per frame.
    bool loggedOffMeshRequest = false;
    bool hasRejectedTarget = false;
    Vec3 rejectedTarget{0};

    // The whole path as last pulled tight, for remaining distances beyond the crowd's few corners:
    // the corners ahead, and from each the length left to the end. Dropped when the path changes.
    mutable std::vector<Vec3> pathPoints;
    mutable std::vector<float> pathTail;
    mutable uint64_t pathFrame = 0;
    mutable size_t pathCursor = 0;
};

} // namespace engine::nav

namespace engine {

// One build in its steps: the checked input and its hash, then sharing, the cache, or a bake.
struct NavBuildJob::State {
    Scene* scene = nullptr;
    std::string where; // "scene \"Name\"", for messages
    std::chrono::steady_clock::time_point start;
    NavBuildInput input; // checked; owned, so a bake on another thread can read it
    NavBuildReport report;
    bool done = false;
    std::future<nav::BakeResult> bake; // while a bake runs on a worker thread
    std::atomic<float> progress{0};
};

struct NavMeshWorld::Impl {
    explicit Impl(Engine& e) : engine(e) {}

    Engine& engine;
    NavWorldDesc desc;
    std::vector<std::unique_ptr<nav::SceneNav>> scenes;
    std::vector<nav::AgentRecord> records;
    std::vector<int> freeRecords;
    uint64_t frame = 0;
    // Far agents are stepped in groups (record index modulo kFarInterval), one group a frame, each
    // by the game time its group gathered since its last step.
    static constexpr int kFarInterval = NavMeshWorld::kFarInterval;
    float farSeconds[kFarInterval] = {};
    int farCount = 0; // agents far now
    // Bumped when a mesh is set or a crowd slot is freed: agents off the mesh then try again.
    uint64_t placementEpoch = 0;
    bool loggedNoCacheFolder = false;

    nav::SceneNav* sceneNav(const Scene* scene) const;
    std::filesystem::path cacheFolder() const;
    NavBuildReport build(Scene& scene, NavBuildInput input);
    // The steps of a build. Each that settles the build marks the job done.
    void checkInput(NavBuildJob::State& job, NavBuildInput given);
    bool shareFromMemory(NavBuildJob::State& job);
    bool loadFromCache(NavBuildJob::State& job);
    void finishBake(NavBuildJob::State& job, nav::BakeResult baked);
    NavBuildReport& settle(NavBuildJob::State& job, NavBuildOutcome outcome, const std::shared_ptr<nav::MeshData>& mesh);
    double elapsedMs(const NavBuildJob::State& job) const;
    bool hasMeshFor(const Scene& scene) const;
    static void addGround(nav::MeshData& mesh, const NavBuildInput& input);
    void setMesh(Scene& scene, std::shared_ptr<nav::MeshData> mesh);
    bool makeCrowd(nav::SceneNav& sn, int capacity);
    void release(nav::SceneNav& sn);

    // Agents.
    int registerAgent(NavMeshAgent& agent);
    void unregisterAgent(int record);
    nav::AgentRecord& record(const NavMeshAgent& agent) { return records[static_cast<size_t>(agent.m_record)]; }
    const nav::AgentRecord& record(const NavMeshAgent& agent) const { return records[static_cast<size_t>(agent.m_record)]; }
    // Puts the agent on its scene's mesh near `position` (the object's origin) and its object there.
    // When it cannot, logs (always, or only on the first failure of an episode) and returns false.
    bool place(nav::AgentRecord& r, Vec3 position, bool alwaysLog);
    void leaveCrowd(nav::AgentRecord& r);
    // Sends the agent's wanted destination to the crowd again (after placing it anew).
    void resumeDestination(nav::AgentRecord& r);
    bool findTarget(const nav::SceneNav& sn, Vec3 target, dtPolyRef& ref, Vec3& onMesh) const;
    // Asks the crowd for a path to the mesh point nearest `target`; false when there is none.
    bool requestTarget(nav::AgentRecord& r, Vec3 target);
    void arrive(nav::AgentRecord& r);
    void putObject(nav::AgentRecord& r, Vec3 crowdPosition);
    dtCrowdAgentParams crowdParams(const NavMeshAgent& agent, float maxSpeed, bool far = false) const;
    // Whether an agent may be stepped at the far rate: on the mesh, walking a known path or
    // standing, nothing pending, not in its final approach.
    bool mayGoFar(const nav::AgentRecord& r) const;
    void setFar(nav::AgentRecord& r, bool far);
    void stepCrowds(float seconds, int farGroup, float farSeconds);
    float remainingDistance(const nav::AgentRecord& r) const;
    float cornerDistance(const dtCrowdAgent& ca, bool& reachesEnd) const;

    void advance(float seconds);
    void preStep(nav::AgentRecord& r);
    void postStep(nav::AgentRecord& r, float seconds);
};

} // namespace engine
