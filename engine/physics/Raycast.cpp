// Ray casts: nearest and all hits. Bullet's broadphase tree yields the colliders along the ray
// (all hits are then put nearest body first); boxes, spheres and capsules are then tested exactly here, meshes and
// compound bodies by Bullet's own ray tests.
//
// The ray is first clipped to the box around everything in the world, so a "range" of 100 km
// costs the same and keeps the precision of a short ray. Filters: layer, trigger flag and
// destruction; a compound body's shapes are filtered one by one.
#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/DetailLevels.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine::physics_internal {

namespace {

struct QueryFilter {
    uint32_t mask;
    bool triggers;
    bool accepts(const ColliderSlot& s) const {
        if (s.collider->isDestroyed()) return false;
        if (!triggers && s.isTrigger()) return false;
        return (mask >> s.collider->gameObject().layer()) & 1u;
    }
    bool acceptsObject(const btCollisionObject* o) const {
        switch (o->getUserIndex()) {
        case kStandaloneObject: return accepts(*static_cast<const ColliderSlot*>(o->getUserPointer()));
        case kBodyObject: return true; // shape by shape
        default: return false;
        }
    }
};

// What a query keeps: the nearest hit, or every collider once at its nearest point.
class HitSink {
public:
    virtual ~HitSink() = default;
    // Hits at or past this fraction of the ray are of no use.
    virtual btScalar limit() const = 0;
    virtual void add(ColliderSlot* slot, btScalar fraction, const btVector3& normal) = 0;
};

class NearestSink final : public HitSink {
public:
    btScalar limit() const override { return fraction; }
    void add(ColliderSlot* s, btScalar f, const btVector3& n) override {
        if (f >= fraction) return;
        slot = s;
        fraction = f;
        normal = n;
    }
    ColliderSlot* slot = nullptr;
    btScalar fraction = 1;
    btVector3 normal{0, 0, 0};
};

struct RawHit {
    ColliderSlot* slot;
    btScalar fraction;
    btVector3 normal;
    btScalar groupNearest = 0; // the nearest hit of the body it belongs to (its own for others)
};

class AllSink final : public HitSink {
public:
    explicit AllSink(std::vector<RawHit>& out) : m_out(out) {}
    btScalar limit() const override { return 1; }
    void add(ColliderSlot* s, btScalar f, const btVector3& n) override {
        // A mesh reports each triangle the ray crosses: keep the nearest.
        for (RawHit& h : m_out)
            if (h.slot == s) {
                if (f < h.fraction) h = {s, f, n};
                return;
            }
        m_out.push_back({s, f, n, f});
    }

private:
    std::vector<RawHit>& m_out;
};

btVector3 unit(const btVector3& v) {
    const btScalar length = v.length();
    return length > 0 ? v / length : v;
}

// ---- exact tests in a shape's own frame: from f along d, t in 0..1; none from inside -------

bool raySphere(const btVector3& f, const btVector3& d, btScalar r, btScalar& t, btVector3& n) {
    const btScalar c = f.dot(f) - r * r;
    if (c <= 0) return false;
    const btScalar a = d.dot(d), b = f.dot(d);
    const btScalar disc = b * b - a * c;
    if (b >= 0 || disc < 0 || a <= 0) return false;
    t = (-b - std::sqrt(disc)) / a;
    if (t > 1) return false;
    n = (f + d * t) / r;
    return true;
}

bool rayBox(const btVector3& f, const btVector3& d, const btVector3& h, btScalar& t, btVector3& n) {
    if (std::abs(f.x()) <= h.x() && std::abs(f.y()) <= h.y() && std::abs(f.z()) <= h.z()) return false;
    btScalar enter = 0, exit = 1;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (std::abs(f[i]) > h[i]) return false;
            continue;
        }
        btScalar a = (-h[i] - f[i]) / d[i];
        btScalar b = (h[i] - f[i]) / d[i];
        if (a > b) std::swap(a, b);
        if (a > enter) {
            enter = a;
            axis = i;
        }
        exit = std::min(exit, b);
        if (enter > exit) return false;
    }
    if (axis < 0) return false;
    t = enter;
    n.setValue(0, 0, 0);
    n[axis] = d[axis] > 0 ? -1 : 1;
    return true;
}

