// The physics world: Bullet's world, kept in step with the object tree.
//
//   1. poses and keys
//   2. construction, settings, contact filters
//   3. registration of colliders and bodies
//   4. shapes
//   5. sync: membership, placement, compounds, bodies
//   6. the fixed step and the write-back
//   7. contacts: collisions, triggers, events and their delivery
//   8. PhysicsWorld
//
// Placement. A collider is either a standalone Bullet collision object (static colliders,
// triggers, meshes) or a child of the compound shape of the nearest live Rigidbody above it.
// Standalone objects are kept asleep and their broadphase boxes are updated by hand when they move,
// so thousands of resting colliders cost nothing per step.
//
// Change detection. Every transform write bumps a process-wide stamp. The world keeps a hidden
// object whose transform it touches to read that stamp: if the stamp moved by exactly one since the
// world last looked, nothing else was written and a query can skip the scan of every collider.
#include <algorithm>
#include <cmath>
#include <exception>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace physics_internal;

namespace physics_internal {

namespace {
constexpr float kTouchDistance = 0.01f; // contacts closer than this count as touching
constexpr float kTinySize = 1e-3f;      // metres: what a bad size becomes
constexpr int kOptimizeAfter = 256;     // insertions between broadphase rebuilds

template <class T> void eraseValue(std::vector<T*>& list, T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}
} // namespace

// ---- 1. poses and keys -------------------------------------------------------------------------

// Composed from the local poses: cheaper than multiplying 4 x 4 matrices, and the same wherever a
// transform's scale is uniform or its children are not turned (the lossy scale, as Transform's).
Pose worldPose(const Transform& t) {
    Pose p{t.localPosition(), t.localRotation(), t.localScale()};
    for (const Transform* parent = t.parent(); parent; parent = parent->parent()) {
        p.position = parent->localPosition() + parent->localRotation() * (parent->localScale() * p.position);
        p.rotation = parent->localRotation() * p.rotation;
        p.scale = parent->localScale() * p.scale;
    }
    return p;
}

uint64_t pairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

ColliderSlot* WorldImpl::slotOfShape(const btCollisionShape* shape) {
    return shape ? static_cast<ColliderSlot*>(shape->getUserPointer()) : nullptr;
}

ColliderSlot* WorldImpl::slotOf(const btCollisionObject* object, int childIndex) {
    if (!object) return nullptr;
    switch (object->getUserIndex()) {
    case kStandaloneObject: return static_cast<ColliderSlot*>(object->getUserPointer());
    case kBodyObject: {
        const btCollisionShape* shape = object->getCollisionShape();
        if (!shape || !shape->isCompound()) return slotOfShape(shape); // a body of one collider
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        const int count = compound->getNumChildShapes();
        if (count == 0) return nullptr;
        // Predictive (swept) contacts carry no child index: they name the body's first shape.
        if (childIndex < 0 || childIndex >= count) childIndex = 0;
        return slotOfShape(compound->getChildShape(childIndex));
    }
    default: return nullptr;
    }
}

namespace {
ColliderSlot* slotOfWrapper(const btCollisionObjectWrapper* wrapper, int index) {
    const btCollisionObject* o = wrapper->getCollisionObject();
    if (o->getUserIndex() == kBodyObject)
        if (ColliderSlot* s = WorldImpl::slotOfShape(wrapper->getCollisionShape())) return s;
    return WorldImpl::slotOf(o, index);
}
} // namespace

// ---- 2. construction, settings, filters --------------------------------------------------------

namespace {
class OverlapFilter final : public btOverlapFilterCallback {
public:
    explicit OverlapFilter(WorldImpl& world) : m_world(world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (!a || !b || a->getUserIndex() == kUnknownObject || b->getUserIndex() == kUnknownObject)
            return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) &&
                   (p1->m_collisionFilterGroup & p0->m_collisionFilterMask);
        return m_world.objectsMayTouch(*a, *b);
    }

private:
    WorldImpl& m_world;
};

// Bullet asks this for every pair of shapes inside compounds: per-collider layers and ignores.
bool childShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b) {
    const ColliderSlot* sa = WorldImpl::slotOfShape(a);
    const ColliderSlot* sb = WorldImpl::slotOfShape(b);
    if (!sa || !sb || !sa->world) return true;
    return sa->world->shapesMayTouch(*sa, *sb);
}

float combine(float value) { return std::sqrt(std::max(0.0f, value)); } // Bullet multiplies the two sides

const WorldImpl* worldOf(const btCollisionObject* o) {
    switch (o ? o->getUserIndex() : kUnknownObject) {
    case kStandaloneObject: return static_cast<const ColliderSlot*>(o->getUserPointer())->world;
    case kBodyObject: return static_cast<const BodySlot*>(o->getUserPointer())->world;
    default: return nullptr;
    }
}

// Every pair is asked again at every step, so layer and ignore changes apply to contacts that
// already exist; a pair that may no longer touch drops its contact points.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const WorldImpl* world = worldOf(a);
    if (world && worldOf(b) && !world->objectsMayTouch(*a, *b)) {
        if (pair.m_algorithm) {
            btManifoldArray manifolds;
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}
} // namespace

WorldImpl::WorldImpl(Engine& engine) : m_engine(engine) {
    m_filter = std::make_unique<OverlapFilter>(*this);
    m_configuration = std::make_unique<btDefaultCollisionConfiguration>();
    m_dispatcher = std::make_unique<btCollisionDispatcher>(m_configuration.get());
    m_dispatcher->setNearCallback(&nearCallback);
    m_broadphase = std::make_unique<btDbvtBroadphase>();
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_world = std::make_unique<btDiscreteDynamicsWorld>(m_dispatcher.get(), m_broadphase.get(), m_solver.get(),
                                                        m_configuration.get());
    m_world->setGravity(toBt(m_settings.gravity));
    m_world->setForceUpdateAllAabbs(false);
    m_world->getPairCache()->setOverlapFilterCallback(m_filter.get());
    gCompoundChildShapePairCallback = &childShapesMayTouch;
    gCompoundCompoundChildShapePairCallback = &childShapesMayTouch;

    // Wheels on static ground need a body to push against.
    m_groundShape = std::make_unique<btSphereShape>(0.01f);
    m_staticGround = std::make_unique<btRigidBody>(0.0f, nullptr, m_groundShape.get());
    for (uint32_t& mask : m_layerMasks) mask = kAllLayers;
}

