// Contacts: collision enter from Bullet's manifolds, trigger enter and leave from contact tests,
// and the delivery of the events of a step to the behaviours of both sides.
#include <algorithm>
#include <exception>
#include <iterator>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine::physics_internal {

namespace {
// In metres. It limits which manifold points count as a touch, how far apart trigger tests still
// report, and how far a known trigger pair may separate before it ends.
constexpr float kTouchDistance = 0.01f; // contacts closer than this count as touching

// On a body with several colliders the collision object stands for the whole body, so the shape
// under test is looked up first. The index serves only when that finds nothing, or for objects
// that are not bodies.
ColliderSlot* slotOfWrapper(const btCollisionObjectWrapper* wrapper, int index) {
    const btCollisionObject* o = wrapper->getCollisionObject();
    if (o->getUserIndex() == kBodyObject)
        if (ColliderSlot* s = WorldImpl::slotOfShape(wrapper->getCollisionShape())) return s;
    return WorldImpl::slotOf(o, index);
}

// A body's velocity at a point as the step began: after it, the solver has already stopped it.
Vec3 velocityAt(const btCollisionObject* o, const btVector3& point) {
    // Anything that is not a body counts as standing still here, even if its transform has just
    // moved it.
    if (o->getUserIndex() != kBodyObject) return Vec3(0);
    const auto* body = static_cast<const BodySlot*>(o->getUserPointer());
    const btRigidBody& b = *body->body;
    // Linear velocity plus spin cross offset from the centre of mass. A spin of (0, 2, 0) rad/s at
    // offset (1, 0, 0) adds (0, 0, -2) m/s.
    return toVec(body->stepVelocity + body->stepAngularVelocity.cross(point - b.getCenterOfMassPosition()));
}

// A collider that is part of the body's shape finds it through `body`, one that only rides along
// through `riding`. Null means static.
Rigidbody* bodyOf(const ColliderSlot& s) {
    if (s.body) return s.body->rigidbody;
    if (s.riding) return s.riding->rigidbody;
    return nullptr;
}
} // namespace

// Gathers every touching point, groups the points by collider pair, and queues an enter event for
// each pair that was not in m_touching after the previous call. Pairs that stay in contact or part
// queue nothing.
void WorldImpl::findCollisions() {
    m_touches.clear();
    const int manifolds = m_dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            // Bullet keeps points that are slightly apart. One at 0.02 m is dropped unless the
            // solver applied an impulse there, which proves that the contact did push.
            if (p.getDistance() > kTouchDistance && p.getAppliedImpulse() <= 0) continue;
            ColliderSlot* a = slotOf(o0, p.m_index0);
            ColliderSlot* b = slotOf(o1, p.m_index1);
            if (!a || !b || a == b || a->collider->isDestroyed() || b->collider->isDestroyed()) continue;
            // Bullet may list the two objects in either order. Sorting the sides by id gives a
            // pair the same low and high collider each time, and the flag remembers how to turn
            // the normal.
            const bool aLow = a->id < b->id;
            m_touches.push_back({pairKey(a->id, b->id), aLow ? a : b, aLow ? b : a, m, j, aLow});
        }
    }
    // Sorting brings the points of a pair together, even from different manifolds. Being stable,
    // it keeps them in the order found, so the first one, which sets the relative velocity, does
    // not depend on the sort.
    std::stable_sort(m_touches.begin(), m_touches.end(),
                     [](const Touch& x, const Touch& y) { return x.key < y.key; });

    m_scratchTouching.clear();
    for (size_t i = 0; i < m_touches.size();) {
        size_t end = i;
        while (end < m_touches.size() && m_touches[end].key == m_touches[i].key) ++end;
        const Touch& first = m_touches[i];
        // Keys are added once per pair in ascending order. The binary search in the next step
        // relies on that.
        m_scratchTouching.push_back(first.key);
        if (!std::binary_search(m_touching.begin(), m_touching.end(), first.key)) {
            Event e{ContactEventKind::CollisionEnter, Ref<Collider>(first.low->collider), Ref<Collider>(first.high->collider), {}, {}};
            // forA is the event as the low collider sees it, so its "other" fields name the high
            // one; forB is the mirror image.
            e.forA = {first.high->collider, &first.high->collider->gameObject(), bodyOf(*first.high), first.low->collider, Vec3(0), {}};
            e.forB = {first.low->collider, &first.low->collider->gameObject(), bodyOf(*first.low), first.high->collider, Vec3(0), {}};
            for (size_t k = i; k < end; ++k) {
                const Touch& t = m_touches[k];
                const btManifoldPoint& p = t.manifold->getContactPoint(t.point);
                // Bullet's normal points from body 1 to body 0.
                const Vec3 n = toVec(p.m_normalWorldOnB);
                // A contact normal must point from the other collider towards the receiver. If the
                // low collider is body 0 and n is (0, 1, 0), forA gets (0, 1, 0) and forB gets (0,
                // -1, 0).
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
            // Other side minus own side: if the low collider falls at (0, -3, 0) onto a static
            // one, forA gets (0, 3, 0) and forB gets (0, -3, 0).
            e.forA.relativeVelocity = highVelocity - lowVelocity;
            e.forB.relativeVelocity = lowVelocity - highVelocity;
            m_events.push_back(std::move(e));
        }
        i = end;
    }
    // This step's pairs become the known ones, and the old buffer is kept for reuse.
    m_touching.swap(m_scratchTouching);
}

