// Sync: keeping Bullet's side in step with the object tree.
//
// Placement. A collider is either a standalone Bullet collision object (static colliders,
// triggers, meshes) or a child of the compound shape of the nearest live Rigidbody above it.
// Standalone objects are kept asleep and their broadphase boxes are updated by hand when they move,
// so thousands of resting colliders cost nothing per step.
//
// Change detection. Each live collider and body keeps a watch on its transform (TransformWatch):
// a change of the transform or of an ancestor puts the watch on the world's list of what moved, so
// a sync visits only those, and costs nothing when nothing moved. Bodies whose compound, box or
// vehicle must be redone wait on a list of their own. The change stamp of each transform, read
// when its watch is taken, tells a real move from a write the world made itself (the write-back of
// dynamic bodies).
//
// Lazy hit zones. The colliders on the animated parts of a kinematic body of several shapes (an
// animal's hit zones) are needed exactly only by rays; when only the body (or what carries it)
// and the animation moved them, their moves wait on a list instead of being synced at every step.
// A ray syncs the waiting zones of each body whose box it reaches before it tests that body, so
// every shot meets the pose as it is drawn; contacts and triggers see them within kDeferSteps
// fixed steps of a move; syncTransforms() syncs them all. The box of such a body is grown by a
// margin (half its size, at least 0.5 m) within which animated parts stay while their zones wait;
// a part that game code moves is synced at once, wherever it goes.
#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine::physics_internal {