WorldImpl::~WorldImpl() {
    // Colliders and bodies are normally gone: the engine deletes objects before its subsystems.
    for (ColliderSlot* s : std::vector<ColliderSlot*>(m_colliders)) removeCollider(*s, true);
    for (BodySlot* b : std::vector<BodySlot*>(m_bodies)) removeBody(*b);
    for (auto& [key, pair] : m_ignored) {
        pair.first->ignoreCount = pair.second->ignoreCount = 0;
        pair.first->ignoreWorld = pair.second->ignoreWorld = nullptr;
    }
}

void WorldImpl::setSettings(const PhysicsSettings& s) {
    m_settings = s;
    m_settings.friction = std::max(0.0f, s.friction);
    m_settings.bounciness = std::clamp(s.bounciness, 0.0f, 1.0f);
    m_world->setGravity(toBt(m_settings.gravity));
    for (ColliderSlot* c : m_colliders)
        if (c->object) {
            c->object->setFriction(combine(m_settings.friction));
            c->object->setRestitution(combine(m_settings.bounciness));
        }
    for (BodySlot* b : m_bodies) bodyChanged(*b);
}

bool WorldImpl::shapesMayTouch(const ColliderSlot& a, const ColliderSlot& b) const {
    if (a.collider->isDestroyed() || b.collider->isDestroyed()) return false;
    if (!layersCollide(a.collider->gameObject().layer(), b.collider->gameObject().layer())) return false;
    return m_ignored.empty() || !m_ignored.count(pairKey(a.id, b.id));
}

bool WorldImpl::objectsMayTouch(const btCollisionObject& a, const btCollisionObject& b) const {
    const ColliderSlot* sa = a.getUserIndex() == kStandaloneObject ? static_cast<const ColliderSlot*>(a.getUserPointer()) : nullptr;
    const ColliderSlot* sb = b.getUserIndex() == kStandaloneObject ? static_cast<const ColliderSlot*>(b.getUserPointer()) : nullptr;
    // Triggers find their overlaps themselves after each step.
    if ((sa && sa->isTrigger()) || (sb && sb->isTrigger())) return false;
    const BodySlot* ba = sa ? sa->riding : static_cast<const BodySlot*>(a.getUserPointer());
    const BodySlot* bb = sb ? sb->riding : static_cast<const BodySlot*>(b.getUserPointer());
    if (ba && ba == bb) return false;
    const bool dynamicA = !sa && ba->isDynamic();
    const bool dynamicB = !sb && bb->isDynamic();
    if (!dynamicA && !dynamicB) return false;
    // A body of one collider is that collider; a compound's shapes are filtered one by one
    // (childShapesMayTouch).
    const ColliderSlot* oneA = sa ? sa : slotOfShape(a.getCollisionShape());
    const ColliderSlot* oneB = sb ? sb : slotOfShape(b.getCollisionShape());
    if (oneA && oneB) return shapesMayTouch(*oneA, *oneB);
    return true;
}

void WorldImpl::ignore(ColliderSlot& a, ColliderSlot& b, bool ignoreThem) {
    if (&a == &b) return;
    const uint64_t key = pairKey(a.id, b.id);
    if (ignoreThem) {
        if (!m_ignored.emplace(key, std::make_pair(&a, &b)).second) return;
        ++a.ignoreCount;
        ++b.ignoreCount;
        a.ignoreWorld = b.ignoreWorld = this;
    } else {
        if (!m_ignored.erase(key)) return;
        --a.ignoreCount;
        --b.ignoreCount;
    }
    // Drop the contact state Bullet keeps for pairs of these objects, so the new rule applies now.
    for (ColliderSlot* s : {&a, &b}) {
        btCollisionObject* o = s->object ? s->object.get() : (s->body ? s->body->body.get() : nullptr);
        if (o && o->getBroadphaseHandle())
            m_world->getPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), m_dispatcher.get());
    }
}

bool WorldImpl::isIgnoring(const ColliderSlot& a, const ColliderSlot& b) const {
    return m_ignored.count(pairKey(a.id, b.id)) != 0;
}

void WorldImpl::purgeIgnores(ColliderSlot& slot) {
    for (auto it = m_ignored.begin(); it != m_ignored.end();) {
        auto [a, b] = it->second;
        if (a == &slot || b == &slot) {
            --a->ignoreCount;
            --b->ignoreCount;
            it = m_ignored.erase(it);
        } else {
            ++it;
        }
    }
    slot.ignoreWorld = nullptr;
}

void WorldImpl::forgetCollider(ColliderSlot& slot) { purgeIgnores(slot); }

void WorldImpl::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
        logError("physics: layer collision for layers {} and {}: layers are 0..31", a, b);
        return;
    }
    const uint32_t bitA = 1u << a, bitB = 1u << b;
    if (collide) {
        m_layerMasks[a] |= bitB;
        m_layerMasks[b] |= bitA;
    } else {
        m_layerMasks[a] &= ~bitB;
        m_layerMasks[b] &= ~bitA;
    }
    // Pairs are filtered live (objectsMayTouch, childShapesMayTouch, nearCallback): nothing to redo.
}

// ---- 3. registration ---------------------------------------------------------------------------

void WorldImpl::addCollider(ColliderSlot& slot) {
    WS_ASSERT(slot.world == nullptr && "collider registered twice");
    slot.world = this;
    slot.liveIndex = static_cast<int>(m_colliders.size());
    m_colliders.push_back(&slot);
    m_colliderTransforms.push_back(&slot.collider->transform());
    m_colliderStamps.push_back(0);
    slot.needsResolve = true;
    queueResolve(slot);
    m_structureDirty = true;
}

void WorldImpl::removeCollider(ColliderSlot& slot, bool dying) {
    if (slot.world != this) return;
    endPairsOf(slot, !dying);
    leaveWorld(slot);
    detachFromBody(slot);
    const int index = slot.liveIndex;
    m_colliders[index] = m_colliders.back();
    m_colliders[index]->liveIndex = index;
    m_colliders.pop_back();
    m_colliderTransforms[index] = m_colliderTransforms.back();
    m_colliderTransforms.pop_back();
    m_colliderStamps[index] = m_colliderStamps.back();
    m_colliderStamps.pop_back();
    if (slot.queueIndex >= 0) {
        const int queued = slot.queueIndex;
        m_resolveQueue[queued] = m_resolveQueue.back();
        m_resolveQueue[queued]->queueIndex = queued;
        m_resolveQueue.pop_back();
        slot.queueIndex = -1;
    }
    slot.liveIndex = -1;
    slot.world = nullptr;
    slot.needsResolve = false;
    m_structureDirty = true;
    // A destroyed collider is removed while its objects are being deleted: its leave events go
    // out now, while both sides still exist.
    if (!dying && slot.collider->isDestroyed()) deliverEvents();
}

