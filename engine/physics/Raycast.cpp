// Ray casts: nearest and all hits, through Bullet's broadphase and its ray tests.
//
// The ray is first clipped to the box around everything in the world, so a "range" of 100 km
// costs the same and keeps the precision of a short ray. Callbacks filter by layer, trigger flag
// and destruction; a compound body's shapes are filtered one by one.
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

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
        case kBodyObject: return true; // shape by shape in the result callback
        default: return false;
        }
    }
};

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
    const btScalar length = n.length();
    return length > 0 ? n / length : n;
}

class NearestRay final : public btCollisionWorld::RayResultCallback {
public:
    explicit NearestRay(QueryFilter filter) : m_filter(filter) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return m_filter.acceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // A ray that starts inside a shape does not hit it.
        if (r.m_hitFraction <= 0 || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        ColliderSlot* s = hitSlot(r);
        if (!s || !m_filter.accepts(*s)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        slot = s;
        normal = worldNormal(r, normalInWorldSpace);
        return r.m_hitFraction;
    }
    ColliderSlot* slot = nullptr;
    btVector3 normal{0, 0, 0};

private:
    QueryFilter m_filter;
};

struct RawHit {
    ColliderSlot* slot;
    btScalar fraction;
    btVector3 normal;
};

class AllRays final : public btCollisionWorld::RayResultCallback {
public:
    AllRays(QueryFilter filter, std::vector<RawHit>& out) : m_filter(filter), m_out(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return m_filter.acceptsObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Keeping the full length makes Bullet report every shape, and every triangle of a mesh.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        ColliderSlot* s = hitSlot(r);
        if (!s || !m_filter.accepts(*s)) return m_closestHitFraction;
        m_collisionObject = r.m_collisionObject;
        // One hit per collider: a mesh reports each triangle the ray crosses; keep the nearest.
        for (RawHit& h : m_out)
            if (h.slot == s) {
                if (r.m_hitFraction < h.fraction) {
                    h.fraction = r.m_hitFraction;
                    h.normal = worldNormal(r, normalInWorldSpace);
                }
                return m_closestHitFraction;
            }
        m_out.push_back({s, r.m_hitFraction, worldNormal(r, normalInWorldSpace)});
        return m_closestHitFraction;
    }

private:
    QueryFilter m_filter;
    std::vector<RawHit>& m_out;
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

} // namespace

namespace {
struct RaySegment {
    btVector3 from, to;
    float t0, length;
};
} // namespace

static bool prepareRay(btDiscreteDynamicsWorld& bullet, Vec3 origin, Vec3 direction, float maxDistance,
                       bool& logged, RaySegment& out) {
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

bool WorldImpl::raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask, RaycastHit& hit,
                        QueryTriggers triggers) {
    hit = {};
    syncIfChanged();
    RaySegment ray;
    if (!prepareRay(*m_world, origin, direction, maxDistance, m_loggedBadRay, ray)) return false;
    NearestRay callback({mask, triggers == QueryTriggers::Collide});
    callback.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    m_world->rayTest(ray.from, ray.to, callback);
    if (!callback.slot) return false;
    const float f = callback.m_closestHitFraction;
    hit.collider = callback.slot->collider;
    hit.object = &hit.collider->gameObject();
    hit.point = toVec(ray.from.lerp(ray.to, f));
    hit.normal = toVec(callback.normal);
    hit.distance = ray.t0 + f * ray.length;
    return true;
}

size_t WorldImpl::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask, std::vector<RaycastHit>& out,
                             QueryTriggers triggers) {
    out.clear();
    syncIfChanged();
    RaySegment ray;
    if (!prepareRay(*m_world, origin, direction, maxDistance, m_loggedBadRay, ray)) return 0;
    std::vector<RawHit>& raw = t_rawHits;
    raw.clear();
    AllRays callback({mask, triggers == QueryTriggers::Collide}, raw);
    callback.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    m_world->rayTest(ray.from, ray.to, callback);
    out.reserve(raw.size());
    for (const RawHit& h : raw) {
        Collider* c = h.slot->collider;
        out.push_back({c, &c->gameObject(), toVec(ray.from.lerp(ray.to, h.fraction)), toVec(h.normal),
                       ray.t0 + h.fraction * ray.length});
    }
    return out.size();
}

} // namespace engine::physics_internal