namespace {
// Collects the contact points of one trigger. needsCollision rejects whole objects before the
// costly shape test; addSingleResult then decides for the single collider that was hit.
class TriggerContacts final : public btCollisionWorld::ContactResultCallback {
public:
    TriggerContacts(const WorldImpl& world, ColliderSlot& trigger, std::vector<WorldImpl::PairEntry>& out)
        : m_world(world), m_trigger(trigger), m_out(out) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == m_trigger.object.get()) return false;
        if (o->getUserIndex() == kStandaloneObject) {
            const auto* s = static_cast<const ColliderSlot*>(o->getUserPointer());
            // Triggers do not report each other, nor colliders riding on the same body. The null
            // check matters: without it, two colliders that ride on nothing would compare equal
            // and be skipped.
            if (s->isTrigger() || (s->riding && s->riding == m_trigger.riding)) return false;
            return m_world.shapesMayTouch(m_trigger, *s);
        }
        // A body may hold several colliders, so only the trigger's own body is ruled out here. The
        // check of each collider waits until addSingleResult knows which one was hit.
        if (o->getUserIndex() == kBodyObject) return static_cast<const BodySlot*>(o->getUserPointer()) != m_trigger.riding;
        return false;
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        // The trigger can arrive as either wrapper, so it is recognised by its object, and the
        // index is taken from the same side as the other wrapper.
        const bool triggerFirst = w0->getCollisionObject() == m_trigger.object.get();
        ColliderSlot* s = slotOfWrapper(triggerFirst ? w1 : w0, triggerFirst ? i1 : i0);
        if (!s || s == &m_trigger || s->isTrigger() || !m_world.shapesMayTouch(m_trigger, *s)) return 0;
        // The trigger is stored first in the entry. A pair gets one entry per contact point, which
        // findTriggers reduces to one.
        m_out.push_back({pairKey(m_trigger.id, s->id), &m_trigger, s, cp.getDistance()});
        return 0;
    }

private:
    const WorldImpl& m_world;
    ColliderSlot& m_trigger;
    std::vector<WorldImpl::PairEntry>& m_out;
};
} // namespace

// Tests each live trigger against the world, then compares the result with m_triggerPairs to queue
// leaves and enters. It does not depend on manifolds.
void WorldImpl::findTriggers() {
    m_scratchPairs.clear();
    for (ColliderSlot* t : m_triggers) {
        if (!t->inBulletWorld || t->collider->isDestroyed()) continue;
        TriggerContacts contacts(*this, *t, m_scratchPairs);
        // Bullet's default of 0 would leave out pairs with a small gap, and known pairs could then
        // not outlast the moment their overlap ends.
        contacts.m_closestDistanceThreshold = kTouchDistance;
        m_world->contactTest(t->object.get(), contacts);
    }
    // One entry per pair, at its deepest point.
    std::sort(m_scratchPairs.begin(), m_scratchPairs.end(), [](const PairEntry& x, const PairEntry& y) {
        // Within a pair the smallest distance comes first, and that is the entry std::unique
        // keeps: of -0.02 and 0.004, -0.02 stays.
        return x.key != y.key ? x.key < y.key : x.distance < y.distance;
    });
    m_scratchPairs.erase(std::unique(m_scratchPairs.begin(), m_scratchPairs.end(),
                                     [](const PairEntry& x, const PairEntry& y) { return x.key == y.key; }),
                         m_scratchPairs.end());

    // A new pair must overlap; a known one lasts while within the touch distance, so a collider
    // resting on a trigger's face does not flicker in and out.
    std::vector<PairEntry> next;
    next.reserve(m_scratchPairs.size());
    // Both lists are in key order, so one forward walk finds the matches.
    auto known = m_triggerPairs.begin();
    for (const PairEntry& p : m_scratchPairs) {
        while (known != m_triggerPairs.end() && known->key < p.key) ++known;
        const bool wasIn = known != m_triggerPairs.end() && known->key == p.key;
        // At a gap of 0.005 a known pair stays but a new one is not let in; at -0.001 either is
        // kept.
        if (p.distance <= (wasIn ? kTouchDistance : 0.0f)) next.push_back(p);
    }
    // Leaves first, then enters, each in pair order.
    std::vector<PairEntry> gone;
    // Pairs known before but absent now have ended. With pairs 3 and 5 known and 5 and 8 found, 3
    // leaves and 8 enters.
    std::set_difference(m_triggerPairs.begin(), m_triggerPairs.end(), next.begin(), next.end(), std::back_inserter(gone));
    for (const PairEntry& p : gone)
        m_events.push_back({ContactEventKind::TriggerExit, Ref<Collider>(p.a->collider), Ref<Collider>(p.b->collider), {}, {}});
    std::vector<PairEntry> added;
    std::set_difference(next.begin(), next.end(), m_triggerPairs.begin(), m_triggerPairs.end(), std::back_inserter(added));
    for (const PairEntry& p : added)
        m_events.push_back({ContactEventKind::TriggerEnter, Ref<Collider>(p.a->collider), Ref<Collider>(p.b->collider), {}, {}});
    m_triggerPairs.swap(next);
}