void WorldImpl::colliderShapeChanged(ColliderSlot& slot) {
    slot.shapeDirty = true;
    forceSync(slot);
    if (slot.body) slot.body->compoundDirty = true;
    if (slot.riding && slot.collider->shape() == ColliderShape::Wheel) slot.riding->vehicleDirty = true;
    m_structureDirty = true;
}

void WorldImpl::colliderTriggerChanged(ColliderSlot& slot) {
    endPairsOf(slot, true);
    leaveWorld(slot);
    detachFromBody(slot);
    slot.needsResolve = true;
    forceSync(slot);
    queueResolve(slot);
    m_structureDirty = true;
}

void WorldImpl::addBody(BodySlot& slot) {
    WS_ASSERT(slot.world == nullptr && "rigid body registered twice");
    Rigidbody& rb = *slot.rigidbody;
    if (!(rb.m_desc.mass > 0) || !std::isfinite(rb.m_desc.mass)) {
        logError("Rigidbody on {}: mass {} is not a positive number; using 1 kg", rb.gameObject().path(), rb.m_desc.mass);
        rb.m_desc.mass = 1;
    }
    slot.world = this;
    slot.liveIndex = static_cast<int>(m_bodies.size());
    m_bodies.push_back(&slot);
    if (!slot.body) {
        slot.compound = std::make_unique<btCompoundShape>(true);
        btRigidBody::btRigidBodyConstructionInfo info(rb.m_desc.mass, nullptr, slot.compound.get());
        slot.body = std::make_unique<btRigidBody>(info);
        slot.body->setUserIndex(kBodyObject);
        slot.body->setUserPointer(&slot);
    }
    slot.body->setLinearVelocity(toBt(rb.m_velocity));
    slot.body->setAngularVelocity(toBt(rb.m_angularVelocity));
    slot.compoundDirty = true;
    slot.stamp = 0;
    // Colliders below may now belong to this body.
    for (Collider* c : rb.gameObject().getComponentsInChildren<Collider>())
        if (c->m_slot->world == this) {
            c->m_slot->needsResolve = true;
            queueResolve(*c->m_slot);
        }
    m_structureDirty = true;
}

void WorldImpl::removeBody(BodySlot& slot) {
    if (slot.world != this) return;
    Rigidbody& rb = *slot.rigidbody;
    if (slot.body) {
        rb.m_velocity = toVec(slot.body->getLinearVelocity());
        rb.m_angularVelocity = toVec(slot.body->getAngularVelocity());
    }
    std::vector<ColliderSlot*> members = slot.children;
    members.insert(members.end(), slot.riders.begin(), slot.riders.end());
    members.insert(members.end(), slot.wheels.begin(), slot.wheels.end());
    for (ColliderSlot* c : members) {
        detachFromBody(*c);
        if (c->world == this) {
            c->needsResolve = true;
            forceSync(*c);
            queueResolve(*c);
        }
    }
    leaveWorld(slot);
    slot.vehicle.reset();
    slot.raycaster.reset();
    const int index = slot.liveIndex;
    m_bodies[index] = m_bodies.back();
    m_bodies[index]->liveIndex = index;
    m_bodies.pop_back();
    slot.liveIndex = -1;
    slot.world = nullptr;
    m_structureDirty = true;
}

void WorldImpl::bodyChanged(BodySlot& slot) {
    slot.compoundDirty = true;
    m_structureDirty = true;
}

// ---- 4. shapes ---------------------------------------------------------------------------------

bool WorldImpl::buildShape(ColliderSlot& slot, const Pose& pose) {
    WS_ASSERT(!slot.inBulletWorld && "a shape is rebuilt while Bullet uses it");
    slot.shape.reset();
    slot.innerShape.reset();
    slot.meshInterface.reset();
    slot.shapeOffset.setIdentity();
    slot.shapeDirty = false;
    slot.hasShape = false;
    const Vec3 s = glm::abs(pose.scale);
    slot.builtScale = s;
    Collider& c = *slot.collider;
    auto bad = [](float v) { return !(v > 0) || !std::isfinite(v); };
    auto report = [&](const std::string& what) {
        if (slot.reportedBadSize) return;
        slot.reportedBadSize = true;
        logError("{} on {}: {}; using a tiny shape", c.typeName(), c.gameObject().path(), what);
    };
    auto fix = [&](float v) { return bad(v) ? kTinySize : v; };
    auto scaledOr = [&](float v) { return std::max(v, kTinySize * 0.5f); };

    switch (c.shape()) {
    case ColliderShape::Box: {
        const auto& box = static_cast<const BoxCollider&>(c);
        const Vec3 size = box.size();
        if (bad(size.x) || bad(size.y) || bad(size.z))
            report(fmt::format("size ({}, {}, {}) is not positive", size.x, size.y, size.z));
        const Vec3 half(scaledOr(fix(size.x) * s.x * 0.5f), scaledOr(fix(size.y) * s.y * 0.5f),
                        scaledOr(fix(size.z) * s.z * 0.5f));
        auto shape = std::make_unique<btBoxShape>(toBt(half));
        shape->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
        slot.shape = std::move(shape);
        slot.shapeOffset.setOrigin(toBt(box.center() * pose.scale));
        break;
    }
    case ColliderShape::Sphere: {
        const auto& sphere = static_cast<const SphereCollider&>(c);
        if (bad(sphere.radius())) report(fmt::format("radius {} is not positive", sphere.radius()));
        const float r = scaledOr(fix(sphere.radius()) * std::max({s.x, s.y, s.z}));
        slot.shape = std::make_unique<btSphereShape>(r);
        slot.shapeOffset.setOrigin(toBt(sphere.center() * pose.scale));
        break;
    }
    case ColliderShape::Capsule: {
        const auto& cap = static_cast<const CapsuleCollider&>(c);
        if (bad(cap.radius()) || bad(cap.height()))
            report(fmt::format("radius {} or height {} is not positive", cap.radius(), cap.height()));
        const int axis = static_cast<int>(cap.direction());
        const float r = scaledOr(fix(cap.radius()) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]));
        const float cylinder = std::max(0.0f, fix(cap.height()) * s[axis] - 2 * r);
        switch (cap.direction()) {
        case Axis::X: slot.shape = std::make_unique<btCapsuleShapeX>(r, cylinder); break;
        case Axis::Y: slot.shape = std::make_unique<btCapsuleShape>(r, cylinder); break;
        case Axis::Z: slot.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder); break;
        }
        slot.shapeOffset.setOrigin(toBt(cap.center() * pose.scale));
        break;
    }
    case ColliderShape::Mesh: {
        const TriangleMesh& mesh = static_cast<const MeshCollider&>(c).mesh();
        const auto count = static_cast<uint32_t>(mesh.vertices.size());
        slot.meshVertices = mesh.vertices;
        int nonFinite = 0;
        for (Vec3& v : slot.meshVertices)
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
                v = Vec3(0);
                ++nonFinite;
            }
        slot.meshIndices.clear();
        slot.meshIndices.reserve(mesh.indices.size());
        int dropped = 0;
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
            const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], d = mesh.indices[i + 2];
            if (a >= count || b >= count || d >= count) {
                ++dropped;
                continue;
            }
            slot.meshIndices.insert(slot.meshIndices.end(), {static_cast<int>(a), static_cast<int>(b), static_cast<int>(d)});
        }
        const std::string where = fmt::format("MeshCollider on {}", c.gameObject().path());
        if (nonFinite) logError("{}: {} vertices are not finite numbers; they are read as the origin", where, nonFinite);
        if (dropped) logError("{}: {} triangles name vertices past the {} given; they are dropped", where, dropped, count);
        if (mesh.indices.size() % 3)
            logError("{}: {} indices is not a whole number of triangles; the last {} are dropped", where,
                     mesh.indices.size(), mesh.indices.size() % 3);
        if (slot.meshIndices.empty()) {
            logWarning("{}: the mesh has no triangles; the collider takes no part", where);
            return false;
        }
        static_assert(sizeof(Vec3) == 3 * sizeof(btScalar), "mesh vertices are handed to Bullet as they are");
        slot.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(slot.meshIndices.size() / 3), slot.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(slot.meshVertices.size()), &slot.meshVertices[0].x, static_cast<int>(sizeof(Vec3)));
        auto bvh = std::make_unique<btBvhTriangleMeshShape>(slot.meshInterface.get(), true, true);
        if (glm::all(glm::epsilonEqual(s, Vec3(1), 1e-6f))) {
            slot.shape = std::move(bvh);
        } else {
            slot.shape = std::make_unique<btScaledBvhTriangleMeshShape>(bvh.get(), toBt(s));
            slot.innerShape = std::move(bvh);
        }
        break;
    }
    case ColliderShape::Wheel: return false;
    }
    slot.shape->setUserPointer(&slot);
    slot.hasShape = true;
    return true;
}

