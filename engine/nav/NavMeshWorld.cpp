// The navigation subsystem: gathering geometry, building (share, cache, bake), the crowds of the
// scenes, and the per-frame advance of the agents.
//
//   1. gathering and hashing
//   2. building and releasing meshes
//   3. crowds and agent slots
//   4. the advance (LateAdvance phase)
//   5. queries
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/core/Assert.h"
#include "engine/core/DetailLevels.h"
#include "engine/core/Log.h"
#include "engine/nav/NavInternal.h"

namespace engine::nav {
const dtQueryFilter& walkFilter() {
    static const dtQueryFilter filter = [] {
        dtQueryFilter f;
        f.setIncludeFlags(kWalkFlag);
        return f;
    }();
    return filter;
}
} // namespace engine::nav

namespace engine {

using nav::AgentRecord;
using nav::walkFilter;
using nav::Motion;
using nav::SceneNav;

namespace {
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kArrivalTolerance = 0.05f; // an agent counts as arrived this close, whatever its stopping distance
constexpr float kMovedEpsilon = 1e-3f;     // the object moved by game code when it is this far from where we put it
constexpr float kMaxStep = 0.1f;           // longer frames advance the crowd in several steps
constexpr int kMaxSteps = 4;
constexpr int kQueryNodes = 2048;
constexpr int kMaxStraightPath = 256;

// Avoidance quality presets (velocity samples per agent: 11, 22 and 45).
dtObstacleAvoidanceParams avoidanceParams(NavAvoidance quality) {
    dtObstacleAvoidanceParams p{};
    p.velBias = 0.5f;
    p.weightDesVel = 2.0f;
    p.weightCurVel = 0.75f;
    p.weightSide = 0.75f;
    p.weightToi = 2.5f;
    p.horizTime = 2.5f;
    p.gridSize = 33;
    p.adaptiveRings = 2;
    switch (quality) {
    case NavAvoidance::None:
    case NavAvoidance::Low:
        p.adaptiveDivs = 5;
        p.adaptiveDepth = 1;
        break;
    case NavAvoidance::Medium:
        p.adaptiveDivs = 5;
        p.adaptiveDepth = 2;
        break;
    case NavAvoidance::High:
        p.adaptiveDivs = 7;
        p.adaptiveDepth = 3;
        break;
    }
    return p;
}

Vec3 toVec(const float* p) { return {p[0], p[1], p[2]}; }

bool activeChain(const GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (!t->gameObject().activeSelf()) return false;
    return true;
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Appends `part` to `out`, leaving out triangles that name missing vertices or non-finite points.
// A clean part handed to an empty `out` is moved, not copied (the usual case: one terrain).
void appendChecked(TriangleMesh&& part, TriangleMesh& out, const std::string& who) {
    const size_t n = part.vertices.size();
    const size_t whole = part.indices.size() / 3 * 3;
    auto broken = [&](size_t i) {
        const uint32_t a = part.indices[i], b = part.indices[i + 1], c = part.indices[i + 2];
        return a >= n || b >= n || c >= n || !finite(part.vertices[a]) || !finite(part.vertices[b]) ||
               !finite(part.vertices[c]);
    };
    size_t dropped = 0;
    for (size_t i = 0; i < whole; i += 3) dropped += broken(i);
    if (dropped > 0 || whole != part.indices.size())
        logError("navigation geometry of {}: left out {} broken triangles (missing vertices or non-finite points){}",
                 who, dropped, whole != part.indices.size() ? " and a trailing partial triangle" : "");
    if (dropped == 0 && whole == part.indices.size() && out.vertices.empty() && out.indices.empty()) {
        out = std::move(part);
        return;
    }
    const size_t base = out.vertices.size();
    out.vertices.insert(out.vertices.end(), part.vertices.begin(), part.vertices.end());
    out.indices.reserve(out.indices.size() + whole);
    for (size_t i = 0; i < whole; i += 3) {
        if (broken(i)) continue;
        for (size_t k = 0; k < 3; ++k) out.indices.push_back(static_cast<uint32_t>(base + part.indices[i + k]));
    }
}

bool isClean(const TriangleMesh& m) {
    if (m.indices.size() % 3 != 0) return false;
    for (uint32_t i : m.indices)
        if (i >= m.vertices.size()) return false;
    for (const Vec3& v : m.vertices)
        if (!finite(v)) return false;
    return true;
}

void hashSettings(nav::Hasher& h, const NavBakeSettings& s) {
    for (float f : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlopeDegrees,
                    s.regionMinSize, s.regionMergeSize, s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance,
                    s.detailSampleMaxError})
        h.value(f);
    h.value(s.tileSize);
}

void hashMesh(nav::Hasher& h, const TriangleMesh& m) {
    h.value(static_cast<uint64_t>(m.vertices.size()));
    if (!m.vertices.empty()) h.bytes(m.vertices.data(), m.vertices.size() * sizeof(Vec3));
    h.value(static_cast<uint64_t>(m.indices.size()));
    if (!m.indices.empty()) h.bytes(m.indices.data(), m.indices.size() * sizeof(uint32_t));
}

std::string describe(const NavMeshAgent& a) { return fmt::format("NavMeshAgent on \"{}\"", a.gameObject().path()); }
} // namespace

// ---- 1. gathering and hashing ------------------------------------------------------------------

NavMeshWorld::NavMeshWorld(Engine& engine) : m_impl(std::make_unique<Impl>(engine)) {}

NavMeshWorld::~NavMeshWorld() {
    // Agents may outlive the world (objects are usually gone first): they must not call back.
    for (AgentRecord& r : m_impl->records)
        if (r.agent) {
            r.agent->m_world = nullptr;
            r.agent->m_record = -1;
        }
}

void NavMeshWorld::configure(const NavWorldDesc& desc) {
    NavWorldDesc d = desc;
    auto clampInt = [](int& v, int lo, int hi, const char* name) {
        if (v >= lo && v <= hi) return;
        logWarning("navigation: {} = {} is outside [{}, {}]", name, v, lo, hi);
        v = std::clamp(v, lo, hi);
    };
    clampInt(d.bakeThreads, 1, 64, "bakeThreads");
    clampInt(d.maxAgents, 1, 65535, "maxAgents");
    clampInt(d.initialAgentCapacity, 1, d.maxAgents, "initialAgentCapacity");
    if (!(d.maxAgentRadius >= 0.05f && d.maxAgentRadius <= 20.0f)) {
        logWarning("navigation: maxAgentRadius = {} is outside [0.05, 20]", d.maxAgentRadius);
        d.maxAgentRadius = std::isfinite(d.maxAgentRadius) ? std::clamp(d.maxAgentRadius, 0.05f, 20.0f) : 2.0f;
    }
    for (Vec3* e : {&d.placementExtents, &d.destinationExtents})
        if (!finite(*e) || e->x <= 0 || e->y <= 0 || e->z <= 0) {
            logWarning("navigation: search extents must be positive; using (1, 4, 1)");
            *e = Vec3{1, 4, 1};
        }
    m_impl->desc = d;
}

const NavWorldDesc& NavMeshWorld::desc() const { return m_impl->desc; }

NavBuildInput NavMeshWorld::gatherGeometry(const Scene& scene, const NavBakeSettings& settings) {
    NavBuildInput input;
    input.settings = settings;
    for (GameObject* o : scene.allObjects()) {
        // During a scene build nothing is active in the hierarchy yet: the objects' own flags decide.
        if (o->isDestroyed() || !activeChain(*o)) continue;
        for (const auto& c : o->components()) {
            if (c->isDestroyed() || !c->enabled()) continue;
            const auto* source = dynamic_cast<const NavGeometrySource*>(c.get());
            if (!source) continue;
            TriangleMesh part;
            source->collectNavGeometry(part);
            const bool walkable = source->navArea() == NavArea::Walkable;
            appendChecked(std::move(part), walkable ? input.walkable : input.obstacles,
                          fmt::format("{} on \"{}\"", c->typeName(), o->path()));
        }
    }
    return input;
}

uint64_t NavMeshWorld::contentHash(const NavBuildInput& input) {
    nav::Hasher h;
    h.value(nav::kFormatVersion);
    h.value(static_cast<uint32_t>(sizeof(dtPolyRef)));
    h.value(static_cast<uint32_t>(DT_NAVMESH_VERSION));
    hashSettings(h, input.settings);
    hashMesh(h, input.walkable);
    hashMesh(h, input.obstacles);
    return h.result();
}

// ---- 2. building and releasing meshes ----------------------------------------------------------

NavBuildReport NavMeshWorld::build(Scene& scene, const NavBakeSettings& settings) {
    const auto start = std::chrono::steady_clock::now();
    NavBuildReport report = m_impl->build(scene, gatherGeometry(scene, settings));
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return report;
}

NavBuildReport NavMeshWorld::build(Scene& scene, const NavBuildInput& input) {
    const auto start = std::chrono::steady_clock::now();
    NavBuildReport report = m_impl->build(scene, input);
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return report;
}

std::filesystem::path NavMeshWorld::Impl::cacheFolder() const {
    if (!desc.useCache) return {};
    if (!desc.cacheFolder.empty()) return desc.cacheFolder;
    if (engine.dataFolder().empty()) return {};
    return engine.dataFolder() / "navcache";
}

// A build, in steps: (1) the input checked and hashed; (2) an identical mesh already in memory
// is shared; (3) else the disk cache is read; (4) else the input is baked (here, or on a worker
// thread for beginBuild), (5) the bake is written to the cache and the mesh set on the scene.

NavBuildReport NavMeshWorld::Impl::build(Scene& scene, NavBuildInput given) {
    NavBuildJob::State job;
    job.scene = &scene;
    job.start = std::chrono::steady_clock::now();
    checkInput(job, std::move(given));
    if (shareFromMemory(job) || loadFromCache(job)) return job.report;
    finishBake(job, nav::bake(job.input, desc.bakeThreads));
    return job.report;
}

double NavMeshWorld::Impl::elapsedMs(const NavBuildJob::State& job) const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - job.start).count();
}

