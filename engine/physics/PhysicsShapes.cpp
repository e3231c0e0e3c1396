// A collider's Bullet shape, built from its settings at the object's lossy scale. Bad sizes become
// tiny shapes (logged once); meshes drop broken triangles.
#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine::physics_internal {

namespace {
// Replaces a bad size before the object's scale is applied; half of it is also the floor for
// scaled half extents and radii.
constexpr float kTinySize = 1e-3f; // metres: what a bad size becomes
} // namespace

// Works on a copy of the vertices and only counts what it had to repair, so buildShape can log the
// counts later. The counters are added to and never reset here, so `out` must be fresh.
void prepareMesh(const TriangleMesh& mesh, PreparedMesh& out) {
    const auto count = static_cast<uint32_t>(mesh.vertices.size());
    out.vertices = mesh.vertices;
    out.givenIndices = mesh.indices.size();
    for (Vec3& v : out.vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            // The vertex is overwritten rather than removed, because removal would shift the later
            // ones and make the indices name the wrong vertices.
            v = Vec3(0);
            ++out.nonFinite;
        }
    out.indices.clear();
    out.indices.reserve(mesh.indices.size());
    // Takes whole triples only: with 7 indices it runs for i = 0 and 3, and the seventh is left
    // out.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], d = mesh.indices[i + 2];
        if (a >= count || b >= count || d >= count) {
            ++out.dropped;
            continue;
        }
        out.indices.insert(out.indices.end(), {static_cast<int>(a), static_cast<int>(b), static_cast<int>(d)});
    }
    // Leaves `shape` null, which buildShape reads as an empty mesh. Past this point at least one
    // triangle passed the range test, so `vertices[0]` below exists.
    if (out.indices.empty()) return;
    static_assert(sizeof(Vec3) == 3 * sizeof(btScalar), "mesh vertices are handed to Bullet as they are");
    // Bullet keeps pointers into both vectors instead of copying them, so neither may grow or be
    // reassigned while the interface is in use.
    out.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(out.indices.size() / 3), out.indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(out.vertices.size()), &out.vertices[0].x, static_cast<int>(sizeof(Vec3)));
    out.shape = std::make_unique<btBvhTriangleMeshShape>(out.meshInterface.get(), true, true);
}

