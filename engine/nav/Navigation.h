#pragma once
// Navigation: one navigation mesh per scene, baked from the scene's walkable ground with its static
// obstacles cut out, and agents that walk on it with local avoidance between them.
//
//   auto& nav = engine.subsystem<engine::NavMeshWorld>();
//   nav.build(scene);                          // when the scene is built (loads the disk cache if it can)
//   auto& agent = deer.addComponent<engine::NavMeshAgent>(engine::NavMeshAgentDesc{.speed = 1.0f});
//   agent.setDestination(point);               // then read pathPending(), remainingDistance() ...
//
// Units: metres, seconds, degrees where a name says so. Every time here is on the game clock:
// agents advance in the frame's LateAdvance phase by the game frame time, so nothing moves while
// the time scale is 0. Game thread only.
//
// Bad content never stops the game: a scene without walkable ground, an agent off the mesh or a
// destination off the mesh logs one line naming the scene or object, and the agent stays where it is.
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/scene/Geometry.h"

namespace engine {

class NavMeshAgent;

// How a mesh is baked. Every field is part of the cache key. Values out of range are clamped with a
// log line. The defaults bake a 256 m x 256 m terrain in a few tenths of a second.
struct NavBakeSettings {
    float cellSize = 0.5f;             // horizontal voxel size [0.05, 4]
    float cellHeight = 0.1f;           // vertical voxel size [0.02, 2]
    float agentRadius = 0.5f;          // clearance kept from walls, edges and obstacles [0, 10]
    float agentHeight = 2.0f;          // headroom needed [0.1, 50]
    float agentMaxClimb = 0.6f;        // highest step walked up or down [0, 20]
    float agentMaxSlopeDegrees = 45;   // steepest walkable ground [0, 89]
    float regionMinSize = 8;           // cells: islands with fewer than this squared are dropped [0, 150]
    float regionMergeSize = 20;        // cells: regions with fewer than this squared are merged [0, 150]
    float edgeMaxLength = 12;          // longest polygon edge; 0: unlimited [0, 1000]
    float edgeMaxError = 1.3f;         // cells: how far outlines may stray from the voxels [0.1, 3]
    float detailSampleDistance = 6;    // cells between height samples; 0: polygon heights only [0, 64]
    float detailSampleMaxError = 0.2f; // how far the surface may stray from the ground [0, 10]
    int tileSize = 128;                // cells per tile side; tiles bake in parallel [16, 1024]
};

// Everything a bake reads. World space; triangles counter-clockwise seen from above.
struct NavBuildInput {
    TriangleMesh walkable;  // ground agents may walk on (steep parts are left out by the slope limit)
    TriangleMesh obstacles; // static obstacles: the space they take is cut out of the mesh
    NavBakeSettings settings;
};

enum class NavBuildOutcome {
    Baked,           // baked now (and written to the cache when it is on)
    LoadedFromCache, // read from the disk cache
    Shared,          // an identical mesh was already in memory (e.g. the scene was reloaded)
    NoWalkableArea,  // nothing to walk on: the scene has no mesh, agents stay where they are
    Failed,          // the bake failed (logged): the scene keeps the mesh it had, if any
};

struct NavBuildReport {
    NavBuildOutcome outcome = NavBuildOutcome::Failed;
    uint64_t contentHash = 0;        // of the input geometry and settings
    int tileCount = 0;               // tiles holding polygons
    int polygonCount = 0;
    double seconds = 0;              // real time spent in build(): gathering, hashing, baking or loading
    std::filesystem::path cacheFile; // the cache file read or written; empty when the cache is off
    bool hasMesh() const { return polygonCount > 0; }
};

// Local avoidance between agents, from cheapest to smoothest. Static obstacles are always avoided
// through the mesh itself.
enum class NavAvoidance { None, Low, Medium, High };

// The navigation world's settings (NavMeshWorld::configure). Changing them takes effect at the next
// build; agents already walking keep going.
struct NavWorldDesc {
    bool useCache = true;
    std::filesystem::path cacheFolder{};        // empty: <engine data folder>/navcache; no data folder: no cache
    int bakeThreads = 4;                        // worker threads for a bake [1, 64]
    int initialAgentCapacity = 64;              // crowd slots per scene; doubles when full, up to maxAgents
    int maxAgents = 4096;                       // [1, 65535]
    float maxAgentRadius = 2.0f;                // larger agent radii are clamped to this [0.05, 20]
    Vec3 placementExtents{1.0f, 4.0f, 1.0f};    // half size of the box searched for the mesh around an agent
    Vec3 destinationExtents{4.0f, 200.0f, 4.0f}; // half size of the box searched around a destination
    // Every frame, cut each agent's path short where the way ahead is in plain sight. Paths are
    // already pulled tight around corners without it; this costs about a quarter more per agent.
    bool straightenPaths = false;
};

struct NavStats {
    uint64_t contentHash = 0;
    int tileCount = 0;
    int polygonCount = 0;
    int agentsOnMesh = 0;  // agents holding a crowd slot
    int agentCapacity = 0; // crowd slots allocated
};

// A build begun by NavMeshWorld::beginBuild: the bake (when one is needed) runs on a worker
// thread while the game thread goes on. Destroying an unfinished job waits for its bake and
// drops it; the scene keeps the mesh it had.
class NavBuildJob {
public:
    ~NavBuildJob();
    NavBuildJob(const NavBuildJob&) = delete;
    NavBuildJob& operator=(const NavBuildJob&) = delete;
    bool isDone() const;
    // 0..1: the share of the bake's tiles done (1 once done).
    float progress() const;
    // Valid once done.
    const NavBuildReport& report() const;