NavBuildReport& NavMeshWorld::Impl::settle(NavBuildJob::State& job, NavBuildOutcome outcome,
                                           const std::shared_ptr<nav::MeshData>& mesh) {
    job.report.outcome = outcome;
    if (mesh) {
        job.report.polygonCount = mesh->polygonCount;
        job.report.tileCount = static_cast<int>(mesh->tiles.size());
    }
    job.done = true;
    job.progress = 1;
    return job.report;
}

void NavMeshWorld::Impl::checkInput(NavBuildJob::State& job, NavBuildInput given) {
    job.where = fmt::format("scene \"{}\"", job.scene->name());
    // Settings in range and triangles that name real, finite vertices.
    const NavBakeSettings settings = nav::checkedSettings(given.settings, job.where);
    const bool clean = isClean(given.walkable) && isClean(given.obstacles);
    if (clean) {
        job.input = std::move(given);
        job.input.settings = settings;
    } else {
        job.input.settings = settings;
        appendChecked(std::move(given.walkable), job.input.walkable, job.where + " (walkable input)");
        appendChecked(std::move(given.obstacles), job.input.obstacles, job.where + " (obstacle input)");
    }
    job.report.contentHash = contentHash(job.input);
}

bool NavMeshWorld::Impl::shareFromMemory(NavBuildJob::State& job) {
    // An identical mesh in memory (the same scene being loaded again) is shared as it is.
    for (const auto& sn : scenes)
        if (sn->mesh && sn->mesh->contentHash == job.report.contentHash) {
            std::shared_ptr<nav::MeshData> mesh = sn->mesh;
            setMesh(*job.scene, mesh);
            logInfo("navigation: {} shares the mesh {:016x} already in memory", job.where, job.report.contentHash);
            settle(job, NavBuildOutcome::Shared, mesh);
            return true;
        }
    return false;
}