namespace {
float shapeVolume(const btCollisionShape& shape) {
    btVector3 min, max;
    shape.getAabb(btTransform::getIdentity(), min, max);
    const btVector3 size = max - min;
    switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
        const float r = static_cast<const btSphereShape&>(shape).getRadius();
        return 4.0f / 3.0f * glm::pi<float>() * r * r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& cap = static_cast<const btCapsuleShape&>(shape);
        const float r = cap.getRadius();
        return glm::pi<float>() * r * r * (2 * cap.getHalfHeight() + 4.0f / 3.0f * r);
    }
    default: return size.x() * size.y() * size.z();
    }
}

bool sameTransform(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-12f &&
           std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-7f;
}
} // namespace

// ---- 5. sync -----------------------------------------------------------------------------------

uint64_t WorldImpl::readClock() {
    GameObject* o = m_clockObject.get();
    if (!o || o->isDestroyed()) {
        o = &m_engine.persistentScene().createObject("(physics clock)");
        m_clockObject = Ref<GameObject>(o);
    }
    Transform& t = o->transform();
    t.setLocalPosition(t.localPosition());
    return t.changeStamp();
}

void WorldImpl::syncIfChanged() {
    if (m_inStep) return;
    const uint64_t now = readClock();
    if (!m_structureDirty && now == m_clockSeen + 1) {
        m_clockSeen = now;
        return;
    }
    syncAll();
    m_clockSeen = readClock();
}

void WorldImpl::resolveMembership(ColliderSlot& slot) {
    slot.needsResolve = false;
    Transform& t = slot.collider->transform();
    slot.resolvedParent = t.parent();
    BodySlot* target = nullptr;
    for (Transform* p = &t; p && !target; p = p->parent())
        for (auto& c : p->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->m_slot->world == this) {
                target = rb->m_slot.get();
                break;
            }
    const ColliderShape kind = slot.collider->shape();
    const bool primitive = kind == ColliderShape::Box || kind == ColliderShape::Sphere || kind == ColliderShape::Capsule;
    if (target && kind == ColliderShape::Mesh && !slot.isTrigger())
        logWarning("MeshCollider on {}: mesh colliders are static; it rides with the Rigidbody on {} but is not part of "
                   "its shape",
                   slot.collider->gameObject().path(), target->rigidbody->gameObject().path());
    BodySlot* wantBody = (target && primitive && !slot.isTrigger()) ? target : nullptr;
    BodySlot* wantRide = wantBody ? nullptr : target;
    const bool wantObject = !wantBody && kind != ColliderShape::Wheel;
    if (kind == ColliderShape::Wheel && !wantRide && !slot.reportedNoBody) {
        slot.reportedNoBody = true;
        logWarning("WheelCollider on {}: no Rigidbody on it or above it; the wheel does nothing",
                   slot.collider->gameObject().path());
    }
    if (slot.body == wantBody && slot.riding == wantRide && (slot.object != nullptr) == wantObject) return;

    detachFromBody(slot);
    leaveWorld(slot);
    if (!wantObject) slot.object.reset();
    else if (!slot.object) slot.object = std::make_unique<btCollisionObject>();
    if (wantBody) {
        slot.body = wantBody;
        wantBody->children.push_back(&slot);
        wantBody->compoundDirty = true;
    } else if (wantRide) {
        slot.riding = wantRide;
        if (kind == ColliderShape::Wheel) {
            wantRide->wheels.push_back(&slot);
            wantRide->vehicleDirty = true;
        } else {
            wantRide->riders.push_back(&slot);
        }
    }
    forceSync(slot);
}

void WorldImpl::detachFromBody(ColliderSlot& slot) {
    if (BodySlot* b = slot.body) {
        eraseValue(b->children, &slot);
        if (b->direct) {
            // The body's shape is this collider's: out of Bullet's world before it can go.
            leaveWorld(*b);
            b->body->setCollisionShape(b->compound.get());
            b->direct = false;
        }
        if (b->compound && slot.shape) b->compound->removeChildShape(slot.shape.get());
        b->compoundDirty = true;
        slot.body = nullptr;
        m_structureDirty = true;
    }
    if (BodySlot* b = slot.riding) {
        eraseValue(b->riders, &slot);
        if (slot.collider->shape() == ColliderShape::Wheel) {
            eraseValue(b->wheels, &slot);
            b->vehicleDirty = true;
            slot.wheelIndex = -1;
        }
        slot.riding = nullptr;
        m_structureDirty = true;
    }
}