// Forgets every pair that involves this collider. Trigger pairs queue a leave if asked; collision
// pairs go silently, as there is no callback for their end, and a later touch counts as a new
// enter.
void WorldImpl::endPairsOf(ColliderSlot& slot, bool queueEvents) {
    auto& pairs = m_triggerPairs;
    for (size_t i = 0; i < pairs.size();) {
        if (pairs[i].a == &slot || pairs[i].b == &slot) {
            if (queueEvents)
                m_events.push_back({ContactEventKind::TriggerExit, Ref<Collider>(pairs[i].a->collider), Ref<Collider>(pairs[i].b->collider), {}, {}});
            // Erasing in place keeps the key order that findTriggers needs. The next entry moves
            // into position i, so i must not advance.
            pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    const uint64_t id = slot.id;
    // A key holds one collider id in each 32-bit half, and the slot may be in either. remove_if
    // keeps the rest sorted for the binary search.
    m_touching.erase(std::remove_if(m_touching.begin(), m_touching.end(),
                                    [id](uint64_t key) { return (key >> 32) == id || (key & 0xffffffffu) == id; }),
                     m_touching.end());
}

void WorldImpl::endFrame() {
    // Colliders destroyed this frame leave their triggers now, while they still exist.
    for (size_t i = 0; i < m_triggerPairs.size();) {
        const PairEntry& p = m_triggerPairs[i];
        if (p.a->collider->isDestroyed() || p.b->collider->isDestroyed()) {
            // Queue before erasing: p refers into the vector and is no longer valid afterwards.
            m_events.push_back({ContactEventKind::TriggerExit, Ref<Collider>(p.a->collider), Ref<Collider>(p.b->collider), {}, {}});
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
        // Callbacks can append to m_events while this round runs, so the round walks a separate
        // list that nothing appends to.
        m_delivering.swap(m_events);
        for (const Event& e : m_delivering) deliver(e);
    }
    // Events still queued after the eighth round stay in m_events for the next delivery.
    m_delivering.clear();
    m_inDelivery = false;
}

namespace {
const char* callbackName(ContactEventKind kind) {
    switch (kind) {
    case ContactEventKind::TriggerEnter: return "onTriggerEnter";
    case ContactEventKind::TriggerExit: return "onTriggerExit";
    case ContactEventKind::CollisionEnter: return "onCollisionEnter";
    }
    return "a contact callback";
}

// Calls every component present at the start, enabled or not. An exception is logged and the
// remaining components still get their call.
template <class F> void sendTo(GameObject& o, ContactEventKind kind, F&& call) {
    if (o.isDestroyed() || !o.activeInHierarchy()) return;
    // Callbacks may add components: walk by index over the ones present now.
    const size_t count = o.components().size();
    // The count leaves out components added meanwhile; checking the current size as well guards
    // against the list getting shorter.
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
    // A reference that no longer resolves drops the whole event, for both sides.
    if (!a || !b) return;
    auto side = [&](Collider& self, Collider& other, const Collision& collision) {
        auto call = [&](Component& c) {
            switch (e.kind) {
            case ContactEventKind::TriggerEnter: c.onTriggerEnter(other); break;
            case ContactEventKind::TriggerExit: c.onTriggerExit(other); break;
            case ContactEventKind::CollisionEnter: c.onCollisionEnter(collision); break;
            }
        };
        GameObject& own = self.gameObject();
        sendTo(own, e.kind, call);
        // The body's object is told too, but only when it is a different one, or its components
        // would get the same event twice.
        if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &own) sendTo(rb->gameObject(), e.kind, call);
    };
    side(*a, *b, e.forA);
    // The first side's callbacks may have deleted either collider, so both references are resolved
    // again before the second side is told.
    if ((b = e.b.get()) && (a = e.a.get())) side(*b, *a, e.forB);
}

} // namespace engine::physics_internal
