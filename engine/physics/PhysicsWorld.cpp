// The physics world: Bullet's world and the registration of colliders and bodies. The rest of the
// world's work lives beside this file:
//
//   PhysicsWorld.cpp     1. poses and keys  2. construction, settings, contact filters
//                        3. registration of colliders and bodies  4. PhysicsWorld
//   PhysicsShapes.cpp    a collider's Bullet shape from its settings and scale
//   PhysicsSync.cpp      membership, placement, compounds, bodies: what moved since the last sync
//   PhysicsStep.cpp      the fixed step and the write-back of dynamic bodies
//   PhysicsContacts.cpp  collisions, triggers, events and their delivery
//   Raycast.cpp          ray casts
#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace physics_internal;

namespace physics_internal {

// ---- 1. poses and keys -------------------------------------------------------------------------

// The transform's cached world pose (O(1) to read once fresh).
Pose worldPose(const Transform& t) { return {t.position(), t.rotation(), t.lossyScale()}; }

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
constexpr float kBroadphaseLookAhead = 0.1f; // of a box's half size
} // namespace

WorldImpl::WorldImpl(Engine& engine) : m_engine(engine) {
    m_filter = std::make_unique<OverlapFilter>(*this);
    m_configuration = std::make_unique<btDefaultCollisionConfiguration>();
    m_dispatcher = std::make_unique<btCollisionDispatcher>(m_configuration.get());
    m_dispatcher->setNearCallback(&nearCallback);
    m_broadphase = std::make_unique<btDbvtBroadphase>();
    // A moving box is put back into the broadphase tree only when it leaves its stored box, which
    // reaches ahead along the move by a share of its size: walkers are re-inserted every few
    // steps instead of every step. Only what is tested exactly comes out of the tree, so pairs,
    // triggers and rays are the same.
    m_broadphase->m_prediction = kBroadphaseLookAhead;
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
            c->object->setFriction(bulletCoefficient(m_settings.friction));
            c->object->setRestitution(bulletCoefficient(m_settings.bounciness));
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
    slot.stamp = 0;
    slot.watch.list = &m_movedColliders;
    slot.watch.owner = &slot;
    slot.collider->transform().addWatch(slot.watch);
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
    slot.collider->transform().removeWatch(slot.watch);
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
    if (slot.body) markCompoundDirty(*slot.body);
    if (slot.riding && slot.collider->shape() == ColliderShape::Wheel) markVehicleDirty(*slot.riding);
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
    slot.stamp = 0;
    slot.watch.list = &m_movedBodies;
    slot.watch.owner = &slot;
    rb.transform().addWatch(slot.watch);
    markCompoundDirty(slot);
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
    rb.transform().removeWatch(slot.watch);
    if (slot.workIndex >= 0) {
        m_bodyWork[static_cast<size_t>(slot.workIndex)] = nullptr;
        slot.workIndex = -1;
    }
    const int index = slot.liveIndex;
    m_bodies[index] = m_bodies.back();
    m_bodies[index]->liveIndex = index;
    m_bodies.pop_back();
    slot.liveIndex = -1;
    slot.world = nullptr;
    m_structureDirty = true;
}

void WorldImpl::bodyChanged(BodySlot& slot) {
    markCompoundDirty(slot);
    m_structureDirty = true;
}


} // namespace physics_internal

// ---- 4. PhysicsWorld ---------------------------------------------------------------------------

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

void PhysicsWorld::syncTransforms() { m_impl->fullSync(); }

int PhysicsWorld::colliderCount() const { return m_impl->colliderCount(); }
int PhysicsWorld::bodyCount() const { return m_impl->bodyCount(); }
const PhysicsWorld::SyncCounts& PhysicsWorld::syncCounts() const { return m_impl->syncCounts(); }

void PhysicsWorld::onPhase(FramePhase phase, float seconds) {
    switch (phase) {
    case FramePhase::FixedStep: m_impl->fixedStep(seconds); break;
    case FramePhase::AfterFixedStep: m_impl->deliverEvents(); break;
    case FramePhase::EndFrame: m_impl->endFrame(); break;
    default: break;
    }
}

} // namespace engine