bool NavMeshWorld::Impl::loadFromCache(NavBuildJob::State& job) {
    const std::filesystem::path folder = cacheFolder();
    if (desc.useCache && folder.empty() && !loggedNoCacheFolder) {
        logInfo("navigation: the engine has no data folder; meshes are baked without a disk cache");
        loggedNoCacheFolder = true;
    }
    if (folder.empty()) return false;
    NavBuildReport& report = job.report;
    report.cacheFile = folder / nav::cacheFileName(report.contentHash);
    nav::BakedMesh cached;
    std::string why;
    switch (nav::readCacheFile(report.cacheFile, report.contentHash, job.input, cached, why)) {
    case nav::CacheRead::Loaded:
        if (auto mesh = nav::makeMesh(report.contentHash, std::move(cached), why)) {
            addGround(*mesh, job.input);
            setMesh(*job.scene, mesh);
            logInfo("navigation: {} loaded {} in {:.1f} ms: {} tiles, {} polygons", job.where, report.cacheFile.string(),
                    elapsedMs(job), mesh->tiles.size(), mesh->polygonCount);
            settle(job, NavBuildOutcome::LoadedFromCache, mesh);
            return true;
        }
        logWarning("navigation: cache file {} is unusable ({}); baking again", report.cacheFile.string(), why);
        break;
    case nav::CacheRead::Corrupt:
        logWarning("navigation: cache file {} is unusable ({}); baking again", report.cacheFile.string(), why);
        break;
    case nav::CacheRead::Missing:
        break;
    }
    return false;
}

void NavMeshWorld::Impl::finishBake(NavBuildJob::State& job, nav::BakeResult baked) {
    Scene& scene = *job.scene;
    if (baked.status == nav::BakeStatus::NoWalkableArea) {
        logError("navigation: {} has no walkable area: {}; its agents stay where they are", job.where, baked.message);
        if (SceneNav* sn = sceneNav(&scene)) release(*sn);
        settle(job, NavBuildOutcome::NoWalkableArea, nullptr);
        return;
    }
    if (baked.status == nav::BakeStatus::Failed) {
        logError("navigation: baking {} failed: {}{}", job.where, baked.message,
                 hasMeshFor(scene) ? "; it keeps its previous mesh" : "");
        settle(job, NavBuildOutcome::Failed, nullptr);
        return;
    }
    if (!job.report.cacheFile.empty()) {
        std::string why;
        if (!nav::writeCacheFile(job.report.cacheFile, job.report.contentHash, baked.mesh, why))
            logWarning("navigation: could not cache the mesh of {}: {}", job.where, why);
    }
    std::string why;
    auto mesh = nav::makeMesh(job.report.contentHash, std::move(baked.mesh), why);
    if (!mesh) {
        logError("navigation: baking {} failed: {}", job.where, why);
        settle(job, NavBuildOutcome::Failed, nullptr);
        return;
    }
    addGround(*mesh, job.input);
    setMesh(scene, mesh);
    logInfo("navigation: {} baked in {:.1f} ms: {} tiles, {} polygons", job.where, elapsedMs(job), mesh->tiles.size(),
            mesh->polygonCount);
    settle(job, NavBuildOutcome::Baked, mesh);
}

// ---- the job ------------------------------------------------------------------------------------

NavBuildJob::NavBuildJob() : m_state(std::make_unique<State>()) {}
NavBuildJob::~NavBuildJob() {
    // A bake still running reads the job's input: wait for it before the input goes.
    if (m_state && m_state->bake.valid()) m_state->bake.wait();
}
bool NavBuildJob::isDone() const { return m_state->done; }
float NavBuildJob::progress() const { return m_state->done ? 1.0f : m_state->progress.load(); }
const NavBuildReport& NavBuildJob::report() const { return m_state->report; }

std::shared_ptr<NavBuildJob> NavMeshWorld::beginBuild(Scene& scene, const NavBakeSettings& settings) {
    std::shared_ptr<NavBuildJob> job(new NavBuildJob());
    NavBuildJob::State& state = *job->m_state;
    state.scene = &scene;
    state.start = std::chrono::steady_clock::now();
    m_impl->checkInput(state, gatherGeometry(scene, settings));
    if (m_impl->shareFromMemory(state) || m_impl->loadFromCache(state)) {
        state.report.seconds = m_impl->elapsedMs(state) / 1000.0;
        return job;
    }
    const int threads = m_impl->desc.bakeThreads;
    NavBuildJob::State* s = &state;
    // The worker reads only the job's own input and writes its progress; the result comes back
    // through the future and is used on the game thread.
    state.bake = std::async(std::launch::async, [s, threads] { return nav::bake(s->input, threads, &s->progress); });
    return job;
}

bool NavMeshWorld::poll(NavBuildJob& job, float waitSeconds) {
    NavBuildJob::State& state = *job.m_state;
    if (state.done) return true;
    const auto wait = std::chrono::duration<float>(std::max(0.0f, waitSeconds));
    if (!state.bake.valid() || state.bake.wait_for(wait) != std::future_status::ready) return false;
    m_impl->finishBake(state, state.bake.get());
    state.report.seconds = m_impl->elapsedMs(state) / 1000.0;
    return true;
}

