// Colliders: the base (registration with the world), the shape classes, wheels' poses, geometry
// for the navigation mesh and bounds.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace physics_internal;

namespace {

// Starts at 1, so 0 is not given out unless the counter wraps. It is a plain integer, so colliders
// must not be created on several threads at once.
uint32_t g_nextSlotId = 1;

// A box in the object's unscaled frame: centre offset and half extents, both already scaled.
struct LocalBox {
    Vec3 center{0};
    Vec3 half{0};
};

// Mirroring is dropped: a scale of -2 counts as 2, which keeps the half extents from turning
// negative.
Vec3 absScale(const Transform& t) { return glm::abs(worldPose(t).scale); }

// The box that holds a primitive collider, in its object's scaled local frame turned into the
// unscaled one (so the world pose is position + rotation * point).
bool primitiveBox(const Collider& c, LocalBox& out) {
    const Vec3 s = absScale(c.transform());
    switch (c.shape()) {
    case ColliderShape::Box: {
        const auto& b = static_cast<const BoxCollider&>(c);
        // Size (2, 4, 2) under scale (1, 0.5, 1) gives half extents (1, 1, 1).
        out = {b.center() * s, glm::abs(b.size()) * s * 0.5f};
        return true;
    }
    case ColliderShape::Sphere: {
        const auto& sp = static_cast<const SphereCollider&>(c);
        // A sphere stays a sphere under uneven scale by taking the largest factor: radius 0.5 at
        // scale (1, 3, 2) becomes 1.5.
        const float r = std::abs(sp.radius()) * std::max({s.x, s.y, s.z});
        out = {sp.center() * s, Vec3(r)};
        return true;
    }
    case ColliderShape::Capsule: {
        const auto& cap = static_cast<const CapsuleCollider&>(c);
        // The enumerator's number is used as a vector index, so Axis must run 0, 1, 2 for x, y, z.
        // For y, a1 and a2 are 2 and 0, the two axes across the capsule.
        const int axis = static_cast<int>(cap.direction());
        const int a1 = (axis + 1) % 3;
        const int a2 = (axis + 2) % 3;
        const float r = std::abs(cap.radius()) * std::max(s[a1], s[a2]);
        Vec3 half(r);
        // The height includes the round ends, so the half length cannot fall below the radius:
        // radius 0.5 with height 0.6 gives 0.5, not 0.3.
        half[axis] = std::max(std::abs(cap.height()) * s[axis] * 0.5f, r);
        out = {cap.center() * s, half};
        return true;
    }
    // Meshes and wheels have no box; `out` is left untouched and callers must handle them.
    default:
        return false;
    }
}

// Adds 8 vertices and 12 triangles after whatever `out` already holds; `base` shifts the indices
// past the earlier vertices.
void appendBoxTriangles(TriangleMesh& out, const Pose& pose, const LocalBox& box) {
    const auto base = static_cast<uint32_t>(out.vertices.size());
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the sides: bit 0 is +x, bit 1 is +y, bit 2 is +z. Corner 3 is thus
        // (+x, +y, -z), and the face table depends on this numbering.
        const Vec3 corner(i & 1 ? box.half.x : -box.half.x, i & 2 ? box.half.y : -box.half.y,
                          i & 4 ? box.half.z : -box.half.z);
        out.vertices.push_back(pose.position + pose.rotation * (box.center + corner));
    }
    // Outward-facing quads; the top face (+y: corners 2, 3, 6, 7) is counter-clockwise from above.
    static constexpr std::array<uint32_t, 36> kFaces = {
        0, 2, 1, 1, 2, 3, // -z
        4, 5, 6, 5, 7, 6, // +z
        0, 4, 2, 2, 4, 6, // -x
        1, 3, 5, 3, 7, 5, // +x
        0, 1, 4, 1, 5, 4, // -y
        2, 6, 3, 3, 6, 7, // +y
    };
    for (uint32_t i : kFaces) out.indices.push_back(base + i);
}

} // namespace

// ---- slots -------------------------------------------------------------------------------------

ColliderSlot::ColliderSlot(Collider& c) : collider(&c), id(g_nextSlotId++) {}

// Covers a slot that dies while still registered. Ignore entries are tested apart from `world`, so
// they are also dropped for a slot that is in no world.
ColliderSlot::~ColliderSlot() {
    if (world) world->removeCollider(*this, true);
    if (ignoreCount > 0 && ignoreWorld) ignoreWorld->forgetCollider(*this);
}

// ---- Collider ----------------------------------------------------------------------------------

Collider::Collider(ColliderShape shape, bool trigger)
    : m_shape(shape), m_trigger(trigger), m_slot(std::make_unique<ColliderSlot>(*this)) {}

// Destroying m_slot is what tells the world, through ~ColliderSlot.
Collider::~Collider() = default;

