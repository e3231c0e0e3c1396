#pragma once
// Physics: colliders on objects, rigid bodies, wheels, ray casts, and trigger and collision
// callbacks. Units are metres, kilograms and seconds; angles in radians unless a name says degrees.
//
// Colliders follow their objects. Whatever moves an object (game code, a parent, a kinematic
// body, a navigation agent, a warp), its colliders are where the transform says: before every
// fixed step and before every query the world picks up the transforms that changed since it last
// looked. Game code never syncs anything.
//
// A collider takes part while it is enabled and its object is active in the hierarchy. Disabling
// or destroying it (or deactivating its object) takes it out of every query at once, and ends its
// trigger contacts with a leave callback.
//
// Colliders under a live Rigidbody (on its object or on descendants, up to the next Rigidbody)
// make up that body's shape; other colliders are static and go wherever their transform goes.
// Trigger colliders and mesh colliders never become part of a body's shape: they ride along with
// it, and never collide with it. Which body a collider belongs to is settled when it becomes live,
// when a Rigidbody above it comes or goes, and when its own object changes parent.
//
// A body made of one collider centred on its centre of mass is swept when it moves fast (see
// CollisionDetection); a body of several colliders is tested at each step only.
//
// Callbacks (Component::onTriggerEnter/onTriggerExit/onCollisionEnter) go to every component that
// is not destroyed on both colliders' objects (and on the object of a collider's Rigidbody when
// that is another object), whether enabled or not, as long as the object is active:
//   - trigger enter/leave: a trigger collider and a non-trigger collider start or stop
//     overlapping. Each side gets the other collider. Found after each fixed step, whatever moved
//     them. Two triggers do not report each other. Leave is also delivered when either collider is
//     disabled, destroyed or its object deactivated: at the end of that frame, or before the next
//     fixed step, whichever comes first (and at once if it happens while objects are being
//     deleted);
//   - collision enter: two colliders start touching with at least one of them on a dynamic body.
// Events of one fixed step are collected during the step and delivered after it (the
// AfterFixedStep phase), in the order they were found. Callbacks may destroy, disable or move
// anything.
//
// Layers: a collider's layer is its object's layer, read when it is needed, so a layer change is
// seen by the next query and the next step. Ray casts filter by a layer mask; contacts between two
// layers can be switched off with PhysicsWorld::setLayerCollision.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/Geometry.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;
namespace physics_internal {
struct ColliderSlot;
struct BodySlot;
class WorldImpl;
struct PreparedMesh;
} // namespace physics_internal

// An axis-aligned box in world space.
struct Aabb {
    Vec3 min{0};
    Vec3 max{0};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
};

// One ray hit. Pointers stay valid until the end of the frame (destroyed objects are deleted then).
struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* object = nullptr; // the collider's object
    Vec3 point{0};                // world space, on the collider's surface
    Vec3 normal{0};               // world space, unit, facing the ray's origin side
    float distance = 0;           // metres from the ray's origin along its direction
};

enum class QueryTriggers {
    Ignore,  // trigger colliders are not hit (the default of every query)
    Collide, // trigger colliders are hit like any other
};

struct ContactPoint {
    Vec3 point{0};                     // world space, between the two surfaces
    Vec3 normal{0};                    // world space, unit, from the other collider towards this one
    float separation = 0;              // metres; negative while the shapes overlap
    Collider* thisCollider = nullptr;  // the collider of the object receiving the callback
    Collider* otherCollider = nullptr;
};

// What onCollisionEnter receives, seen from one side. Valid during the callback only.
struct Collision {
    Collider* collider = nullptr;     // the other collider
    GameObject* gameObject = nullptr; // the other collider's object
    Rigidbody* rigidbody = nullptr;   // the other collider's body, or null for a static collider
    Collider* thisCollider = nullptr;
    Vec3 relativeVelocity{0};         // the other side's velocity minus this side's at the first contact
                                      // point, m/s, as the step began (before the impact's response)
    std::vector<ContactPoint> contacts; // at least one
};

enum class ColliderShape { Box, Sphere, Capsule, Mesh, Wheel };
enum class Axis { X, Y, Z };

// ---- colliders ---------------------------------------------------------------------------------

// The base of every collider. Shape sizes are in the object's local space and scale with the
// object (lossy scale); a negative or zero size is logged once with the object's path and treated
// as a tiny shape.
class Collider : public Component {
public:
    ~Collider() override;

    ColliderShape shape() const { return m_shape; }
    // Triggers report overlaps (onTriggerEnter/Exit) and never push anything. Default false.
    bool isTrigger() const { return m_trigger; }
    void setTrigger(bool trigger);