void NavMeshWorld::Impl::addGround(nav::MeshData& mesh, const NavBuildInput& input) {
    mesh.ground.build(input.walkable);
    const NavBakeSettings& s = input.settings;
    // The mesh surface strays from the ground by the voxel height, the detail error and, on
    // slopes, up to about a climb step. With polygon heights only (no detail sampling) a polygon
    // spans a whole slope: allow it an agent's height more.
    mesh.groundTolerance = s.agentMaxClimb + s.detailSampleMaxError + 2 * s.cellHeight + 0.25f;
    if (s.detailSampleDistance < 0.9f) mesh.groundTolerance += s.agentHeight;
}

bool NavMeshWorld::Impl::hasMeshFor(const Scene& scene) const {
    const SceneNav* sn = sceneNav(&scene);
    return sn && sn->mesh;
}

SceneNav* NavMeshWorld::Impl::sceneNav(const Scene* scene) const {
    for (const auto& sn : scenes)
        if (sn->scene == scene) return sn.get();
    return nullptr;
}

void NavMeshWorld::Impl::setMesh(Scene& scene, std::shared_ptr<nav::MeshData> mesh) {
    SceneNav* sn = sceneNav(&scene);
    if (!sn) {
        scenes.push_back(std::make_unique<SceneNav>());
        sn = scenes.back().get();
        sn->scene = &scene;
    }
    // Agents on the old mesh leave it; they are put back on the new one where they stand.
    for (AgentRecord& r : records)
        if (r.agent && r.nav == sn) leaveCrowd(r);
    sn->crowd.reset();
    sn->query.reset(dtAllocNavMeshQuery());
    sn->mesh = std::move(mesh);
    ++placementEpoch;
    if (!sn->query || dtStatusFailed(sn->query->init(sn->mesh->mesh.get(), kQueryNodes)) ||
        !makeCrowd(*sn, desc.initialAgentCapacity)) {
        logError("navigation: out of memory making the crowd of scene \"{}\"", scene.name());
        sn->mesh.reset();
        return;
    }
    for (AgentRecord& r : records)
        if (r.agent && !r.nav && &r.agent->gameObject().scene() == &scene && place(r, r.agent->transform().position(), false))
            resumeDestination(r);
}

void NavMeshWorld::Impl::release(SceneNav& sn) {
    for (AgentRecord& r : records)
        if (r.agent && r.nav == &sn) {
            leaveCrowd(r);
            r.placementFailed = true;
            r.failedEpoch = placementEpoch;
            r.failedPosition = r.agent->transform().position();
        }
    scenes.erase(std::remove_if(scenes.begin(), scenes.end(), [&](const auto& p) { return p.get() == &sn; }),
                 scenes.end());
}

void NavMeshWorld::clear(Scene& scene) {
    if (SceneNav* sn = m_impl->sceneNav(&scene)) m_impl->release(*sn);
}

bool NavMeshWorld::hasMesh(const Scene& scene) const { return m_impl->hasMeshFor(scene); }

NavStats NavMeshWorld::stats(const Scene& scene) const {
    NavStats s;
    const SceneNav* sn = m_impl->sceneNav(&scene);
    if (!sn || !sn->mesh) return s;
    s.contentHash = sn->mesh->contentHash;
    s.tileCount = static_cast<int>(sn->mesh->tiles.size());
    s.polygonCount = sn->mesh->polygonCount;
    s.agentCapacity = sn->capacity;
    for (const AgentRecord& r : m_impl->records)
        if (r.agent && r.nav == sn) ++s.agentsOnMesh;
    return s;
}

void NavMeshWorld::onSceneActivated(Scene& scene) {
    // Scenes other than these two are gone (or on their way): their pointers must not be kept.
    Scene* persistent = &m_impl->engine.persistentScene();
    std::vector<SceneNav*> stale;
    for (const auto& sn : m_impl->scenes)
        if (sn->scene != &scene && sn->scene != persistent) stale.push_back(sn.get());
    for (SceneNav* sn : stale) m_impl->release(*sn);
}

// ---- 3. crowds and agent slots -----------------------------------------------------------------

bool NavMeshWorld::Impl::makeCrowd(SceneNav& sn, int capacity) {
    // Agents already in the old crowd move to the new one where they are, with their velocity.
    struct Moved {
        AgentRecord* record;
        Vec3 position;
        Vec3 velocity;
    };
    std::vector<Moved> moved;
    if (sn.crowd)
        for (AgentRecord& r : records)
            if (r.agent && r.nav == &sn) {
                const dtCrowdAgent* ca = sn.crowd->getAgent(r.crowdIndex);
                moved.push_back({&r, toVec(ca->npos), toVec(ca->vel)});
            }

    std::unique_ptr<dtCrowd, nav::CrowdDeleter> crowd(dtAllocCrowd());
    if (!crowd || !crowd->init(capacity, desc.maxAgentRadius, sn.mesh->mesh.get())) return false;
    for (NavAvoidance q : {NavAvoidance::Low, NavAvoidance::Medium, NavAvoidance::High}) {
        const dtObstacleAvoidanceParams p = avoidanceParams(q);
        crowd->setObstacleAvoidanceParams(static_cast<int>(q) - 1, &p);
    }
    for (Moved& m : moved) {
        AgentRecord& r = *m.record;
        const dtCrowdAgentParams params = crowdParams(*r.agent, r.agent->speed());
        r.crowdIndex = crowd->addAgent(&m.position.x, &params);
        WS_ASSERT(r.crowdIndex >= 0 && "a larger crowd holds every agent of the smaller one");
        dtCrowdAgent* ca = crowd->getEditableAgent(r.crowdIndex);
        ca->vel[0] = m.velocity.x;
        ca->vel[1] = m.velocity.y;
        ca->vel[2] = m.velocity.z;
        if (r.motion == Motion::Path) crowd->requestMoveTarget(r.crowdIndex, r.targetRef, &r.target.x);
    }
    sn.crowd = std::move(crowd);
    sn.capacity = capacity;
    return true;
}