void WorldImpl::placeStandalone(ColliderSlot& slot, const Pose& pose) {
    const btTransform t = toBt(pose.position, pose.rotation) * slot.shapeOffset;
    slot.object->setWorldTransform(t);
    slot.object->setInterpolationWorldTransform(t);
    if (slot.inBulletWorld) m_world->updateSingleAabb(slot.object.get());
}

void WorldImpl::enterWorld(ColliderSlot& slot) {
    if (slot.inBulletWorld || !slot.hasShape || !slot.object) return;
    btCollisionObject& o = *slot.object;
    o.setCollisionShape(slot.shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (slot.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    o.setUserIndex(kStandaloneObject);
    o.setUserPointer(&slot);
    o.setFriction(combine(m_settings.friction));
    o.setRestitution(combine(m_settings.bounciness));
    o.forceActivationState(ISLAND_SLEEPING);
    // Layers are filtered live, so proxies pass everything (triggers make no pairs at all).
    m_world->addCollisionObject(&o, -1, slot.isTrigger() ? 0 : -1);
    ++m_enteredSinceOptimize;
    slot.inBulletWorld = true;
    if (slot.isTrigger()) {
        slot.triggerIndex = static_cast<int>(m_triggers.size());
        m_triggers.push_back(&slot);
    }
}

void WorldImpl::leaveWorld(ColliderSlot& slot) {
    if (!slot.inBulletWorld) return;
    m_world->removeCollisionObject(slot.object.get());
    slot.inBulletWorld = false;
    if (slot.triggerIndex >= 0) {
        const int index = slot.triggerIndex;
        m_triggers[index] = m_triggers.back();
        m_triggers[index]->triggerIndex = index;
        m_triggers.pop_back();
        slot.triggerIndex = -1;
    }
}

void WorldImpl::enterWorld(BodySlot& body) {
    if (body.inBulletWorld) return;
    m_world->addRigidBody(body.body.get(), -1, -1);
    // addRigidBody gives every dynamic body the world's gravity.
    if (!body.rigidbody->useGravity()) body.body->setGravity(btVector3(0, 0, 0));
    body.inBulletWorld = true;
}

void WorldImpl::leaveWorld(BodySlot& body) {
    if (!body.inBulletWorld) return;
    m_world->removeRigidBody(body.body.get());
    body.inBulletWorld = false;
}

void WorldImpl::applyBodySettings(BodySlot& body) {
    const Rigidbody& rb = *body.rigidbody;
    btRigidBody& b = *body.body;
    const bool kinematic = rb.isKinematic();
    const int children = body.compound->getNumChildShapes();
    btCollisionShape& shape = *b.getCollisionShape();
    btVector3 inertia(0, 0, 0);
    if (!kinematic && children > 0) shape.calculateLocalInertia(rb.mass(), inertia);
    b.setMassProps(kinematic ? 0.0f : rb.mass(), inertia);
    // setMassProps marks a massless body static; a kinematic body must stay in the moving set.
    int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.setCollisionFlags(flags);
    b.updateInertiaTensor();
    const bool gravity = rb.useGravity() && !kinematic;
    b.setFlags(gravity ? (b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY) : (b.getFlags() | BT_DISABLE_WORLD_GRAVITY));
    b.setGravity(gravity ? toBt(m_settings.gravity) : btVector3(0, 0, 0));
    b.setDamping(1.0f - std::exp(-rb.drag()), 1.0f - std::exp(-rb.angularDrag()));
    b.setFriction(combine(m_settings.friction));
    b.setRestitution(combine(m_settings.bounciness));
    b.setSleepingThresholds(0.1f, 0.1f);
    if (kinematic) {
        b.setLinearVelocity(btVector3(0, 0, 0));
        b.setAngularVelocity(btVector3(0, 0, 0));
        b.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        b.forceActivationState(body.wheels.empty() ? ACTIVE_TAG : DISABLE_DEACTIVATION);
        b.activate(true);
    }
    b.setCcdMotionThreshold(0);
    b.setCcdSweptSphereRadius(0);
    // Bullet sweeps convex bodies only: bodies of one collider.
    if (!kinematic && shape.isConvex() && rb.collisionDetection() == CollisionDetection::Continuous) {
        btVector3 min, max;
        shape.getAabb(btTransform::getIdentity(), min, max);
        const btVector3 size = max - min;
        const float half = 0.5f * std::min({size.x(), size.y(), size.z()});
        b.setCcdMotionThreshold(half);
        b.setCcdSweptSphereRadius(0.8f * half);
    }
}

void WorldImpl::rebuildCompound(BodySlot& body) {
    Rigidbody& rb = *body.rigidbody;
    Transform& t = rb.transform();
    const Pose pose = worldPose(t);
    body.pose = pose;
    leaveWorld(body);

    struct Child {
        ColliderSlot* slot;
        btTransform world;
        float volume;
    };
    std::vector<Child> kids;
    kids.reserve(body.children.size());
    for (ColliderSlot* c : body.children) {
        const Pose cp = worldPose(c->collider->transform());
        c->pose = cp;
        m_colliderStamps[c->liveIndex] = c->collider->transform().changeStamp();
        if (c->shapeDirty || !c->hasShape || glm::any(glm::epsilonNotEqual(glm::abs(cp.scale), c->builtScale, 1e-6f)))
            buildShape(*c, cp);
        if (!c->hasShape) continue;
        kids.push_back({c, toBt(cp.position, cp.rotation) * c->shapeOffset, shapeVolume(*c->shape)});
    }

    if (rb.m_autoCenterOfMass) {
        btVector3 sum(0, 0, 0);
        float volume = 0;
        for (const Child& k : kids) {
            sum += k.world.getOrigin() * k.volume;
            volume += k.volume;
        }
        Vec3 local(0);
        if (volume > 0) {
            const Vec3 centroid = toVec(sum / volume);
            local = glm::inverse(pose.rotation) * (centroid - pose.position);
            for (int i = 0; i < 3; ++i) local[i] = std::abs(pose.scale[i]) > 1e-9f ? local[i] / pose.scale[i] : 0.0f;
        }
        body.comLocal = local;
    } else {
        body.comLocal = rb.m_centerOfMass;
    }

    const btTransform frame = body.comTransform(pose);
    const btTransform toBody = frame.inverse();
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(kids.size()));
    for (const Child& k : kids) compound->addChildShape(toBody * k.world, k.slot->shape.get());
    body.compound = std::move(compound);
    // One collider at the centre of mass: the body uses its shape as it is, which keeps Bullet's
    // faster convex paths (and its swept, continuous detection) open to it.
    body.direct = kids.size() == 1 && sameTransform(body.compound->getChildTransform(0), btTransform::getIdentity());
    body.body->setCollisionShape(body.direct ? kids[0].slot->shape.get() : body.compound.get());
    applyBodySettings(body);
    body.body->setWorldTransform(frame);
    body.body->setInterpolationWorldTransform(frame);
    body.stamp = t.changeStamp();
    body.compoundDirty = false;
    body.childMoved = false;
    body.vehicleDirty = true;
    enterWorld(body);
}

void WorldImpl::syncBody(BodySlot& body) {
    Transform& t = body.rigidbody->transform();
    const uint64_t stamp = t.changeStamp();
    if (stamp == body.stamp) return;
    const Pose pose = worldPose(t);
    body.pose = pose;
    const btTransform frame = body.comTransform(pose);
    btRigidBody& b = *body.body;
    b.setWorldTransform(frame);
    if (body.isDynamic()) {
        // Game code moved a dynamic body: a teleport that keeps its velocity.
        b.setInterpolationWorldTransform(frame);
        b.activate(true);
    }
    if (body.inBulletWorld) m_world->updateSingleAabb(&b);
    body.stamp = stamp;
}

void WorldImpl::syncCollider(ColliderSlot& slot, uint64_t stamp) {
    Transform& t = slot.collider->transform();
    if (t.parent() != slot.resolvedParent) resolveMembership(slot);
    if (slot.body && slot.body->compoundDirty) return; // the rebuild places it

    const Pose pose = worldPose(t);
    slot.pose = pose;
    m_colliderStamps[slot.liveIndex] = stamp;
    if (slot.collider->shape() == ColliderShape::Wheel) {
        if (slot.shapeDirty && slot.riding) slot.riding->vehicleDirty = true;
        slot.shapeDirty = false;
        return;
    }
    const bool rescaled = glm::any(glm::epsilonNotEqual(glm::abs(pose.scale), slot.builtScale, 1e-6f));
    if (BodySlot* body = slot.body) {
        if (slot.shapeDirty || rescaled || !slot.hasShape) {
            body->compoundDirty = true;
            return;
        }
        const btTransform rel = body->body->getWorldTransform().inverse() * (toBt(pose.position, pose.rotation) * slot.shapeOffset);
        if (body->direct) {
            if (!sameTransform(rel, btTransform::getIdentity())) body->compoundDirty = true;
            return;
        }
        btCompoundShape& compound = *body->compound;
        for (int i = 0; i < compound.getNumChildShapes(); ++i)
            if (compound.getChildShape(i) == slot.shape.get()) {
                if (!sameTransform(compound.getChildTransform(i), rel)) {
                    compound.updateChildTransform(i, rel, false);
                    body->childMoved = true;
                }
                break;
            }
        return;
    }
    if (!slot.object) return;
    if (slot.shapeDirty || rescaled || (!slot.shape && slot.collider->shape() != ColliderShape::Mesh)) {
        leaveWorld(slot);
        buildShape(slot, pose);
    }
    if (!slot.hasShape) return;
    placeStandalone(slot, pose);
    enterWorld(slot);
}

void WorldImpl::syncAll() {
    m_structureDirty = false;
    // Resolving never queues more.
    for (ColliderSlot* s : m_resolveQueue) {
        s->queueIndex = -1;
        if (s->needsResolve) resolveMembership(*s);
    }
    m_resolveQueue.clear();
    for (BodySlot* b : m_bodies)
        if (!b->compoundDirty) syncBody(*b);
    // The scan that finds what moved: flat arrays, one transform read per collider.
    for (size_t i = 0; i < m_colliders.size(); ++i) {
        const uint64_t stamp = m_colliderTransforms[i]->changeStamp();
        if (stamp != m_colliderStamps[i]) syncCollider(*m_colliders[i], stamp);
    }
    for (BodySlot* b : m_bodies) {
        if (b->compoundDirty) {
            rebuildCompound(*b);
        } else if (b->childMoved) {
            b->compound->recalculateLocalAabb();
            if (b->inBulletWorld) m_world->updateSingleAabb(b->body.get());
            b->childMoved = false;
        }
        if (b->vehicleDirty) rebuildVehicle(*b);
    }
    // Inserted one by one, a scene's worth of colliders makes a poor broadphase tree: rebuild it
    // top-down after large batches (scene builds, spawns), which keeps ray casts fast.
    if (m_enteredSinceOptimize >= kOptimizeAfter) {
        m_broadphase->optimize();
        m_enteredSinceOptimize = 0;
    }
}

// ---- 6. the fixed step -------------------------------------------------------------------------

void WorldImpl::fixedStep(float seconds) {
    deliverEvents(); // leave events from between frames go before the step
    syncIfChanged();
    for (BodySlot* b : m_bodies) {
        if (b->vehicle) applyWheelInputs(*b, seconds);
        b->stepVelocity = b->body->getLinearVelocity();
        b->stepAngularVelocity = b->body->getAngularVelocity();
    }
    m_inStep = true;
    m_world->stepSimulation(seconds, 0, seconds);
    m_inStep = false;
    for (BodySlot* b : m_bodies)
        if (b->vehicle) readWheels(*b, seconds);
    writeBack();
    findCollisions();
    findTriggers();
}

void WorldImpl::writeBack() {
    uint64_t touches = 0;
    for (BodySlot* body : m_bodies) {
        btRigidBody& b = *body->body;
        if (!body->inBulletWorld || !body->isDynamic() || !b.isActive()) continue;
        const btTransform& frame = b.getWorldTransform();
        const Quat rotation = toQuat(frame.getRotation());
        const Vec3 position = toVec(frame.getOrigin()) - rotation * (body->comLocal * body->pose.scale);
        Transform& t = body->rigidbody->transform();
        t.setRotation(rotation);
        t.setPosition(position);
        touches += 2;
        body->pose.position = position;
        body->pose.rotation = rotation;
        body->stamp = t.changeStamp();
        for (ColliderSlot* c : body->children) m_colliderStamps[c->liveIndex] = m_colliderTransforms[c->liveIndex]->changeStamp();
        for (ColliderSlot* c : body->wheels) m_colliderStamps[c->liveIndex] = m_colliderTransforms[c->liveIndex]->changeStamp();
        for (ColliderSlot* c : body->riders) {
            Transform& ct = c->collider->transform();
            if (c->object && c->hasShape && !c->shapeDirty) {
                c->pose = worldPose(ct);
                placeStandalone(*c, c->pose);
                m_colliderStamps[c->liveIndex] = ct.changeStamp();
            }
        }
    }
    // When only these writes happened since the sync, the next query need not scan.
    const uint64_t now = readClock();
    if (now == m_clockSeen + touches + 1) m_clockSeen = now;
}

// ---- 7. contacts -------------------------------------------------------------------------------

namespace {
// A body's velocity at a point as the step began: after it, the solver has already stopped it.
Vec3 velocityAt(const btCollisionObject* o, const btVector3& point) {
    if (o->getUserIndex() != kBodyObject) return Vec3(0);
    const auto* body = static_cast<const BodySlot*>(o->getUserPointer());
    const btRigidBody& b = *body->body;
    return toVec(body->stepVelocity + body->stepAngularVelocity.cross(point - b.getCenterOfMassPosition()));
}

Rigidbody* bodyOf(const ColliderSlot& s) {
    if (s.body) return s.body->rigidbody;
    if (s.riding) return s.riding->rigidbody;
    return nullptr;
}
} // namespace

void WorldImpl::findCollisions() {
    m_touches.clear();
    const int manifolds = m_dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            if (p.getDistance() > kTouchDistance && p.getAppliedImpulse() <= 0) continue;
            ColliderSlot* a = slotOf(o0, p.m_index0);
            ColliderSlot* b = slotOf(o1, p.m_index1);
            if (!a || !b || a == b || a->collider->isDestroyed() || b->collider->isDestroyed()) continue;
            const bool aLow = a->id < b->id;
            m_touches.push_back({pairKey(a->id, b->id), aLow ? a : b, aLow ? b : a, m, j, aLow});
        }
    }
    std::stable_sort(m_touches.begin(), m_touches.end(),
                     [](const Touch& x, const Touch& y) { return x.key < y.key; });

    m_scratchTouching.clear();
    for (size_t i = 0; i < m_touches.size();) {
        size_t end = i;
        while (end < m_touches.size() && m_touches[end].key == m_touches[i].key) ++end;
        const Touch& first = m_touches[i];
        m_scratchTouching.push_back(first.key);
        if (!std::binary_search(m_touching.begin(), m_touching.end(), first.key)) {
            Event e{Event::CollisionEnter, Ref<Collider>(first.low->collider), Ref<Collider>(first.high->collider), {}, {}};
            e.forA = {first.high->collider, &first.high->collider->gameObject(), bodyOf(*first.high), first.low->collider, Vec3(0), {}};
            e.forB = {first.low->collider, &first.low->collider->gameObject(), bodyOf(*first.low), first.high->collider, Vec3(0), {}};
            for (size_t k = i; k < end; ++k) {
                const Touch& t = m_touches[k];
                const btManifoldPoint& p = t.manifold->getContactPoint(t.point);
                // Bullet's normal points from body 1 to body 0.
                const Vec3 n = toVec(p.m_normalWorldOnB);
                const Vec3 towardsLow = t.lowIsBody0 ? n : -n;
                const Vec3 point = toVec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
                e.forA.contacts.push_back({point, towardsLow, p.getDistance(), first.low->collider, first.high->collider});
                e.forB.contacts.push_back({point, -towardsLow, p.getDistance(), first.high->collider, first.low->collider});
            }
            const Touch& t = m_touches[i];
            const btManifoldPoint& p = t.manifold->getContactPoint(t.point);
            const btVector3 at = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
            const Vec3 v0 = velocityAt(t.manifold->getBody0(), at);
            const Vec3 v1 = velocityAt(t.manifold->getBody1(), at);
            const Vec3 lowVelocity = t.lowIsBody0 ? v0 : v1;
            const Vec3 highVelocity = t.lowIsBody0 ? v1 : v0;
            e.forA.relativeVelocity = highVelocity - lowVelocity;
            e.forB.relativeVelocity = lowVelocity - highVelocity;
            m_events.push_back(std::move(e));
        }
        i = end;
    }
    m_touching.swap(m_scratchTouching);
}