void Collider::onEnable() { engine().subsystem<PhysicsWorld>().impl().addCollider(*m_slot); }

void Collider::onDisable() {
    if (m_slot->world) m_slot->world->removeCollider(*m_slot);
}

// Wheels refuse the change, and their constructor passes false, so a wheel is never a trigger.
void Collider::setTrigger(bool trigger) {
    if (trigger == m_trigger) return;
    if (m_shape == ColliderShape::Wheel && trigger) {
        logWarning("WheelCollider on {}: a wheel cannot be a trigger", gameObject().path());
        return;
    }
    m_trigger = trigger;
    if (m_slot->world) m_slot->world->colliderTriggerChanged(*m_slot);
}

// The shape setters end here. The dirty mark is set even outside a world; a world is told only
// while the collider is registered with it.
void Collider::shapeChanged() {
    m_slot->shapeDirty = true;
    if (m_slot->world) m_slot->world->colliderShapeChanged(*m_slot);
}

// Uses the world's own answer once the slot is placed. Before that it walks up from this object,
// where the nearest active and enabled Rigidbody wins and a disabled one is passed over.
Rigidbody* Collider::attachedRigidbody() const {
    const ColliderSlot& s = *m_slot;
    if (s.world && !s.needsResolve) {
        if (s.body) return s.body->rigidbody;
        if (s.riding) return s.riding->rigidbody;
        return nullptr;
    }
    // Not placed yet: the same rule the world will apply.
    for (const Transform* t = &transform(); t; t = t->parent())
        for (auto& c : t->gameObject().components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

// Bounds the turned box, not the exact shape, so the result can be larger than needed: a sphere of
// radius 1 turned 45 degrees about y reaches about 1.41 along x and z. Meshes use their real
// vertices.
Aabb Collider::bounds() const {
    const Pose pose = worldPose(transform());
    TriangleMesh points;
    LocalBox box;
    if (primitiveBox(*this, box)) {
        appendBoxTriangles(points, pose, box);
    } else if (m_shape == ColliderShape::Mesh) {
        const Vec3 s = pose.scale;
        for (Vec3 v : static_cast<const MeshCollider&>(*this).mesh().vertices)
            points.vertices.push_back(pose.position + pose.rotation * (v * s));
    }
    // Wheels and empty meshes have no points and give a zero-size box at the object's position.
    if (points.vertices.empty()) return {pose.position, pose.position};
    // Starting from a real vertex, not from zero, keeps the world origin out of the bounds.
    Aabb out{points.vertices[0], points.vertices[0]};
    for (Vec3 v : points.vertices) {
        out.min = glm::min(out.min, v);
        out.max = glm::max(out.max, v);
    }
    return out;
}

// Adds world-space triangles to `out` without clearing it, so several colliders can share one
// mesh. Wheels add nothing.
void Collider::appendTriangles(TriangleMesh& out) const {
    const Pose pose = worldPose(transform());
    LocalBox box;
    if (primitiveBox(*this, box)) {
        appendBoxTriangles(out, pose, box);
        return;
    }
    if (m_shape != ColliderShape::Mesh) return;
    const TriangleMesh& mesh = static_cast<const MeshCollider&>(*this).mesh();
    const auto base = static_cast<uint32_t>(out.vertices.size());
    const auto count = static_cast<uint32_t>(mesh.vertices.size());
    // All vertices are copied, even unused ones, so that base + index stays right for every
    // triangle kept.
    for (Vec3 v : mesh.vertices) out.vertices.push_back(pose.position + pose.rotation * (v * pose.scale));
    // Leftover indices that do not fill a triangle are ignored: 7 indices give 2 triangles. A
    // triangle with any index out of range is skipped whole.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        if (mesh.indices[i] >= count || mesh.indices[i + 1] >= count || mesh.indices[i + 2] >= count) continue;
        for (size_t k = 0; k < 3; ++k) out.indices.push_back(base + mesh.indices[i + k]);
    }
}

// ---- shapes ------------------------------------------------------------------------------------

BoxCollider::BoxCollider(BoxColliderDesc desc)
    : Collider(ColliderShape::Box, desc.isTrigger), m_center(desc.center), m_size(desc.size) {}
void BoxCollider::setCenter(Vec3 center) {
    m_center = center;
    shapeChanged();
}
void BoxCollider::setSize(Vec3 size) {
    m_size = size;
    shapeChanged();
}

SphereCollider::SphereCollider(SphereColliderDesc desc)
    : Collider(ColliderShape::Sphere, desc.isTrigger), m_center(desc.center), m_radius(desc.radius) {}
void SphereCollider::setCenter(Vec3 center) {
    m_center = center;
    shapeChanged();
}
void SphereCollider::setRadius(float radius) {
    m_radius = radius;
    shapeChanged();
}

CapsuleCollider::CapsuleCollider(CapsuleColliderDesc desc)
    : Collider(ColliderShape::Capsule, desc.isTrigger), m_center(desc.center), m_radius(desc.radius),
      m_height(desc.height), m_direction(desc.direction) {}
void CapsuleCollider::setCenter(Vec3 center) {
    m_center = center;
    shapeChanged();
}
void CapsuleCollider::setRadius(float radius) {
    m_radius = radius;
    shapeChanged();
}
void CapsuleCollider::setHeight(float height) {
    m_height = height;
    shapeChanged();
}
void CapsuleCollider::setDirection(Axis direction) {
    m_direction = direction;
    shapeChanged();
}

namespace {
constexpr size_t kPrepareOnWorkerTriangles = 4096; // smaller meshes build their tree in a moment
} // namespace

MeshCollider::MeshCollider(MeshColliderDesc desc)
    : Collider(ColliderShape::Mesh, desc.isTrigger), m_mesh(std::move(desc.mesh)) {
    prepare();
}
MeshCollider::~MeshCollider() = default;
// prepare() comes before shapeChanged(), so m_prepared already belongs to the new mesh when the
// world is told.
void MeshCollider::setMesh(TriangleMesh mesh) {
    m_mesh = std::move(mesh);
    prepare();
    shapeChanged();
}
void MeshCollider::prepare() {
    // Dropped first, so a small new mesh cannot keep the tree of the previous one.
    m_prepared.reset();
    // 12288 indices make 4096 triangles and go to a worker; one triangle fewer returns here with
    // m_prepared null.
    if (m_mesh.indices.size() / 3 < kPrepareOnWorkerTriangles) return;
    auto prepared = std::make_shared<physics_internal::PreparedMesh>();
    physics_internal::PreparedMesh* out = prepared.get();
    // The task works on its own copy of the mesh, so m_mesh may be replaced meanwhile. It writes
    // through a raw pointer into the object that holds its future; a future from std::async waits
    // for its task when destroyed, so dropping the last owner can block until the tree is built.
    prepared->done = std::async(std::launch::async, [out, mesh = m_mesh] { physics_internal::prepareMesh(mesh, *out); });
    m_prepared = std::move(prepared);
}

// ---- wheels ------------------------------------------------------------------------------------

WheelCollider::WheelCollider(WheelColliderDesc desc) : Collider(ColliderShape::Wheel, false), m_settings(desc) {}

// Negative torque becomes 0.
void WheelCollider::setBrakeTorque(float newtonMetres) { m_brakeTorque = std::max(0.0f, newtonMetres); }

void WheelCollider::setSettings(WheelColliderDesc settings) {
    m_settings = settings;
    shapeChanged();
}

// Uses the state in the slot once the wheel has an index in a world, otherwise a rest pose. The
// member hides the free function of the same name, hence the qualified call.
void WheelCollider::worldPose(Vec3& position, Quat& rotation) const {
    const ColliderSlot& s = slot();
    const Pose pose = physics_internal::worldPose(transform());
    if (s.world && s.wheelIndex >= 0) {
        position = s.wheelPosition;
        // Read from the right: spin about the axle, then steering about the up axis, then the
        // object's own rotation. Swapping the first two would leave the axle unsteered.
        rotation = pose.rotation * glm::angleAxis(s.wheelSteer, kUp) * glm::angleAxis(s.wheelSpin, kRight);
        return;
    }
    // Not on a body (or not stepped yet): hanging at full length, not turned.
    const Vec3 top = pose.position + pose.rotation * (m_settings.center * pose.scale);
    // A suspensionDistance of 0.3 at a y scale of 2 hangs the wheel 0.6 below its mount; abs keeps
    // it below on a mirrored object.
    position = top - pose.rotation * kUp * (m_settings.suspensionDistance * std::abs(pose.scale.y));
    // m_steerAngle is in degrees, unlike the slot's wheelSteer, which is used directly as radians.
    rotation = pose.rotation * glm::angleAxis(glm::radians(m_steerAngle), kUp);
}

bool WheelCollider::isGrounded() const { return slot().world && slot().wheelIndex >= 0 && slot().wheelGrounded; }

float WheelCollider::rpm() const {
    if (!slot().world || slot().wheelIndex < 0) return 0;
    // Radians per second to turns per minute: 2 pi rad/s is one turn a second, so 60.
    return slot().wheelSpinRate * 60.0f / (2.0f * glm::pi<float>());
}

// ---- navigation ----------------------------------------------------------------------------------

void NavObstacle::collectNavGeometry(TriangleMesh& out) const {
    for (Collider* c : gameObject().getComponents<Collider>()) {
        // Disabled colliders and triggers do not block movement, so they leave no mark on the
        // navigation mesh.
        if (!c->enabled() || c->isTrigger()) continue;
        c->appendTriangles(out);
    }
}

} // namespace engine