dtCrowdAgentParams NavMeshWorld::Impl::crowdParams(const NavMeshAgent& a, float maxSpeed, bool far) const {
    const NavMeshAgentDesc& d = a.settings();
    dtCrowdAgentParams p{};
    p.radius = std::min(d.radius, desc.maxAgentRadius);
    p.height = d.height;
    p.maxAcceleration = d.acceleration;
    p.maxSpeed = maxSpeed;
    // Neighbours and walls are looked for within this range; it drives the cost of avoidance.
    p.collisionQueryRange = p.radius * 8.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 0;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO;
    if (desc.straightenPaths) p.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
    // Far agents walk without avoidance: nobody sees them swerve, and it is most of a crowd's cost.
    if (d.avoidance != NavAvoidance::None && !far) {
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        p.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(d.avoidance) - 1);
    }
    p.queryFilterType = 0;
    return p;
}

int NavMeshWorld::Impl::registerAgent(NavMeshAgent& agent) {
    int index;
    if (!freeRecords.empty()) {
        index = freeRecords.back();
        freeRecords.pop_back();
    } else {
        index = static_cast<int>(records.size());
        records.emplace_back();
    }
    records[static_cast<size_t>(index)] = AgentRecord{};
    records[static_cast<size_t>(index)].agent = &agent;
    return index;
}

void NavMeshWorld::Impl::unregisterAgent(int index) {
    AgentRecord& r = records[static_cast<size_t>(index)];
    leaveCrowd(r);
    r = AgentRecord{};
    freeRecords.push_back(index);
}

void NavMeshWorld::Impl::setFar(AgentRecord& r, bool far) {
    if (r.far == far) return;
    r.far = far;
    farCount += far ? 1 : -1;
}

void NavMeshWorld::Impl::leaveCrowd(AgentRecord& r) {
    setFar(r, false);
    if (r.nav && r.nav->crowd && r.crowdIndex >= 0) {
        r.nav->crowd->removeAgent(r.crowdIndex);
        ++placementEpoch;
    }
    r.nav = nullptr;
    r.crowdIndex = -1;
    r.motion = Motion::None;
    r.pathPoints.clear();
    r.groundFor = Vec3{NAN};
    r.groundTriangle = ~0u;
}

bool NavMeshWorld::Impl::place(AgentRecord& r, Vec3 position, bool alwaysLog) {
    NavMeshAgent& a = *r.agent;
    WS_ASSERT(!r.nav && "place() is for agents off the mesh");
    auto fail = [&](const std::string& why) {
        // Once per episode: an object moved every frame while off the mesh logs only the first time.
        if (alwaysLog || !r.placementFailed)
            logWarning("{}: {}; it stays where it is, off the navigation mesh", describe(a), why);
        r.placementFailed = true;
        r.failedEpoch = placementEpoch;
        r.failedPosition = position;
        return false;
    };
    SceneNav* sn = sceneNav(&a.gameObject().scene());
    if (!sn || !sn->mesh) return fail(fmt::format("scene \"{}\" has no navigation mesh", a.gameObject().scene().name()));

    const Vec3 ground = position - Vec3{0, a.baseOffset(), 0};
    dtPolyRef ref = 0;
    Vec3 nearest{0};
    sn->query->findNearestPoly(&ground.x, &desc.placementExtents.x, &walkFilter(), &ref, &nearest.x);
    if (!ref)
        return fail(fmt::format("no navigation mesh within ({}, {}, {}) m of ({:.2f}, {:.2f}, {:.2f})",
                                desc.placementExtents.x, desc.placementExtents.y, desc.placementExtents.z, position.x,
                                position.y, position.z));

    const dtCrowdAgentParams params = crowdParams(a, a.speed());
    int index = sn->crowd->addAgent(&nearest.x, &params);
    while (index < 0 && sn->capacity < desc.maxAgents) {
        if (!makeCrowd(*sn, std::min(sn->capacity * 2, desc.maxAgents)))
            return fail("out of memory growing the crowd");
        index = sn->crowd->addAgent(&nearest.x, &params);
    }
    if (index < 0) return fail(fmt::format("the crowd of scene \"{}\" is full ({} agents)", sn->scene->name(), sn->capacity));

    r.nav = sn;
    r.crowdIndex = index;
    r.motion = Motion::None;
    r.placementFailed = false;
    r.loggedOffMeshRequest = false;
    r.pathPoints.clear();
    putObject(r, toVec(sn->crowd->getAgent(index)->npos));
    return true;
}

bool NavMeshWorld::Impl::findTarget(const SceneNav& sn, Vec3 target, dtPolyRef& ref, Vec3& onMesh) const {
    ref = 0;
    if (!finite(target)) return false;
    sn.query->findNearestPoly(&target.x, &desc.destinationExtents.x, &walkFilter(), &ref, &onMesh.x);
    return ref != 0;
}

bool NavMeshWorld::Impl::requestTarget(AgentRecord& r, Vec3 target) {
    setFar(r, false); // a new request is followed at the full rate until its path is known
    dtPolyRef ref = 0;
    Vec3 onMesh{0};
    if (!findTarget(*r.nav, target, ref, onMesh)) return false;
    r.targetRef = ref;
    r.target = onMesh;
    r.pathEnd = onMesh;
    r.partial = false;
    r.motion = Motion::Path;
    r.pathPoints.clear();
    r.nav->crowd->requestMoveTarget(r.crowdIndex, ref, &onMesh.x);
    return true;
}

void NavMeshWorld::Impl::resumeDestination(AgentRecord& r) {
    NavMeshAgent& a = *r.agent;
    if (!a.m_wantsDestination || !r.nav) return;
    if (!requestTarget(r, a.m_requestedTarget)) {
        logWarning("{}: its destination ({:.2f}, {:.2f}, {:.2f}) is off the navigation mesh; it stays where it is",
                   describe(a), a.m_requestedTarget.x, a.m_requestedTarget.y, a.m_requestedTarget.z);
        r.motion = Motion::Failed;
    }
}