    // The live Rigidbody whose shape holds this collider (or that it rides with), or null.
    Rigidbody* attachedRigidbody() const;
    // World-space bounds at the collider's current pose (empty box at the object for wheels and
    // for colliders that take no part).
    Aabb bounds() const;

    // Appends this collider's surface as world-space triangles (spheres and capsules as their
    // bounding boxes); used by NavObstacle. Wheels and empty meshes append nothing.
    void appendTriangles(TriangleMesh& out) const;

protected:
    explicit Collider(ColliderShape shape, bool trigger);
    // A shape parameter changed: rebuild before the next query or step.
    void shapeChanged();
    const physics_internal::ColliderSlot& slot() const { return *m_slot; }

private:
    friend class physics_internal::WorldImpl;
    friend class PhysicsWorld;
    void onEnable() final;
    void onDisable() final;

    ColliderShape m_shape;
    bool m_trigger;
    std::unique_ptr<physics_internal::ColliderSlot> m_slot;
};

struct BoxColliderDesc {
    Vec3 center{0}; // local
    Vec3 size{1};   // local, full edge lengths
    bool isTrigger = false;
};
class BoxCollider final : public Collider {
public:
    explicit BoxCollider(BoxColliderDesc desc = {});
    Vec3 center() const { return m_center; }
    void setCenter(Vec3 center);
    Vec3 size() const { return m_size; }
    void setSize(Vec3 size);

private:
    Vec3 m_center;
    Vec3 m_size;
};

struct SphereColliderDesc {
    Vec3 center{0};
    float radius = 0.5f; // scaled by the largest axis of the object's scale
    bool isTrigger = false;
};
class SphereCollider final : public Collider {
public:
    explicit SphereCollider(SphereColliderDesc desc = {});
    Vec3 center() const { return m_center; }
    void setCenter(Vec3 center);
    float radius() const { return m_radius; }
    void setRadius(float radius);

private:
    Vec3 m_center;
    float m_radius;
};

struct CapsuleColliderDesc {
    Vec3 center{0};
    float radius = 0.5f;  // scaled by the larger of the two axes across `direction`
    float height = 2.0f;  // end to end, caps included; at least 2 x radius (less counts as a sphere)
    Axis direction = Axis::Y;
    bool isTrigger = false;
};
class CapsuleCollider final : public Collider {
public:
    explicit CapsuleCollider(CapsuleColliderDesc desc = {});
    Vec3 center() const { return m_center; }
    void setCenter(Vec3 center);
    float radius() const { return m_radius; }
    void setRadius(float radius);
    float height() const { return m_height; }
    void setHeight(float height);
    Axis direction() const { return m_direction; }
    void setDirection(Axis direction);

private:
    Vec3 m_center;
    float m_radius;
    float m_height;
    Axis m_direction;
};

// A static triangle mesh (terrain, rocks, buildings). Never part of a body's shape. Triangles whose
// indices are out of range are dropped with a log line; a trailing partial triangle too.
struct MeshColliderDesc {
    TriangleMesh mesh; // vertices in the object's local space
    bool isTrigger = false;
};
// A large mesh (a terrain's) has its collision tree built on a worker thread from the moment it is
// given, so that the scene's first physics step does not build it in one long frame.
class MeshCollider final : public Collider {
public:
    explicit MeshCollider(MeshColliderDesc desc = {});
    ~MeshCollider() override;
    const TriangleMesh& mesh() const { return m_mesh; }
    void setMesh(TriangleMesh mesh);

private:
    friend class physics_internal::WorldImpl;
    void prepare();
    TriangleMesh m_mesh;
    std::shared_ptr<physics_internal::PreparedMesh> m_prepared; // the worker's shape, until taken
};

// One wheel of the nearest Rigidbody above it (raycast suspension). A wheel is not hit by queries
// and reports no contacts. The suspension hangs from `center` along the wheel object's local -y;
// the wheel's centre sits at most suspensionDistance below it. Forward is the object's local +z,
// the axle its local x. Without a Rigidbody above it, a wheel does nothing (logged once).
struct WheelColliderDesc {
    Vec3 center{0};                 // local, top of the suspension travel
    float radius = 0.5f;            // metres, > 0
    float suspensionDistance = 0.3f; // metres of travel, > 0
    float suspensionSpring = 35000;  // N/m, > 0
    float suspensionDamper = 4500;   // N*s/m, >= 0
    float friction = 1.0f;           // tyre grip: the ratio of the greatest road force to the load
};
class WheelCollider final : public Collider {
public:
    explicit WheelCollider(WheelColliderDesc desc = {});