namespace {
class TriggerContacts final : public btCollisionWorld::ContactResultCallback {
public:
    TriggerContacts(const WorldImpl& world, ColliderSlot& trigger, std::vector<WorldImpl::PairEntry>& out)
        : m_world(world), m_trigger(trigger), m_out(out) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == m_trigger.object.get()) return false;
        if (o->getUserIndex() == kStandaloneObject) {
            const auto* s = static_cast<const ColliderSlot*>(o->getUserPointer());
            if (s->isTrigger() || (s->riding && s->riding == m_trigger.riding)) return false;
            return m_world.shapesMayTouch(m_trigger, *s);
        }
        if (o->getUserIndex() == kBodyObject) return static_cast<const BodySlot*>(o->getUserPointer()) != m_trigger.riding;
        return false;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        const bool triggerFirst = w0->getCollisionObject() == m_trigger.object.get();
        ColliderSlot* s = slotOfWrapper(triggerFirst ? w1 : w0, triggerFirst ? i1 : i0);
        if (!s || s == &m_trigger || s->isTrigger() || !m_world.shapesMayTouch(m_trigger, *s)) return 0;
        m_out.push_back({pairKey(m_trigger.id, s->id), &m_trigger, s, cp.getDistance()});
        return 0;
    }

private:
    const WorldImpl& m_world;
    ColliderSlot& m_trigger;
    std::vector<WorldImpl::PairEntry>& m_out;
};
} // namespace