namespace {
constexpr int kOptimizeAfter = 256; // insertions between broadphase rebuilds
constexpr uint64_t kDeferSteps = 6;  // fixed steps a hit zone's move may wait for contacts and triggers

template <class T> void eraseValue(std::vector<T*>& list, T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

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

void WorldImpl::syncIfChanged() {
    if (m_inStep) return;
    if (!m_structureDirty && m_movedBodies.empty() && m_movedColliders.empty() && m_bodyWork.empty()) return;
    syncAll();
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
        markCompoundDirty(*wantBody);
    } else if (wantRide) {
        slot.riding = wantRide;
        if (kind == ColliderShape::Wheel) {
            wantRide->wheels.push_back(&slot);
            markVehicleDirty(*wantRide);
        } else {
            wantRide->riders.push_back(&slot);
        }
    }
    forceSync(slot);
}

void WorldImpl::detachFromBody(ColliderSlot& slot) {
    undefer(slot);
    if (BodySlot* b = slot.body) {
        eraseValue(b->children, &slot);
        if (b->direct) {
            // The body's shape is this collider's: out of Bullet's world before it can go.
            leaveWorld(*b);
            b->body->setCollisionShape(b->compound.get());
            b->direct = false;
        }
        if (b->compound && slot.shape) b->compound->removeChildShape(slot.shape.get());
        markCompoundDirty(*b);
        slot.body = nullptr;
        slot.compoundIndex = -1;
        m_structureDirty = true;
    }
    if (BodySlot* b = slot.riding) {
        eraseValue(b->riders, &slot);
        if (slot.collider->shape() == ColliderShape::Wheel) {
            eraseValue(b->wheels, &slot);
            markVehicleDirty(*b);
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
    o.setFriction(bulletCoefficient(m_settings.friction));
    o.setRestitution(bulletCoefficient(m_settings.bounciness));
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
    b.setFriction(bulletCoefficient(m_settings.friction));
    b.setRestitution(bulletCoefficient(m_settings.bounciness));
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
    ++m_counts.compoundsRebuilt;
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
        undefer(*c); // placed now
        const Pose cp = worldPose(c->collider->transform());
        c->pose = cp;
        c->stamp = c->collider->transform().changeStamp();
        c->compoundIndex = -1;
        if (c->shapeDirty || !c->hasShape || glm::any(glm::epsilonNotEqual(glm::abs(cp.scale), c->builtScale, 1e-6f)))
            buildShape(*c, cp); // a fresh shape at this scale (a rebuild also drops any in-place resize)
        if (!c->hasShape) continue;
        c->compoundIndex = static_cast<int>(kids.size());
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
    body.defersChildren = rb.isKinematic() && !body.direct && body.wheels.empty() && kids.size() > 1;
    body.transform = &t;
    if (body.defersChildren) {
        // Room for the parts to move in while their zones wait: half the body's size, at least 0.5 m.
        btVector3 min, max;
        body.compound->getAabb(btTransform::getIdentity(), min, max);
        const btVector3 size = max - min;
        body.compound->setMargin(std::max(0.5f, 0.5f * std::max({size.x(), size.y(), size.z()})));
    }
    body.body->setCollisionShape(body.direct ? kids[0].slot->shape.get() : body.compound.get());
    applyBodySettings(body);
    body.body->setWorldTransform(frame);
    body.body->setInterpolationWorldTransform(frame);
    body.stamp = t.changeStamp();
    body.compoundDirty = false;
    body.childMoved = false;
    body.vehicleDirty = true; // the sync redoes it right after (the wheels hang from the new frame)
    enterWorld(body);
}

void WorldImpl::syncBody(BodySlot& body, uint64_t stamp) {
    Transform& t = body.rigidbody->transform();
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
    slot.stamp = stamp;
    if (slot.collider->shape() == ColliderShape::Wheel) {
        if (slot.shapeDirty && slot.riding) markVehicleDirty(*slot.riding);
        slot.shapeDirty = false;
        return;
    }
    const bool rescaled = glm::any(glm::epsilonNotEqual(glm::abs(pose.scale), slot.builtScale, 1e-6f));
    if (BodySlot* body = slot.body) {
        if (slot.shapeDirty || !slot.hasShape || slot.compoundIndex < 0) {
            markCompoundDirty(*body);
            return;
        }
        // An animated scale (a breathing chest) resizes the shape where it is, as long as the
        // body's mass properties do not hang on it.
        if (rescaled && (body->isDynamic() || body->direct || !rescaleShape(slot, pose))) {
            markCompoundDirty(*body);
            return;
        }
        const btTransform rel = body->body->getWorldTransform().inverse() * (toBt(pose.position, pose.rotation) * slot.shapeOffset);
        if (body->direct) {
            if (!sameTransform(rel, btTransform::getIdentity())) markCompoundDirty(*body);
            return;
        }
        btCompoundShape& compound = *body->compound;
        const int i = slot.compoundIndex;
        WS_ASSERT(i < compound.getNumChildShapes() && compound.getChildShape(i) == slot.shape.get() &&
                  "compound index out of step");
        if (rescaled || !sameTransform(compound.getChildTransform(i), rel)) {
            compound.updateChildTransform(i, rel, false);
            body->childMoved = true;
            queueWork(*body);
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

bool WorldImpl::mayDefer(const ColliderSlot& c) const {
    const BodySlot* b = c.body;
    if (!b || !b->defersChildren || b->compoundDirty || c.compoundIndex < 0 || !c.hasShape || c.shapeDirty ||
        c.needsResolve || c.stamp == 0)
        return false;
    // Only the body itself (and what carries it) or the animation moved it since it was last
    // synced: game code moving a part is synced at once, since it may take a zone anywhere.
    for (const Transform* p = &c.collider->transform(); p != b->transform; p = p->parent())
        if (!p || p->lastScriptedChange() > c.stamp) return false;
    return true;
}

void WorldImpl::defer(ColliderSlot& c) {
    c.deferredIndex = static_cast<int>(m_deferred.size());
    c.deferredStep = m_stepCount;
    m_deferred.push_back(&c);
    ++c.body->deferredChildren;
    ++m_counts.collidersDeferred;
}

void WorldImpl::undefer(ColliderSlot& c) {
    if (c.deferredIndex < 0) return;
    m_deferred[static_cast<size_t>(c.deferredIndex)] = nullptr;
    c.deferredIndex = -1;
    if (c.body) --c.body->deferredChildren;
}

void WorldImpl::flushOne(ColliderSlot& c) {
    undefer(c);
    ++m_counts.collidersVisited;
    const uint64_t stamp = c.collider->transform().changeStamp();
    if (stamp != c.stamp) syncCollider(c, stamp);
}

bool WorldImpl::flushDeferred(BodySlot& body, bool inQuery) {
    // Inside a ray's walk of the broadphase nothing may enter or leave it: a zone moved to another
    // parent (which may change what it belongs to) waits for a full sync instead.
    thread_local std::vector<ColliderSlot*> waiting;
    waiting.clear();
    for (ColliderSlot* c : body.children)
        if (c->deferredIndex >= 0) {
            if (inQuery && c->collider->transform().parent() != c->resolvedParent) return false;
            waiting.push_back(c);
        }
    for (ColliderSlot* c : waiting) flushOne(*c);
    return !body.compoundDirty;
}

void WorldImpl::flushDueDeferred() {
    ++m_stepCount;
    while (m_deferredHead < m_deferred.size()) {
        ColliderSlot* c = m_deferred[m_deferredHead];
        if (c && c->deferredStep + kDeferSteps > m_stepCount) break;
        ++m_deferredHead;
        if (c) flushOne(*c);
    }
    if (m_deferredHead == m_deferred.size()) {
        m_deferred.clear();
        m_deferredHead = 0;
    } else if (m_deferredHead > 256 && m_deferredHead * 2 > m_deferred.size()) {
        m_deferred.erase(m_deferred.begin(), m_deferred.begin() + static_cast<std::ptrdiff_t>(m_deferredHead));
        m_deferredHead = 0;
        for (size_t i = 0; i < m_deferred.size(); ++i)
            if (m_deferred[i]) m_deferred[i]->deferredIndex = static_cast<int>(i);
    }
}

void WorldImpl::flushAllDeferred() {
    for (size_t i = m_deferredHead; i < m_deferred.size(); ++i)
        if (ColliderSlot* c = m_deferred[i]) flushOne(*c);
    m_deferred.clear();
    m_deferredHead = 0;
}

void WorldImpl::syncAll() {
    m_structureDirty = false;
    ++m_counts.syncs;
    // Resolving never queues more.
    for (ColliderSlot* s : m_resolveQueue) {
        s->queueIndex = -1;
        if (s->needsResolve) resolveMembership(*s);
    }
    m_resolveQueue.clear();

    // Nothing here writes a transform, so the lists only grow by what the sync itself queues
    // (forceSync from a membership change): a few rounds take that too.
    for (int round = 0; round < 4 && !m_movedBodies.empty(); ++round) {
        m_takenWatches.clear();
        m_takenWatches.swap(m_movedBodies);
        for (TransformWatch* w : m_takenWatches) {
            if (!w) continue;
            w->index = -1;
            BodySlot& b = *static_cast<BodySlot*>(w->owner);
            ++m_counts.bodiesVisited;
            // Read even when skipped below: an unread transform reports no further moves.
            const uint64_t stamp = b.rigidbody->transform().changeStamp();
            if (!b.compoundDirty && stamp != b.stamp) syncBody(b, stamp);
        }
    }
    for (int round = 0; round < 4 && !m_movedColliders.empty(); ++round) {
        m_takenWatches.clear();
        m_takenWatches.swap(m_movedColliders);
        for (TransformWatch* w : m_takenWatches) {
            if (!w) continue;
            w->index = -1;
            ColliderSlot& c = *static_cast<ColliderSlot*>(w->owner);
            // A waiting zone stays unread until it is flushed; a zone that may wait starts to.
            if (c.deferredIndex >= 0) continue;
            if (mayDefer(c)) {
                defer(c);
                continue;
            }
            ++m_counts.collidersVisited;
            const uint64_t stamp = c.collider->transform().changeStamp();
            if (stamp != c.stamp) syncCollider(c, stamp);
        }
    }
    m_takenWatches.clear();

    for (int round = 0; round < 4 && !m_bodyWork.empty(); ++round) {
        m_takenWork.clear();
        m_takenWork.swap(m_bodyWork);
        for (BodySlot* b : m_takenWork) {
            if (!b) continue; // removed meanwhile
            b->workIndex = -1;
            if (b->compoundDirty) {
                rebuildCompound(*b);
            } else if (b->childMoved) {
                b->compound->recalculateLocalAabb();
                if (b->inBulletWorld) m_world->updateSingleAabb(b->body.get());
                b->childMoved = false;
            }
            if (b->vehicleDirty) rebuildVehicle(*b);
        }
    }
    m_takenWork.clear();
    // Inserted one by one, a scene's worth of colliders makes a poor broadphase tree: rebuild it
    // top-down after large batches (scene builds, spawns), which keeps ray casts fast.
    if (m_enteredSinceOptimize >= kOptimizeAfter) {
        m_broadphase->optimize();
        m_enteredSinceOptimize = 0;
    }
}

} // namespace engine::physics_internal