// Replaces the slot's shape and returns whether it has one. `shapeDirty` is cleared even when the
// result is false.
bool WorldImpl::buildShape(ColliderSlot& slot, const Pose& pose) {
    WS_ASSERT(!slot.inBulletWorld && "a shape is rebuilt while Bullet uses it");
    // Released from the outside in: the wrapper points to the inner mesh shape, which points to
    // the interface, which points into the slot's vectors.
    slot.shape.reset();
    slot.innerShape.reset();
    slot.meshInterface.reset();
    slot.shapeOffset.setIdentity();
    slot.shapeDirty = false;
    slot.hasShape = false;
    // Sizes use the absolute scale while centre offsets keep the sign. At a scale of -2, a box of
    // size 1 centred at 1 gets half extent 1 and centre -2.
    const Vec3 s = glm::abs(pose.scale);
    slot.builtScale = s;
    slot.baseScale = s;
    Collider& c = *slot.collider;
    // Written as a negated comparison so that NaN counts as bad too.
    auto bad = [](float v) { return !(v > 0) || !std::isfinite(v); };
    auto report = [&](const std::string& what) {
        if (slot.reportedBadSize) return;
        slot.reportedBadSize = true;
        logError("{} on {}: {}; using a tiny shape", c.typeName(), c.gameObject().path(), what);
    };
    auto fix = [&](float v) { return bad(v) ? kTinySize : v; };
    // Catches good sizes flattened by the scale: size 1 at scale 0 gives a half extent of 0.0005,
    // not 0.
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
        // A fifth of the thinnest half extent, capped at 0.04, so the margin can't swallow a thin
        // box: a half extent of 0.05 gives 0.01, and the cap applies from 0.2 up.
        shape->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
        slot.shape = std::move(shape);
        slot.shapeOffset.setOrigin(toBt(box.center() * pose.scale));
        break;
    }
    case ColliderShape::Sphere: {
        const auto& sphere = static_cast<const SphereCollider&>(c);
        if (bad(sphere.radius())) report(fmt::format("radius {} is not positive", sphere.radius()));
        // A sphere can't stretch unevenly, so the largest axis decides: radius 0.5 at scale (1, 2,
        // 3) becomes 1.5.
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
        // The radius follows the larger scale of the two axes across the capsule; for axis 1 those
        // are 2 and 0.
        const float r = scaledOr(fix(cap.radius()) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]));
        // The collider's height includes the round caps, while Bullet wants only the straight
        // part. Height 2 with radius 0.5 leaves 1; height 0.5 would leave -0.5, so it becomes 0
        // and the capsule is a sphere.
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
        auto& meshCollider = static_cast<MeshCollider&>(*slot.collider);
        // A large mesh's tree was started on a worker when the mesh was given: take it (waiting
        // for it if need be). Otherwise, or when it was taken before, make it now.
        std::shared_ptr<PreparedMesh> prepared = std::move(meshCollider.m_prepared);
        // Blocks until the worker is finished, and rethrows here if it failed with an exception.
        if (prepared && prepared->done.valid()) prepared->done.get();
        if (!prepared) {
            prepared = std::make_shared<PreparedMesh>();
            prepareMesh(meshCollider.mesh(), *prepared);
        }
        const std::string where = fmt::format("MeshCollider on {}", c.gameObject().path());
        if (prepared->nonFinite)
            logError("{}: {} vertices are not finite numbers; they are read as the origin", where, prepared->nonFinite);
        if (prepared->dropped)
            logError("{}: {} triangles name vertices past the {} given; they are dropped", where, prepared->dropped,
                     prepared->vertices.size());
        if (prepared->givenIndices % 3)
            logError("{}: {} indices is not a whole number of triangles; the last {} are dropped", where,
                     prepared->givenIndices, prepared->givenIndices % 3);
        if (!prepared->shape) {
            logWarning("{}: the mesh has no triangles; the collider takes no part", where);
            return false;
        }
        // Moving the vectors keeps their storage, which the tree's interface points into.
        slot.meshVertices = std::move(prepared->vertices);
        slot.meshIndices = std::move(prepared->indices);
        slot.meshInterface = std::move(prepared->meshInterface);
        std::unique_ptr<btBvhTriangleMeshShape> bvh = std::move(prepared->shape);
        // The tree is built from unscaled vertices. Any other scale goes into a wrapper that holds
        // a plain pointer to the tree, so `innerShape` must keep it alive.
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

// Returns false with the slot untouched when the shape must be rebuilt instead.
bool WorldImpl::rescaleShape(ColliderSlot& slot, const Pose& pose) {
    if (slot.collider->shape() != ColliderShape::Box || !slot.shape || !slot.hasShape) return false;
    // For a base of 1 the accepted range is 0.75 to 1.25 on each axis. A base of 0 would pass that
    // range at scale 0, so it is refused separately, before the division below.
    const Vec3 s = glm::abs(pose.scale);
    // Within a quarter of the built size either way; beyond that the margin picked for the built
    // size no longer suits it, and the shape is built anew.
    for (int i = 0; i < 3; ++i)
        if (!(s[i] >= 0.75f * slot.baseScale[i] && s[i] <= 1.25f * slot.baseScale[i]) || !(slot.baseScale[i] > 0))
            return false;
    // Bullet scales a box's half extents, margin included, by the ratio to its built size, which
    // is what building it at this scale gives.
    slot.shape->setLocalScaling(toBt(s / slot.baseScale));
    const auto& box = static_cast<const BoxCollider&>(*slot.collider);
    slot.shapeOffset.setOrigin(toBt(box.center() * pose.scale));
    // `baseScale` stays as built, so small changes can't add up unnoticed: after 1 to 1.2, a step
    // to 1.4 is still measured against 1 and refused.
    slot.builtScale = s;
    return true;
}

} // namespace engine::physics_internal