    // Drive and brake, read at every fixed step. Torques in N*m. While a brake torque is set it
    // wins over the motor torque of the same wheel. A braked wheel on a slope holds its share of
    // the body still when the brake is strong enough.
    float motorTorque() const { return m_motorTorque; }
    void setMotorTorque(float newtonMetres) { m_motorTorque = newtonMetres; }
    float brakeTorque() const { return m_brakeTorque; }
    void setBrakeTorque(float newtonMetres); // negative counts as 0
    // Degrees about the wheel object's local up; positive turns towards local +x (right).
    float steerAngle() const { return m_steerAngle; }
    void setSteerAngle(float degrees) { m_steerAngle = degrees; }

    // The pose for the wheel model after the last fixed step: the wheel's centre at its current
    // suspension length, turned by the steer angle and rolled by the distance travelled.
    void worldPose(Vec3& position, Quat& rotation) const;
    bool isGrounded() const;
    // Rotation speed of the wheel, revolutions per minute, positive rolling forward.
    float rpm() const;

    const WheelColliderDesc& settings() const { return m_settings; }
    void setSettings(WheelColliderDesc settings);

private:
    WheelColliderDesc m_settings;
    float m_motorTorque = 0;
    float m_brakeTorque = 0;
    float m_steerAngle = 0;
};

// Offers the colliders on its object (not triggers, not wheels) to the navigation mesh, as
// obstacles by default. For static scenery only: the navigation mesh is built once per scene.
class NavObstacle final : public Component, public NavGeometrySource {
public:
    explicit NavObstacle(NavArea area = NavArea::Obstacle) : m_area(area) {}
    void collectNavGeometry(TriangleMesh& out) const override;
    NavArea navArea() const override { return m_area; }

private:
    NavArea m_area;
};

// ---- rigid bodies ------------------------------------------------------------------------------

enum class ForceMode {
    Force,          // N, applied over the next fixed step (uses mass)
    Acceleration,   // m/s^2, applied over the next fixed step (ignores mass)
    Impulse,        // N*s, at once (uses mass)
    VelocityChange, // m/s, at once (ignores mass)
};

enum class CollisionDetection {
    Discrete,   // positions are tested at each fixed step only
    Continuous, // a body of one collider that moves more than about half its size in one step is
                // swept, so it stops at what lies in its way instead of passing through
};

struct RigidbodyDesc {
    float mass = 1;            // kg, > 0
    bool isKinematic = false;  // moved by its transform only; pushes dynamic bodies
    bool useGravity = true;
    float drag = 0;            // 1/s: the share of linear velocity lost per second is about 1 - e^-drag
    float angularDrag = 0.05f; // 1/s, the same for rotation
    CollisionDetection collisionDetection = CollisionDetection::Continuous;
};

// A body on its object. A dynamic body moves its object after every fixed step (position and
// rotation; the object should be a root or under unmoving parents). Setting the object's transform
// from game code teleports the body, keeping its velocity. A kinematic body follows its transform.
// Values set while the body is disabled or its object inactive are kept and used when it returns.
class Rigidbody final : public Component {
public:
    explicit Rigidbody(RigidbodyDesc desc = {});
    ~Rigidbody() override;

    float mass() const { return m_desc.mass; }
    void setMass(float kilograms); // <= 0 or not finite: logged, unchanged
    bool isKinematic() const { return m_desc.isKinematic; }
    void setKinematic(bool kinematic); // dynamic -> kinematic stops the body where it is
    bool useGravity() const { return m_desc.useGravity; }
    void setUseGravity(bool use);
    float drag() const { return m_desc.drag; }
    void setDrag(float drag);
    float angularDrag() const { return m_desc.angularDrag; }
    void setAngularDrag(float drag);
    CollisionDetection collisionDetection() const { return m_desc.collisionDetection; }
    void setCollisionDetection(CollisionDetection mode);

    // World-space velocity of the centre of mass, m/s, and angular velocity, rad/s. A kinematic
    // body reports the velocity of its last move; setting it does nothing until it is dynamic.
    Vec3 velocity() const;
    void setVelocity(Vec3 metresPerSecond);
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 radiansPerSecond);
    // Velocity of a world point moving with the body.
    Vec3 pointVelocity(Vec3 worldPoint) const;

    // Centre of mass in the object's local space. Automatic (the volume-weighted centre of the
    // body's colliders) until set; resetCenterOfMass returns to automatic.
    Vec3 centerOfMass() const;
    void setCenterOfMass(Vec3 local);
    void resetCenterOfMass();
    Vec3 worldCenterOfMass() const;

    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    // Moves the object (and the body with it) at once; for kinematic bodies.
    void movePosition(Vec3 position);
    void moveRotation(Quat rotation);

    // A body that has come to rest sleeps until something touches it or game code changes it.
    bool isSleeping() const;
    void wakeUp();