bool rayCapsule(const btVector3& f, const btVector3& d, int axis, btScalar halfHeight, btScalar r, btScalar& t,
                btVector3& n) {
    btVector3 a(0, 0, 0);
    a[axis] = 1;
    // Inside: within r of the core segment.
    const btScalar along = std::clamp(f[axis], -halfHeight, halfHeight);
    if ((f - a * along).length2() <= r * r) return false;
    bool found = false;
    t = 2;
    // The side: an infinite cylinder, kept where the point lies between the caps.
    const btVector3 fs = f - a * f[axis], ds = d - a * d[axis];
    const btScalar A = ds.dot(ds), B = fs.dot(ds), C = fs.dot(fs) - r * r;
    if (A > 1e-12f) {
        const btScalar disc = B * B - A * C;
        if (disc >= 0) {
            const btScalar s = (-B - std::sqrt(disc)) / A;
            const btVector3 p = f + d * s;
            if (s >= 0 && s <= 1 && std::abs(p[axis]) <= halfHeight) {
                t = s;
                n = (p - a * p[axis]) / r;
                found = true;
            }
        }
    }
    // The caps: the first entry into the union is the first entry into any of its parts.
    for (const btScalar end : {-halfHeight, halfHeight}) {
        btScalar s;
        btVector3 m;
        if (raySphere(f - a * end, d, r, s, m) && s < t) {
            t = s;
            n = m;
            found = true;
        }
    }
    return found;
}

bool rayPrimitive(const btCollisionShape& shape, const btVector3& f, const btVector3& d, btScalar& t, btVector3& n) {
    switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: return raySphere(f, d, static_cast<const btSphereShape&>(shape).getRadius(), t, n);
    case BOX_SHAPE_PROXYTYPE:
        return rayBox(f, d, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), t, n);
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& c = static_cast<const btCapsuleShape&>(shape);
        return rayCapsule(f, d, c.getUpAxis(), c.getHalfHeight(), c.getRadius(), t, n);
    }
    default: return false;
    }
}