    struct State;

private:
    friend class NavMeshWorld;
    NavBuildJob();
    std::unique_ptr<State> m_state;
};

// The navigation subsystem: meshes per scene, their crowds, and the advance of every agent.
class NavMeshWorld final : public Subsystem {
public:
    explicit NavMeshWorld(Engine& engine);
    ~NavMeshWorld() override;
    NavMeshWorld(const NavMeshWorld&) = delete;
    NavMeshWorld& operator=(const NavMeshWorld&) = delete;

    void configure(const NavWorldDesc& desc);
    const NavWorldDesc& desc() const;

    // Every NavGeometrySource component (enabled, on an object whose own active flag and its
    // ancestors' are set) in creation order. Sources with broken triangles lose those triangles,
    // with a log line naming the object.
    static NavBuildInput gatherGeometry(const Scene& scene, const NavBakeSettings& settings = {});
    // Hash of the input and settings (and the mesh format); names the cache file.
    static uint64_t contentHash(const NavBuildInput& input);

    // (Re)builds the scene's mesh: shares an identical mesh already in memory, else loads
    // <cache folder>/<hash>.bin, else bakes and writes that file (a temporary file, then a rename).
    // A corrupt or truncated cache file is logged and baked again. Agents of the scene are put back
    // on the new mesh where they stand and go on to their destinations.
    NavBuildReport build(Scene& scene, const NavBakeSettings& settings = {});
    NavBuildReport build(Scene& scene, const NavBuildInput& input);
    // The same, with the bake on a worker thread: sharing, the cache read and the geometry are
    // done at once, on the game thread; poll the job once per frame (game thread) until it says
    // done, which is when the scene gets its mesh (and the cache file is written). The scene must
    // outlive the job or the job be dropped first.
    std::shared_ptr<NavBuildJob> beginBuild(Scene& scene, const NavBakeSettings& settings = {});
    // True once done. Waits up to `waitSeconds` (real time) for the bake, which leaves the CPU to
    // the bake's thread when the game shares one core with it.
    bool poll(NavBuildJob& job, float waitSeconds = 0);
    // Drops the scene's mesh; its agents leave the mesh and stay where they are.
    void clear(Scene& scene);
    bool hasMesh(const Scene& scene) const;
    NavStats stats(const Scene& scene) const;

    // The nearest point on the scene's mesh within `maxDistance` (horizontally and vertically).
    std::optional<Vec3> samplePosition(const Scene& scene, Vec3 point, float maxDistance) const;

    // Agents far from every camera (DetailLevels: kFarInterval frames or more between updates, or
    // beyond nearDistance and off screen) are stepped every kFarInterval frames only; see the level
    // of detail in NavMeshWorld.cpp.
    static constexpr int kFarInterval = 4;
    // Agents stepped at the far rate now.
    int farAgentCount() const;

    void onPhase(FramePhase phase, float seconds) override;
    // Meshes of scenes other than the new active one and the persistent one are released.
    void onSceneActivated(Scene& scene) override;