void NavMeshWorld::Impl::putObject(AgentRecord& r, Vec3 crowdPosition) {
    Transform& t = r.agent->transform();
    Vec3 want = crowdPosition;
    const nav::MeshData& mesh = *r.nav->mesh;
    if (!mesh.ground.empty()) {
        // Standing agents keep the height found for them.
        if (crowdPosition != r.groundFor) {
            r.groundFor = crowdPosition;
            r.groundY = mesh.ground.heightAt(crowdPosition.x, crowdPosition.z, crowdPosition.y, mesh.groundTolerance,
                                               r.groundTriangle)
                            .value_or(crowdPosition.y);
        }
        want.y = r.groundY;
    }
    want.y += r.agent->baseOffset();
    const Vec3 now = t.position();
    if (glm::dot(want - now, want - now) > 1e-12f) t.setPosition(want);
    r.writtenPosition = t.position();
    r.writtenStamp = t.changeStamp();
}

// ---- 4. the advance ----------------------------------------------------------------------------

int NavMeshWorld::farAgentCount() const { return m_impl->farCount; }

void NavMeshWorld::onPhase(FramePhase phase, float seconds) {
    if (phase == FramePhase::LateAdvance) m_impl->advance(seconds);
}

float NavMeshWorld::Impl::cornerDistance(const dtCrowdAgent& ca, bool& reachesEnd) const {
    float d = 0;
    Vec3 p = toVec(ca.npos);
    for (int i = 0; i < ca.ncorners; ++i) {
        const Vec3 c = toVec(&ca.cornerVerts[i * 3]);
        d += glm::length(c - p);
        p = c;
    }
    reachesEnd = ca.ncorners == 0 || (ca.cornerFlags[ca.ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
    if (ca.ncorners == 0) d = glm::length(toVec(ca.corridor.getTarget()) - toVec(ca.npos));
    return d;
}

namespace {
bool isPending(const dtCrowdAgent& ca) {
    return ca.targetState == DT_CROWDAGENT_TARGET_REQUESTING || ca.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ca.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

float arrivalDistance(const NavMeshAgent& a) { return std::max(a.stoppingDistance(), kArrivalTolerance); }

// Speed from which the agent can still come to rest within `distance` at its acceleration.
float brakingSpeed(const NavMeshAgent& a, float distance) {
    return std::sqrt(2.0f * a.acceleration() * std::max(0.0f, distance));
}

// Beyond this remaining distance the crowd's own steering is used; within it the agent steers
// straight at the end (the crowd would otherwise slow every agent down over its last two radii).
float approachRange(const NavMeshAgent& a) {
    const float braking = a.speed() * a.speed() / (2.0f * a.acceleration());
    return std::max(2.0f * a.radius(), 0.5f) + arrivalDistance(a) + braking;
}
} // namespace

bool NavMeshWorld::Impl::mayGoFar(const AgentRecord& r) const {
    if (!r.nav || !r.nav->crowd || r.crowdIndex < 0 || !r.nav->scene->isLive()) return false;
    const dtCrowdAgent& ca = *r.nav->crowd->getAgent(r.crowdIndex);
    if (ca.state != DT_CROWDAGENT_STATE_WALKING) return false;
    switch (r.motion) {
    case Motion::Path: return !isPending(ca) && ca.targetState == DT_CROWDAGENT_TARGET_VALID;
    case Motion::None:
    case Motion::Arrived:
    case Motion::Failed: return true;
    case Motion::Approach: return false;
    }
    return false;
}

void NavMeshWorld::Impl::arrive(AgentRecord& r) {
    r.nav->crowd->resetMoveTarget(r.crowdIndex);
    r.motion = Motion::Arrived;
    r.pathPoints.clear();
}

void NavMeshWorld::Impl::preStep(AgentRecord& r) {
    NavMeshAgent& a = *r.agent;
    Transform& t = a.transform();

    if (!r.nav) {
        // Off the mesh: try again once the mesh or the object's place has changed.
        const Vec3 pos = t.position();
        if (r.placementFailed && r.failedEpoch == placementEpoch &&
            glm::length(pos - r.failedPosition) < kMovedEpsilon)
            return;
        if (place(r, pos, false)) resumeDestination(r);
        return;
    }
    if (!r.nav->scene->isLive()) return;

    // Moved by game code (or moved to another scene): put back on the mesh where it now is.
    const bool otherScene = &a.gameObject().scene() != r.nav->scene;
    if (t.changeStamp() != r.writtenStamp || otherScene) {
        const Vec3 pos = t.position();
        if (otherScene || glm::length(pos - r.writtenPosition) > kMovedEpsilon) {
            leaveCrowd(r);
            if (place(r, pos, false)) resumeDestination(r);
            return;
        }
        r.writtenStamp = t.changeStamp(); // turned or scaled only
    }

    dtCrowd& crowd = *r.nav->crowd;
    dtCrowdAgent* ca = crowd.getEditableAgent(r.crowdIndex);
    float speed = a.isStopped() ? 0.0f : a.speed();
    if (r.motion == Motion::Path && a.autoBraking() && !isPending(*ca)) {
        bool reachesEnd = false;
        const float d = cornerDistance(*ca, reachesEnd);
        if (reachesEnd) speed = std::min(speed, brakingSpeed(a, d - arrivalDistance(a)));
    } else if (r.motion == Motion::Approach) {
        Vec3 offset = r.pathEnd - toVec(ca->npos);
        offset.y = 0;
        const float distance = glm::length(offset);
        float v = speed;
        if (a.autoBraking()) v = std::min(v, brakingSpeed(a, distance - arrivalDistance(a)));
        const Vec3 dir = distance > 1e-4f ? offset / distance : Vec3{0};
        r.approachDirection = dir;
        const Vec3 vel = dir * v;
        crowd.requestMoveVelocity(r.crowdIndex, &vel.x);
    }
    // Pushed only when they change: most agents walk at one speed for many frames.
    const dtCrowdAgentParams params = crowdParams(a, speed, r.far);
    if (std::memcmp(&params, &ca->params, sizeof(params)) != 0) crowd.updateAgentParameters(r.crowdIndex, &params);
}

void NavMeshWorld::Impl::postStep(AgentRecord& r, float seconds) {
    if (!r.nav || !r.nav->scene->isLive()) return;
    NavMeshAgent& a = *r.agent;
    dtCrowd& crowd = *r.nav->crowd;
    const dtCrowdAgent& ca = *crowd.getAgent(r.crowdIndex);
    if (ca.state == DT_CROWDAGENT_STATE_INVALID) {
        // The crowd lost the agent's polygon and found none near: it leaves the mesh where it is.
        leaveCrowd(r);
        if (place(r, a.transform().position(), false)) resumeDestination(r);
        return;
    }
    const Vec3 pos = toVec(ca.npos);
    putObject(r, pos);

    const Vec3 vel = toVec(ca.vel);
    const float horizontal = std::sqrt(vel.x * vel.x + vel.z * vel.z);
    if (a.angularSpeed() > 0 && horizontal > 0.1f && seconds > 0) {
        Transform& t = a.transform();
        const Vec3 f = t.forward();
        if (f.x * f.x + f.z * f.z > 1e-6f) {
            float delta = std::atan2(vel.x, vel.z) - std::atan2(f.x, f.z);
            delta = std::remainder(delta, 2.0f * glm::pi<float>());
            const float step = glm::radians(a.angularSpeed()) * seconds;
            delta = std::clamp(delta, -step, step);
            t.setRotation(glm::angleAxis(delta, kUp) * t.rotation());
            r.writtenStamp = t.changeStamp();
        }
    }

    switch (r.motion) {
    case Motion::Path: {
        if (isPending(ca)) break;
        if (ca.targetState != DT_CROWDAGENT_TARGET_VALID) {
            // Asked again every frame, the same point logs once.
            if (!r.hasRejectedTarget || glm::length(r.rejectedTarget - a.m_requestedTarget) >= 0.01f)
                logWarning("{}: no path to ({:.2f}, {:.2f}, {:.2f}); it stays where it is", describe(a), r.target.x,
                           r.target.y, r.target.z);
            r.hasRejectedTarget = true;
            r.rejectedTarget = a.m_requestedTarget;
            crowd.resetMoveTarget(r.crowdIndex);
            r.motion = Motion::Failed;
            break;
        }
        bool reachesEnd = false;
        const float d = cornerDistance(ca, reachesEnd);
        if (!reachesEnd) break;
        r.pathEnd = toVec(ca.corridor.getTarget());
        r.partial = ca.corridor.getLastPoly() != r.targetRef;
        if (d <= arrivalDistance(a)) {
            arrive(r);
        } else if (ca.ncorners <= 1 && d <= approachRange(a)) {
            r.motion = Motion::Approach;
            r.approachStart = d;
            r.approachDirection = Vec3{0};
        }
        break;
    }
    case Motion::Approach: {
        Vec3 offset = r.pathEnd - pos;
        const float distance = glm::length(offset);
        offset.y = 0;
        const bool passed = glm::dot(offset, r.approachDirection) < 0;
        if (distance <= arrivalDistance(a) || passed) {
            arrive(r);
            break;
        }
        // Pushed away or around a corner: back to following a path.
        float hitT = 0;
        float normal[3];
        dtPolyRef visited[8];
        int visitedCount = 0;
        r.nav->query->raycast(ca.corridor.getFirstPoly(), ca.npos, &r.pathEnd.x, &walkFilter(), &hitT, normal, visited,
                              &visitedCount, 8);
        if (distance > r.approachStart + 1.0f || hitT < 1.0f) {
            r.motion = Motion::Path;
            crowd.requestMoveTarget(r.crowdIndex, r.targetRef, &r.target.x);
        }
        break;
    }
    case Motion::None:
    case Motion::Arrived:
    case Motion::Failed:
        break;
    }
}

// Level of detail. An agent far from every camera (DetailLevels: four frames or more between
// updates, or two and off screen) that walks a known path or stands is "far": it is stepped only
// every kFarInterval frames, with its group, by the game time the group gathered meanwhile, and
// without avoidance.
// The agent's group is its record index modulo kFarInterval, one group a frame, and an agent
// changes between near and far only on its group's frame, so no game time is lost or counted twice
// in the change. A request from game code (a destination, a warp, a reset) brings it back to the
// full rate at once. Between its steps a far agent's object stays where it was put, and game code
// moving it is noticed at its next step, before the crowd moves it.
void NavMeshWorld::Impl::advance(float seconds) {
    ++frame;
    const int group = static_cast<int>(frame % kFarInterval);
    for (float& gathered : farSeconds) gathered += seconds;
    const float groupSeconds = farSeconds[group];
    farSeconds[group] = 0;
    auto stepsNow = [&](size_t i, const AgentRecord& r) {
        return !r.far || static_cast<int>(i % kFarInterval) == group;
    };
    // No game code runs during the advance, so the record list cannot change under these loops
    // (place() may grow a crowd, which keeps every record).
    for (size_t i = 0; i < records.size(); ++i)
        if (AgentRecord& r = records[i]; r.agent && stepsNow(i, r)) preStep(r);
    stepCrowds(seconds, group, groupSeconds);
    DetailLevels* detail = engine.findSubsystem<DetailLevels>();
    for (size_t i = 0; i < records.size(); ++i) {
        AgentRecord& r = records[i];
        if (!r.agent || !stepsNow(i, r)) continue;
        postStep(r, r.far ? groupSeconds : seconds);
        if (static_cast<int>(i % kFarInterval) != group || !r.agent) continue;
        bool far = false;
        if (detail && mayGoFar(r)) {
            // Off screen, the middle distance counts as far too; within nearDistance everything
            // keeps the full rate, since a turn of the view may show it large.
            const int every = detail->updateInterval(r.writtenPosition);
            far = every >= kFarInterval ||
                  (every > 1 && !detail->isOnScreen(r.writtenPosition, detail->settings().offScreenMargin));
        }
        setFar(r, far);
    }
}

void NavMeshWorld::Impl::stepCrowds(float seconds, int group, float groupSeconds) {
    auto run = [](dtCrowd& crowd, float total) {
        if (!(total > 0)) return;
        const int steps = std::clamp(static_cast<int>(std::ceil(total / kMaxStep)), 1, kMaxSteps);
        const float dt = total / static_cast<float>(steps);
        for (int i = 0; i < steps; ++i) crowd.update(dt, nullptr);
    };
    // The crowd steps its active agents only: the far ones sit out the near step, and the near
    // ones and the other far groups sit out the far step. Every agent is active again after.
    auto setActive = [&](const SceneNav& sn, auto&& wanted) {
        for (size_t i = 0; i < records.size(); ++i) {
            const AgentRecord& r = records[i];
            if (r.agent && r.nav == &sn && r.crowdIndex >= 0)
                sn.crowd->getEditableAgent(r.crowdIndex)->active = wanted(i, r);
        }
    };
    for (const auto& sn : scenes) {
        if (!sn->crowd || !sn->scene->isLive()) continue;
        if (farCount == 0) {
            run(*sn->crowd, seconds);
            continue;
        }
        setActive(*sn, [](size_t, const AgentRecord& r) { return !r.far; });
        run(*sn->crowd, seconds);
        setActive(*sn, [&](size_t i, const AgentRecord& r) {
            return r.far && static_cast<int>(i % kFarInterval) == group;
        });
        run(*sn->crowd, groupSeconds);
        setActive(*sn, [](size_t, const AgentRecord&) { return true; });
    }
}

// ---- 5. queries --------------------------------------------------------------------------------

float NavMeshWorld::Impl::remainingDistance(const AgentRecord& r) const {
    if (!r.nav) return kInfinity;
    const dtCrowdAgent& ca = *r.nav->crowd->getAgent(r.crowdIndex);
    switch (r.motion) {
    case Motion::None:
        return 0;
    case Motion::Failed:
        return kInfinity;
    case Motion::Approach:
    case Motion::Arrived:
        return glm::length(r.pathEnd - toVec(ca.npos));
    case Motion::Path:
        break;
    }
    if (isPending(ca) || ca.targetState != DT_CROWDAGENT_TARGET_VALID) return kInfinity;
    bool reachesEnd = false;
    const float corners = cornerDistance(ca, reachesEnd);
    if (reachesEnd) return corners;
    const Vec3 pos = toVec(ca.npos);
    // The corner ahead on the path pulled tight before: the rest of the way is known.
    constexpr uint64_t kRefreshFrames = 30;
    if (ca.ncorners > 0 && !r.pathPoints.empty() && frame - r.pathFrame < kRefreshFrames) {
        const Vec3 ahead = toVec(ca.cornerVerts);
        for (size_t k = r.pathCursor; k < r.pathPoints.size(); ++k) {
            const Vec3 gap = r.pathPoints[k] - ahead;
            if (glm::dot(gap, gap) < 1e-4f) {
                r.pathCursor = k;
                return std::max(glm::length(ahead - pos) + r.pathTail[k], corners);
            }
        }
    }
    // Pull the whole corridor tight.
    float verts[kMaxStraightPath * 3];
    unsigned char flags[kMaxStraightPath];
    dtPolyRef refs[kMaxStraightPath];
    int count = 0;
    r.nav->query->findStraightPath(ca.npos, ca.corridor.getTarget(), ca.corridor.getPath(), ca.corridor.getPathCount(),
                                   verts, flags, refs, &count, kMaxStraightPath, 0);
    r.pathPoints.clear();
    for (int i = 1; i < count; ++i) r.pathPoints.push_back(toVec(&verts[i * 3]));
    const Vec3 end = toVec(ca.corridor.getTarget());
    if (r.pathPoints.empty() || glm::length(r.pathPoints.back() - end) > 1e-3f) r.pathPoints.push_back(end);
    r.pathTail.assign(r.pathPoints.size(), 0.0f);
    for (size_t k = r.pathPoints.size() - 1; k-- > 0;)
        r.pathTail[k] = r.pathTail[k + 1] + glm::length(r.pathPoints[k + 1] - r.pathPoints[k]);
    r.pathFrame = frame;
    r.pathCursor = 0;
    return std::max(glm::length(r.pathPoints[0] - pos) + r.pathTail[0], corners);
}

std::optional<Vec3> NavMeshWorld::samplePosition(const Scene& scene, Vec3 point, float maxDistance) const {
    const SceneNav* sn = m_impl->sceneNav(&scene);
    if (!sn || !sn->mesh || !finite(point) || !(maxDistance > 0)) return std::nullopt;
    const Vec3 extents{maxDistance};
    dtPolyRef ref = 0;
    Vec3 nearest{0};
    sn->query->findNearestPoly(&point.x, &extents.x, &walkFilter(), &ref, &nearest.x);
    if (!ref || glm::length(nearest - point) > maxDistance) return std::nullopt;
    return nearest;
}

} // namespace engine