bool isPrimitive(int type) {
    return type == SPHERE_SHAPE_PROXYTYPE || type == BOX_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

// ---- Bullet's own ray test, for meshes and compound bodies --------------------------------------

ColliderSlot* hitSlot(const btCollisionWorld::LocalRayResult& r) {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return WorldImpl::slotOf(r.m_collisionObject, r.m_collisionObject->getUserIndex() == kBodyObject ? child : -1);
}

btVector3 worldNormal(const btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
    const btMatrix3x3& basis = r.m_collisionObject->getWorldTransform().getBasis();
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : basis * r.m_hitNormalLocal;
    // A scaled mesh reports the normal of its unscaled triangle: normals scale inversely.
    const btCollisionShape* shape = r.m_collisionObject->getCollisionShape();
    if (shape->getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE)
        n = basis * ((basis.transpose() * n) / shape->getLocalScaling());
    return unit(n);
}

class BulletRay final : public btCollisionWorld::RayResultCallback {
public:
    BulletRay(const QueryFilter& filter, HitSink& sink) : m_filter(filter), m_sink(sink) {
        m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        m_closestHitFraction = sink.limit();
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // A ray that starts inside a shape does not hit it.
        if (r.m_hitFraction > 0) {
            ColliderSlot* s = hitSlot(r);
            if (s && m_filter.accepts(*s)) {
                m_sink.add(s, r.m_hitFraction, worldNormal(r, normalInWorldSpace));
                m_collisionObject = r.m_collisionObject;
            }
        }
        // Keeping the whole length for all-hits queries makes Bullet report every triangle.
        m_closestHitFraction = m_sink.limit();
        return m_closestHitFraction;
    }

private:
    const QueryFilter& m_filter;
    HitSink& m_sink;
};

// Walks Bullet's broadphase tree along the ray; the order of the colliders is the tree's.
class RayQuery final : public btBroadphaseRayCallback {
public:
    RayQuery(WorldImpl& world, const btVector3& from, const btVector3& to, QueryFilter filter, HitSink& sink)
        : m_world(world), m_from(from), m_to(to), m_filter(filter), m_sink(sink) {
        const btVector3 dir = unit(to - from);
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!m_filter.acceptsObject(o)) return true;
        const btCollisionShape& shape = *o->getCollisionShape();
        if (isPrimitive(shape.getShapeType())) {
            test(WorldImpl::slotOf(o, -1), shape, o->getWorldTransform());
            return true;
        }
        if (shape.isCompound()) {
            // Hit zones waiting to be synced are synced before the body is tested; one that needs
            // its body rebuilt sends the whole query round again after a full sync.
            if (o->getUserIndex() == kBodyObject) {
                auto* body = static_cast<BodySlot*>(o->getUserPointer());
                if (body->deferredChildren > 0 && !m_world.flushDeferred(*body, true)) needsFullSync = true;
            }
            // A body's shapes, in the body's order (they are all primitives).
            const auto& compound = static_cast<const btCompoundShape&>(shape);
            for (int i = 0; i < compound.getNumChildShapes(); ++i) {
                const btCollisionShape& child = *compound.getChildShape(i);
                if (isPrimitive(child.getShapeType()))
                    test(WorldImpl::slotOfShape(&child), child, o->getWorldTransform() * compound.getChildTransform(i));
            }
            return true;
        }
        BulletRay bullet(m_filter, m_sink);
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), m_from),
                                        btTransform(btQuaternion::getIdentity(), m_to), o, &shape,
                                        o->getWorldTransform(), bullet);
        return true;
    }

    bool needsFullSync = false;

private:
    void test(ColliderSlot* s, const btCollisionShape& shape, const btTransform& frame) {
        if (!s || !m_filter.accepts(*s)) return;
        const btVector3 f = frame.invXform(m_from);
        const btVector3 d = frame.getBasis().transpose() * (m_to - m_from);
        btScalar t;
        btVector3 n;
        if (rayPrimitive(shape, f, d, t, n) && t > 0 && t < m_sink.limit()) m_sink.add(s, t, unit(frame.getBasis() * n));
    }

    WorldImpl& m_world;
    btVector3 m_from, m_to;
    QueryFilter m_filter;
    HitSink& m_sink;
};

// Clips origin + t * direction (unit), t in [0, maxDistance], to a box. False when it misses.
bool clipToBox(const btVector3& origin, const btVector3& direction, float maxDistance, const btVector3& min,
               const btVector3& max, float& t0, float& t1) {
    t0 = 0;
    t1 = maxDistance;
    for (int i = 0; i < 3; ++i) {
        const float d = direction[i];
        if (std::abs(d) < 1e-12f) {
            if (origin[i] < min[i] || origin[i] > max[i]) return false;
            continue;
        }
        float a = (min[i] - origin[i]) / d;
        float b = (max[i] - origin[i]) / d;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

thread_local std::vector<RawHit> t_rawHits;

struct RaySegment {
    btVector3 from, to;
    float t0, length;
};

bool prepareRay(btDiscreteDynamicsWorld& bullet, Vec3 origin, Vec3 direction, float maxDistance, bool& logged,
                RaySegment& out) {
    const float length = glm::length(direction);
    const bool badDirection = !(length > 1e-12f) || !std::isfinite(length);
    const bool badOrigin = !std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z);
    if (badDirection || badOrigin || std::isnan(maxDistance) || maxDistance < 0) {
        if (!logged) {
            logged = true;
            logError("physics: ray cast from ({}, {}, {}) along ({}, {}, {}) for {} m is not a valid ray; it hits nothing "
                     "(logged once)",
                     origin.x, origin.y, origin.z, direction.x, direction.y, direction.z, maxDistance);
        }
        return false;
    }
    const btVector3 o = toBt(origin);
    const btVector3 d = toBt(direction / length);
    btVector3 min, max;
    bullet.getBroadphase()->getBroadphaseAabb(min, max);
    const btVector3 pad(1, 1, 1);
    float t0 = 0, t1 = 0;
    if (!(min.x() <= max.x()) || !clipToBox(o, d, maxDistance, min - pad, max + pad, t0, t1)) return false;
    out = {o + d * t0, o + d * t1, t0, t1 - t0};
    return out.length > 0;
}

} // namespace