    struct Impl;

private:
    friend class NavMeshAgent;
    std::unique_ptr<Impl> m_impl;
};

struct NavMeshAgentDesc {
    float speed = 3.5f;            // top speed, m/s [0, 100]
    float angularSpeed = 120;      // degrees/s the object turns to face its velocity; 0: never turned
    float acceleration = 8;        // m/s^2 [0.01, 1000]
    bool autoBraking = true;       // slow down so as to come to rest at the stopping distance
    float stoppingDistance = 0;    // arrival distance from the destination (at least 5 cm) [0, 1000]
    float radius = 0.5f;           // for avoidance between agents [0.05, maxAgentRadius]
    float height = 2;              // [0.1, 50]
    float baseOffset = 0;          // height of the object's origin above the mesh surface
    NavAvoidance avoidance = NavAvoidance::Medium;
};

// A navigation agent. While enabled it holds a crowd slot on its scene's mesh and owns its object's
// position: after each advance the object stands at the agent's place, on the walkable ground
// itself (the triangles the mesh was baked from, where there are some under it; else the mesh's
// detail surface) plus baseOffset, and with an angular speed it is turned about the vertical toward
// its velocity.
//
// Enabling puts the agent on the mesh at once, at the nearest point to where its object stands
// (within NavWorldDesc::placementExtents); when there is none it logs once and stays off the mesh
// until it is moved, warped, or a mesh is built. Disabling frees the slot and stops the agent where it
// is; the destination is kept and resumed on enabling.
//
// Moving the object from game code (not through warp) puts the agent back on the mesh at the new
// place at the next advance, keeping its destination, as warp would.
class NavMeshAgent final : public Component {
public:
    explicit NavMeshAgent(NavMeshAgentDesc desc = {});
    ~NavMeshAgent() override;

    // Asks for a path to the nearest mesh point to `target` (within destinationExtents). False, with
    // a log line, when the agent is disabled or off the mesh, or the target is off the mesh; the
    // agent keeps what it was doing. Asking again for the same point (within 1 cm) keeps the path.
    bool setDestination(Vec3 target);
    // The destination on the mesh (where the path ends); the agent's position when it has none.
    Vec3 destination() const;
    void resetPath(); // forgets the destination; the agent slows to a stop
    // A path is being searched for (from setDestination until a later advance; long paths take a
    // few frames, during which the agent already walks the first part).
    bool pathPending() const;
    // A destination is held (walking, or arrived and waiting). An arrived agent stays arrived, even
    // when pushed, until it is given another destination.
    bool hasPath() const;
    // The path ends short of the destination (it cannot be reached); the agent walks to its end.
    bool isPathPartial() const;
    // Metres along the path's corners to its end. 0 without a destination; infinity while pending,
    // when no path was found, or when the agent is off the mesh or disabled.
    float remainingDistance() const;
    Vec3 velocity() const; // m/s; zero when off the mesh

    // A stopped agent keeps its path but slows to rest; it resumes when unstopped.
    bool isStopped() const { return m_stopped; }
    void setStopped(bool stopped) { m_stopped = stopped; }

    // Moves the agent (and its object) to the nearest mesh point to `position` at once, keeping its
    // destination. False, with a log line, when there is no mesh point near; the agent stays.
    bool warp(Vec3 position);
    bool isOnNavMesh() const;

    const NavMeshAgentDesc& settings() const { return m_desc; }
    float speed() const { return m_desc.speed; }
    void setSpeed(float metresPerSecond);
    float angularSpeed() const { return m_desc.angularSpeed; }
    void setAngularSpeed(float degreesPerSecond);
    float acceleration() const { return m_desc.acceleration; }
    void setAcceleration(float metresPerSecondSquared);
    bool autoBraking() const { return m_desc.autoBraking; }
    void setAutoBraking(bool on) { m_desc.autoBraking = on; }
    float stoppingDistance() const { return m_desc.stoppingDistance; }
    void setStoppingDistance(float metres);
    float radius() const { return m_desc.radius; }
    void setRadius(float metres);
    float height() const { return m_desc.height; }
    void setHeight(float metres);
    float baseOffset() const { return m_desc.baseOffset; }
    void setBaseOffset(float metres);
    NavAvoidance avoidance() const { return m_desc.avoidance; }
    void setAvoidance(NavAvoidance quality) { m_desc.avoidance = quality; }

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class NavMeshWorld;
    friend struct NavMeshWorld::Impl;
    void checkDesc();

    NavMeshAgentDesc m_desc;
    bool m_stopped = false;
    // What the game asked for, kept while disabled so enabling resumes it.
    bool m_wantsDestination = false;
    Vec3 m_requestedTarget{0};
    NavMeshWorld* m_world = nullptr; // set while registered
    int m_record = -1;               // index of the world's record of this agent
};

// A static box obstacle for the mesh: the box (in the object's local space, scaled and turned with
// it) is cut out of the walkable area at the next build. For scenery without colliders.
class NavBoxObstacle final : public Component, public NavGeometrySource {
public:
    explicit NavBoxObstacle(Vec3 size = Vec3{1}, Vec3 center = Vec3{0}) : m_size(size), m_center(center) {}
    void collectNavGeometry(TriangleMesh& out) const override;
    NavArea navArea() const override { return NavArea::Obstacle; }
    Vec3 size() const { return m_size; }
    Vec3 center() const { return m_center; }

private:
    Vec3 m_size;
    Vec3 m_center;
};

} // namespace engine
