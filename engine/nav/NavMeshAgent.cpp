// NavMeshAgent: the component side of an agent. Its slot, path state and motion live in the
// world's record (NavInternal.h); the component keeps what the game asked for.
#include <cmath>

#include "engine/core/Log.h"
#include "engine/nav/NavInternal.h"

namespace engine {

using nav::AgentRecord;
using nav::Motion;

namespace {
// Turns what the game asks of an agent into calls on the navigation world, and reads the agent's
// state back from there. Enabling registers the agent for a record, found again through m_record,
// and tries to place it on the mesh; disabling gives the record back. The settings and the last
// accepted destination stay in the component, so they outlive the record. Path and motion queries
// look at the record first and give a neutral answer when there is none or it is off the mesh. The
// last part adds box obstacles to the geometry for a bake.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kSameTarget = 0.01f; // metres: a destination this close to the current one keeps the path

Vec3 toVec(const float* p) { return {p[0], p[1], p[2]}; }

// Tests each coordinate, since one NaN or infinity is enough to spoil distances and mesh searches.
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Clamps a setting into range, with a log line naming the agent when it was out of it.
float checked(const NavMeshAgent& a, float value, float lo, float hi, const char* name) {
    // A NaN fails both comparisons and so reaches the lines below, where it becomes lo, because
    // std::clamp would hand it back unchanged. A speed of 150 becomes 100.
    if (value >= lo && value <= hi) return value;
    const float fixed = std::isnan(value) ? lo : std::clamp(value, lo, hi);
    logWarning("NavMeshAgent on \"{}\": {} = {} is outside [{}, {}]; using {}", a.gameObject().path(), name, value,
               lo, hi, fixed);
    return fixed;
}
} // namespace

NavMeshAgent::NavMeshAgent(NavMeshAgentDesc desc) : m_desc(desc) {}

// Covers an agent destroyed while still registered; the world must still exist then. onDisable
// resets both fields, so a record is not given back twice.
NavMeshAgent::~NavMeshAgent() {
    if (m_world && m_record >= 0) m_world->m_impl->unregisterAgent(m_record);
}

// The constructor stores the settings unchecked, so they are clamped here on each enable. The
// setters further down repeat these ranges; change both together.
void NavMeshAgent::checkDesc() {
    NavMeshAgentDesc& d = m_desc;
    d.speed = checked(*this, d.speed, 0.0f, 100.0f, "speed");
    d.angularSpeed = checked(*this, d.angularSpeed, 0.0f, 100000.0f, "angularSpeed");
    d.acceleration = checked(*this, d.acceleration, 0.01f, 1000.0f, "acceleration");
    d.stoppingDistance = checked(*this, d.stoppingDistance, 0.0f, 1000.0f, "stoppingDistance");
    d.radius = checked(*this, d.radius, 0.05f, 20.0f, "radius");
    d.height = checked(*this, d.height, 0.1f, 50.0f, "height");
    d.baseOffset = checked(*this, d.baseOffset, -100.0f, 100.0f, "baseOffset");
}

void NavMeshAgent::onEnable() {
    checkDesc();
    NavMeshWorld& world = engine().subsystem<NavMeshWorld>();
    m_world = &world;
    // m_record must be set before impl.record(*this), which uses it as an index without a check.
    m_record = world.m_impl->registerAgent(*this);
    NavMeshWorld::Impl& impl = *world.m_impl;
    AgentRecord& r = impl.record(*this);
    // If placing fails, the agent stays registered with its wanted destination kept, and nothing
    // is sent to the crowd.
    if (impl.place(r, transform().position(), false)) impl.resumeDestination(r);
}

// m_wantsDestination and m_requestedTarget are left alone, so the next onEnable can take the
// destination up again. Calling this without a record does nothing.
void NavMeshAgent::onDisable() {
    if (!m_world || m_record < 0) return;
    m_world->m_impl->unregisterAgent(m_record);
    m_world = nullptr;
    m_record = -1;
}

bool NavMeshAgent::setDestination(Vec3 target) {
    if (!m_world || m_record < 0) {
        logWarning("NavMeshAgent on \"{}\": setDestination while the agent is not enabled; ignored", gameObject().path());
        return false;
    }
    NavMeshWorld::Impl& impl = *m_world->m_impl;
    AgentRecord& r = impl.record(*this);
    // A null nav means the agent holds no crowd slot. The flag keeps a request repeated every
    // frame to one log line.
    if (!r.nav) {
        if (!r.loggedOffMeshRequest)
            logWarning("NavMeshAgent on \"{}\": setDestination while the agent is off the navigation mesh; ignored",
                       gameObject().path());
        r.loggedOffMeshRequest = true;
        return false;
    }
    if (!finite(target)) {
        logWarning("NavMeshAgent on \"{}\": destination ({}, {}, {}) is not a point; ignored", gameObject().path(),
                   target.x, target.y, target.z);
        return false;
    }
    // Compares with the point as asked for, not r.target, which was moved onto the mesh and may
    // lie elsewhere. m_requestedTarget is not updated on this early return, so small steps add up:
    // targets 4 and 8 mm away keep the path, 12 mm asks for a new one. After None or Failed even
    // the same point is requested again.
    if (m_wantsDestination && r.motion != Motion::None && r.motion != Motion::Failed &&
        glm::length(target - m_requestedTarget) < kSameTarget)
        return true;
    if (!impl.requestTarget(r, target)) {
        // The same bad point asked for every frame logs once.
        if (!r.hasRejectedTarget || glm::length(target - r.rejectedTarget) >= kSameTarget)
            logWarning("NavMeshAgent on \"{}\": destination ({:.2f}, {:.2f}, {:.2f}) is off the navigation mesh; "
                       "it keeps what it was doing",
                       gameObject().path(), target.x, target.y, target.z);
        r.hasRejectedTarget = true;
        r.rejectedTarget = target;
        return false;
    }
    // Stored only after the request was accepted, so a rejected point does not replace the
    // destination in use.
    m_wantsDestination = true;
    m_requestedTarget = target;
    return true;
}

// Prefers the point on the mesh the agent is really heading for, then the point as requested while
// it has no record or is off the mesh, and last its own position.
Vec3 NavMeshAgent::destination() const {
    if (m_world && m_record >= 0) {
        const AgentRecord& r = m_world->m_impl->record(*this);
        if (r.nav && r.motion != Motion::None) return r.target;
    }
    return m_wantsDestination ? m_requestedTarget : transform().position();
}

void NavMeshAgent::resetPath() {
    // Cleared before the early returns, so that a disabled or off-mesh agent does not resume the
    // old destination later.
    m_wantsDestination = false;
    if (!m_world || m_record < 0) return;
    AgentRecord& r = m_world->m_impl->record(*this);
    if (!r.nav) return;
    r.nav->crowd->resetMoveTarget(r.crowdIndex);
    r.motion = Motion::None;
    // The stored corners belong to the path just dropped and must not feed a later distance.
    r.pathPoints.clear();
}

// True only while the crowd still searches: the three states below come before Detour has a valid
// or failed target.
bool NavMeshAgent::pathPending() const {
    if (!m_world || m_record < 0) return false;
    const AgentRecord& r = m_world->m_impl->record(*this);
    if (!r.nav || r.motion != Motion::Path) return false;
    const unsigned char state = r.nav->crowd->getAgent(r.crowdIndex)->targetState;
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Also true while the search is pending, since Motion::Path covers that time, and after arrival,
// since the destination is kept.
bool NavMeshAgent::hasPath() const {
    if (!m_world || m_record < 0) return false;
    const AgentRecord& r = m_world->m_impl->record(*this);
    return r.nav && (r.motion == Motion::Path || r.motion == Motion::Approach || r.motion == Motion::Arrived);
}

bool NavMeshAgent::isPathPartial() const {
    if (!m_world || m_record < 0) return false;
    const AgentRecord& r = m_world->m_impl->record(*this);
    if (!r.nav) return false;
    if (r.motion == Motion::Path) {
        const dtCrowdAgent& ca = *r.nav->crowd->getAgent(r.crowdIndex);
        // Detour ends the corridor at the nearest polygon it could reach, so a last polygon other
        // than the target's means the path falls short. Before the target is valid the corridor
        // says nothing about it, and the answer is false.
        return ca.targetState == DT_CROWDAGENT_TARGET_VALID && ca.corridor.getLastPoly() != r.targetRef;
    }
    // In these motions the answer comes from the flag kept in the record, not from the corridor.
    return (r.motion == Motion::Approach || r.motion == Motion::Arrived) && r.partial;
}

// Infinity without a record makes a test against the stopping distance come out false, so a
// disabled agent does not look as if it had arrived.
float NavMeshAgent::remainingDistance() const {
    if (!m_world || m_record < 0) return kInfinity;
    return m_world->m_impl->remainingDistance(m_world->m_impl->record(*this));
}

Vec3 NavMeshAgent::velocity() const {
    if (!m_world || m_record < 0) return Vec3{0};
    const AgentRecord& r = m_world->m_impl->record(*this);
    if (!r.nav) return Vec3{0};
    // Detour's vel is the actual velocity, after avoidance and the acceleration limit, not the
    // desired one.
    return toVec(r.nav->crowd->getAgent(r.crowdIndex)->vel);
}

bool NavMeshAgent::isOnNavMesh() const {
    if (!m_world || m_record < 0) return false;
    return m_world->m_impl->record(*this).nav != nullptr;
}

bool NavMeshAgent::warp(Vec3 position) {
    if (!m_world || m_record < 0) {
        logWarning("NavMeshAgent on \"{}\": warp while the agent is not enabled; ignored", gameObject().path());
        return false;
    }
    NavMeshWorld::Impl& impl = *m_world->m_impl;
    AgentRecord& r = impl.record(*this);
    // Check first, so that a failed warp leaves the agent as it was.
    const nav::SceneNav* sn = impl.sceneNav(&gameObject().scene());
    // position is the object's origin, which sits baseOffset above the ground: y = 2 with an
    // offset of 0.5 searches the mesh at 1.5.
    const Vec3 ground = position - Vec3{0, m_desc.baseOffset, 0};
    dtPolyRef ref = 0;
    Vec3 nearest{0};
    if (sn && sn->mesh && finite(position))
        sn->query->findNearestPoly(&ground.x, &impl.desc.placementExtents.x, &nav::walkFilter(), &ref,
                                   &nearest.x);
    // ref is still 0 when there is no mesh, the position is not finite, or no walkable polygon
    // lies within the placement extents, so one test covers all three.
    if (!ref) {
        logWarning("NavMeshAgent on \"{}\": warp to ({:.2f}, {:.2f}, {:.2f}) is off the navigation mesh; it stays "
                   "where it is",
                   gameObject().path(), position.x, position.y, position.z);
        return false;
    }
    // The old slot is given up before place puts the agent on the mesh anew. The wanted
    // destination survives in the component and is sent again from the new position.
    impl.leaveCrowd(r);
    if (!impl.place(r, position, true)) return false;
    impl.resumeDestination(r);
    return true;
}

// The setters clamp and store in m_desc only; they do not touch the crowd slot themselves.
void NavMeshAgent::setSpeed(float v) { m_desc.speed = checked(*this, v, 0.0f, 100.0f, "speed"); }
void NavMeshAgent::setAngularSpeed(float v) { m_desc.angularSpeed = checked(*this, v, 0.0f, 100000.0f, "angularSpeed"); }
void NavMeshAgent::setAcceleration(float v) { m_desc.acceleration = checked(*this, v, 0.01f, 1000.0f, "acceleration"); }
void NavMeshAgent::setStoppingDistance(float v) {
    m_desc.stoppingDistance = checked(*this, v, 0.0f, 1000.0f, "stoppingDistance");
}
void NavMeshAgent::setRadius(float v) { m_desc.radius = checked(*this, v, 0.05f, 20.0f, "radius"); }
void NavMeshAgent::setHeight(float v) { m_desc.height = checked(*this, v, 0.1f, 50.0f, "height"); }
void NavMeshAgent::setBaseOffset(float v) { m_desc.baseOffset = checked(*this, v, -100.0f, 100.0f, "baseOffset"); }

// ---- NavBoxObstacle ----------------------------------------------------------------------------

void NavBoxObstacle::collectNavGeometry(TriangleMesh& out) const {
    const Transform& t = transform();
    // Taken before any corner is added: out may already hold other geometry, and the face indices
    // below count from this box's first vertex.
    const uint32_t base = static_cast<uint32_t>(out.vertices.size());
    const Vec3 h = m_size * 0.5f;
    for (int i = 0; i < 8; ++i) {
        // Each bit of i picks one side: i = 5 (binary 101) is +x, -y, +z. kFaces relies on this
        // numbering.
        const Vec3 corner{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        // Corners go through the transform one by one, so a rotated box keeps its true shape
        // instead of growing to an axis-aligned one.
        out.vertices.push_back(t.transformPoint(m_center + corner));
    }
    // Faces wound counter-clockwise seen from outside (x: bit 0, y: bit 1, z: bit 2).
    static constexpr uint32_t kFaces[12][3] = {
        {0, 4, 6}, {0, 6, 2}, // -x
        {1, 3, 7}, {1, 7, 5}, // +x
        {0, 1, 5}, {0, 5, 4}, // -y
        {2, 6, 7}, {2, 7, 3}, // +y
        {0, 2, 3}, {0, 3, 1}, // -z
        {4, 5, 7}, {4, 7, 6}, // +z
    };
    // Adds 36 indices; with base 100 the first face {0, 4, 6} becomes 100, 104, 106.
    for (const auto& f : kFaces)
        for (uint32_t v : f) out.indices.push_back(base + v);
}

} // namespace engine