void WorldImpl::findTriggers() {
    m_scratchPairs.clear();
    for (ColliderSlot* t : m_triggers) {
        if (!t->inBulletWorld || t->collider->isDestroyed()) continue;
        TriggerContacts contacts(*this, *t, m_scratchPairs);
        contacts.m_closestDistanceThreshold = kTouchDistance;
        m_world->contactTest(t->object.get(), contacts);
    }
    // One entry per pair, at its deepest point.
    std::sort(m_scratchPairs.begin(), m_scratchPairs.end(), [](const PairEntry& x, const PairEntry& y) {
        return x.key != y.key ? x.key < y.key : x.distance < y.distance;
    });
    m_scratchPairs.erase(std::unique(m_scratchPairs.begin(), m_scratchPairs.end(),
                                     [](const PairEntry& x, const PairEntry& y) { return x.key == y.key; }),
                         m_scratchPairs.end());

    // A new pair must overlap; a known one lasts while within the touch distance, so a collider
    // resting on a trigger's face does not flicker in and out.
    std::vector<PairEntry> next;
    next.reserve(m_scratchPairs.size());
    auto known = m_triggerPairs.begin();
    for (const PairEntry& p : m_scratchPairs) {
        while (known != m_triggerPairs.end() && known->key < p.key) ++known;
        const bool wasIn = known != m_triggerPairs.end() && known->key == p.key;
        if (p.distance <= (wasIn ? kTouchDistance : 0.0f)) next.push_back(p);
    }
    // Leaves first, then enters, each in pair order.
    std::vector<PairEntry> gone;
    std::set_difference(m_triggerPairs.begin(), m_triggerPairs.end(), next.begin(), next.end(), std::back_inserter(gone));
    for (const PairEntry& p : gone)
        m_events.push_back({Event::TriggerExit, Ref<Collider>(p.a->collider), Ref<Collider>(p.b->collider), {}, {}});
    std::vector<PairEntry> added;
    std::set_difference(next.begin(), next.end(), m_triggerPairs.begin(), m_triggerPairs.end(), std::back_inserter(added));
    for (const PairEntry& p : added)
        m_events.push_back({Event::TriggerEnter, Ref<Collider>(p.a->collider), Ref<Collider>(p.b->collider), {}, {}});
    m_triggerPairs.swap(next);
}