private:
    friend class physics_internal::WorldImpl;
    void onEnable() override;
    void onDisable() override;

    RigidbodyDesc m_desc;
    Vec3 m_velocity{0};
    Vec3 m_angularVelocity{0};
    Vec3 m_centerOfMass{0};
    bool m_autoCenterOfMass = true;
    std::unique_ptr<physics_internal::BodySlot> m_slot;
};

// ---- the world ---------------------------------------------------------------------------------

struct PhysicsSettings {
    Vec3 gravity{0, -9.81f, 0}; // m/s^2
    float friction = 0.6f;      // of every collider (there are no materials)
    float bounciness = 0.0f;    // 0..1
};

// The physics of one engine: engine.subsystem<PhysicsWorld>(). Created by the first collider or
// body that becomes live, or by game code. It creates no objects of its own: it watches the
// transforms of its colliders and bodies, and a sync visits only those that moved.
class PhysicsWorld final : public Subsystem {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    const PhysicsSettings& settings() const;
    void setSettings(const PhysicsSettings& settings);

    // --- ray casts. `direction` need not be unit length; `maxDistance` in metres along it (a
    // zero or non-finite direction, or a negative or NaN distance, is logged once and hits
    // nothing; an infinite distance is allowed). Colliders on layers outside `layerMask` are not
    // hit, nor triggers unless asked, nor a collider the ray starts inside. Queries see every
    // transform as it is now, also between fixed steps.

    // The nearest hit. False (and `hit` reset) when nothing is hit.
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit& hit,
                 QueryTriggers triggers = QueryTriggers::Ignore);
    // Every collider the ray meets, once each (at its nearest point along the ray), nearest first:
    // a collider that is not part of a body's shape by its own distance, the colliders of one
    // Rigidbody together at the distance of the nearest of them, in the body's order (so zones
    // nested in one another on an animal resolve as its body lists them). Equal distances keep the
    // order of the physics library's broadphase tree, so two casts with nothing changed in
    // between, and the same scene built and run the same way, return the same order.
    std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                       QueryTriggers triggers = QueryTriggers::Ignore);
    // The same into `hits` (cleared first; its capacity is reused, so repeated casts do not
    // allocate). Returns the number of hits.
    size_t raycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                      std::vector<RaycastHit>& hits, QueryTriggers triggers = QueryTriggers::Ignore);

    // --- contact filters
    // Stops (or restores) contacts between two colliders. Kept until either is destroyed.
    void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool isIgnoringCollision(const Collider& a, const Collider& b) const;
    // Whether colliders on two layers touch (push and report collisions and triggers). Default:
    // all layers touch. Ray casts use their own mask. Layers in 0..31; others are logged.
    void setLayerCollision(int layerA, int layerB, bool collide);
    bool layersCollide(int layerA, int layerB) const;

    // Picks up every transform that changed now (only those are visited). Queries and steps do
    // this themselves. A collider on an animated part of a kinematic body with other colliders (a
    // hit zone of an animal) is synced lazily: before any ray reaches its body, or within a few
    // fixed steps of its move for contacts and triggers; this call syncs those too.
    void syncTransforms();

    // Counts, for tests and diagnostics: live colliders (wheels included) and live bodies.
    int colliderCount() const;
    int bodyCount() const;
    // What the syncs have done since the world was made, for tests and benchmarks.
    struct SyncCounts {
        uint64_t syncs = 0;             // syncs that had anything to look at
        uint64_t collidersVisited = 0;  // colliders whose transform (or an ancestor) was reported moved
        uint64_t bodiesVisited = 0;
        uint64_t compoundsRebuilt = 0;  // bodies whose compound shape was built anew
        uint64_t collidersDeferred = 0; // moves of hit zones on animated parts put off until asked for
    };
    const SyncCounts& syncCounts() const;

    void onPhase(FramePhase phase, float seconds) override;

private:
    friend class Collider;
    friend class Rigidbody;
    physics_internal::WorldImpl& impl() { return *m_impl; }
    std::unique_ptr<physics_internal::WorldImpl> m_impl;
};

} // namespace engine