bool WorldImpl::catchUp(const btVector3& from, const btVector3& to) {
    DetailLevels* detail = m_engine.findSubsystem<DetailLevels>();
    return detail && detail->catchUp(toVec(from), toVec(to));
}

bool WorldImpl::raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask, RaycastHit& hit,
                        QueryTriggers triggers) {
    hit = {};
    syncIfChanged();
    RaySegment ray;
    if (!prepareRay(*m_world, origin, direction, maxDistance, m_loggedBadRay, ray)) return false;
    // What is held off screen near the ray is written first, and synced with the rest.
    if (catchUp(ray.from, ray.to)) syncIfChanged();
    NearestSink nearest;
    for (int round = 0; round < 2; ++round) {
        nearest = NearestSink{};
        RayQuery query(*this, ray.from, ray.to, {mask, triggers == QueryTriggers::Collide}, nearest);
        m_broadphase->rayTest(ray.from, ray.to, query);
        if (!query.needsFullSync) break;
        fullSync();
    }
    if (!nearest.slot) return false;
    const btScalar f = nearest.fraction;
    hit.collider = nearest.slot->collider;
    hit.object = &hit.collider->gameObject();
    hit.point = toVec(ray.from.lerp(ray.to, f));
    hit.normal = toVec(nearest.normal);
    hit.distance = ray.t0 + f * ray.length;
    return true;
}

size_t WorldImpl::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask, std::vector<RaycastHit>& out,
                             QueryTriggers triggers) {
    out.clear();
    syncIfChanged();
    RaySegment ray;
    if (!prepareRay(*m_world, origin, direction, maxDistance, m_loggedBadRay, ray)) return 0;
    // What is held off screen near the ray is written first, and synced with the rest.
    if (catchUp(ray.from, ray.to)) syncIfChanged();
    std::vector<RawHit>& raw = t_rawHits;
    raw.clear();
    AllSink all(raw);
    for (int round = 0; round < 2; ++round) {
        raw.clear();
        RayQuery query(*this, ray.from, ray.to, {mask, triggers == QueryTriggers::Collide}, all);
        m_broadphase->rayTest(ray.from, ray.to, query);
        if (!query.needsFullSync) break;
        fullSync();
    }
    // The tree yields colliders in its own order; a shot must meet the nearest animal first. The
    // colliders of one body stay together in the body's order (hit zones nested inside one another
    // resolve as the body lists them), at the distance of the body's nearest hit. Ties keep the
    // tree's order, so the same scene always gives the same list.
    auto group = [](const RawHit& h) -> const void* { return h.slot->body ? static_cast<const void*>(h.slot->body) : h.slot; };
    for (RawHit& h : raw)
        for (const RawHit& other : raw)
            if (group(other) == group(h)) h.groupNearest = std::min(h.groupNearest, other.fraction);
    std::stable_sort(raw.begin(), raw.end(),
                     [](const RawHit& a, const RawHit& b) { return a.groupNearest < b.groupNearest; });
    out.reserve(raw.size());
    for (const RawHit& h : raw) {
        Collider* c = h.slot->collider;
        out.push_back({c, &c->gameObject(), toVec(ray.from.lerp(ray.to, h.fraction)), toVec(h.normal),
                       ray.t0 + h.fraction * ray.length});
    }
    return out.size();
}

} // namespace engine::physics_internal