void WorldImpl::endPairsOf(ColliderSlot& slot, bool queueEvents) {
    auto& pairs = m_triggerPairs;
    for (size_t i = 0; i < pairs.size();) {
        if (pairs[i].a == &slot || pairs[i].b == &slot) {
            if (queueEvents)
                m_events.push_back({Event::TriggerExit, Ref<Collider>(pairs[i].a->collider), Ref<Collider>(pairs[i].b->collider), {}, {}});
            pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    const uint64_t id = slot.id;
    m_touching.erase(std::remove_if(m_touching.begin(), m_touching.end(),
                                    [id](uint64_t key) { return (key >> 32) == id || (key & 0xffffffffu) == id; }),
                     m_touching.end());
}

void WorldImpl::endFrame() {
    // Colliders destroyed this frame leave their triggers now, while they still exist.
    for (size_t i = 0; i < m_triggerPairs.size();) {
        const PairEntry& p = m_triggerPairs[i];
        if (p.a->collider->isDestroyed() || p.b->collider->isDestroyed()) {
            m_events.push_back({Event::TriggerExit, Ref<Collider>(p.a->collider), Ref<Collider>(p.b->collider), {}, {}});
            m_triggerPairs.erase(m_triggerPairs.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    deliverEvents();
}

void WorldImpl::deliverEvents() {
    if (m_inDelivery) return; // the running delivery picks up what callbacks queue
    m_inDelivery = true;
    // Callbacks may queue more events (disabling or destroying colliders): deliver those in further
    // rounds, a bounded number of times so that two callbacks cannot keep each other going.
    for (int round = 0; round < 8 && !m_events.empty(); ++round) {
        m_delivering.clear();
        m_delivering.swap(m_events);
        for (const Event& e : m_delivering) deliver(e);
    }
    m_delivering.clear();
    m_inDelivery = false;
}

namespace {
const char* callbackName(int kind) {
    switch (kind) {
    case 0: return "onTriggerEnter";
    case 1: return "onTriggerExit";
    default: return "onCollisionEnter";
    }
}

template <class F> void sendTo(GameObject& o, int kind, F&& call) {
    if (o.isDestroyed() || !o.activeInHierarchy()) return;
    // Callbacks may add components: walk by index over the ones present now.
    const size_t count = o.components().size();
    for (size_t i = 0; i < count && i < o.components().size(); ++i) {
        Component& c = *o.components()[i];
        if (c.isDestroyed()) continue;
        try {
            call(c);
        } catch (const std::exception& ex) {
            logError("{} on {}: {} threw: {}", c.typeName(), o.path(), callbackName(kind), ex.what());
        } catch (...) {
            logError("{} on {}: {} threw an unknown exception", c.typeName(), o.path(), callbackName(kind));
        }
    }
}
} // namespace

void WorldImpl::deliver(const Event& e) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    if (!a || !b) return;
    auto side = [&](Collider& self, Collider& other, const Collision& collision) {
        auto call = [&](Component& c) {
            switch (e.kind) {
            case Event::TriggerEnter: c.onTriggerEnter(other); break;
            case Event::TriggerExit: c.onTriggerExit(other); break;
            case Event::CollisionEnter: c.onCollisionEnter(collision); break;
            }
        };
        GameObject& own = self.gameObject();
        sendTo(own, e.kind, call);
        if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &own) sendTo(rb->gameObject(), e.kind, call);
    };
    side(*a, *b, e.forA);
    if ((b = e.b.get()) && (a = e.a.get())) side(*b, *a, e.forB);
}

} // namespace physics_internal

// ---- 8. PhysicsWorld ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : m_impl(std::make_unique<physics_internal::WorldImpl>(engine)) {}
PhysicsWorld::~PhysicsWorld() = default;

const PhysicsSettings& PhysicsWorld::settings() const { return m_impl->settings(); }
void PhysicsWorld::setSettings(const PhysicsSettings& settings) { m_impl->setSettings(settings); }

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                           QueryTriggers triggers) {
    return m_impl->raycast(origin, direction, maxDistance, layerMask, hit, triggers);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                                 QueryTriggers triggers) {
    std::vector<RaycastHit> hits;
    m_impl->raycastAll(origin, direction, maxDistance, layerMask, hits, triggers);
    return hits;
}

size_t PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                std::vector<RaycastHit>& hits, QueryTriggers triggers) {
    return m_impl->raycastAll(origin, direction, maxDistance, layerMask, hits, triggers);
}

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) { m_impl->ignore(*a.m_slot, *b.m_slot, ignore); }

bool PhysicsWorld::isIgnoringCollision(const Collider& a, const Collider& b) const {
    return m_impl->isIgnoring(*a.m_slot, *b.m_slot);
}

void PhysicsWorld::setLayerCollision(int layerA, int layerB, bool collide) {
    m_impl->setLayerCollision(layerA, layerB, collide);
}

bool PhysicsWorld::layersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) return false;
    return m_impl->layersCollide(layerA, layerB);
}

void PhysicsWorld::syncTransforms() { m_impl->syncIfChanged(); }

int PhysicsWorld::colliderCount() const { return m_impl->colliderCount(); }
int PhysicsWorld::bodyCount() const { return m_impl->bodyCount(); }

void PhysicsWorld::onPhase(FramePhase phase, float seconds) {
    switch (phase) {
    case FramePhase::FixedStep: m_impl->fixedStep(seconds); break;
    case FramePhase::AfterFixedStep: m_impl->deliverEvents(); break;
    case FramePhase::EndFrame: m_impl->endFrame(); break;
    default: break;
    }
}

} // namespace engine
