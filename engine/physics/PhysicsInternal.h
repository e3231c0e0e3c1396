#pragma once
// Private to engine/physics: the Bullet side of colliders, bodies and the world. Game code and
// other engine parts include Physics.h only.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/physics/Physics.h"

namespace engine::physics_internal {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 toVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(Vec3 p, Quat q) { return btTransform(toBt(q), toBt(p)); }
// Bullet multiplies the friction (and restitution) of the two sides: each side gets the root.
inline float bulletCoefficient(float value) { return std::sqrt(std::max(0.0f, value)); }

// What a btCollisionObject's user index says it is.
enum ObjectKind : int { kUnknownObject = 0, kStandaloneObject = 1, kBodyObject = 2 };

// Which callback a contact event goes to.
enum class ContactEventKind : uint8_t { TriggerEnter, TriggerExit, CollisionEnter };

// A world pose without scale, and the object's lossy scale.
struct Pose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
};
Pose worldPose(const Transform& t);

// A mesh collider's cleaned triangles and collision tree, made on a worker thread (large meshes)
// or at once. `done` is declared last so that it is destroyed first: that waits for the worker.
struct PreparedMesh {
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    size_t givenIndices = 0;
    int nonFinite = 0; // vertices read as the origin
    int dropped = 0;   // triangles naming vertices past the end
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::unique_ptr<btBvhTriangleMeshShape> shape; // null when no triangle is left
    std::future<void> done;                         // valid while a worker makes it
};
// Fills `out` from `mesh` (any thread: it logs nothing).
void prepareMesh(const TriangleMesh& mesh, PreparedMesh& out);

struct ColliderSlot {
    explicit ColliderSlot(Collider& c);
    ~ColliderSlot();

    Collider* collider;
    uint32_t id; // unique in the process, never reused

    WorldImpl* world = nullptr; // set while the collider is live
    int liveIndex = -1;
    int triggerIndex = -1;
    int queueIndex = -1; // in the world's resolve queue
    int ignoreCount = 0; // ignore pairs naming this collider
    WorldImpl* ignoreWorld = nullptr; // the world holding them

    // Shape: the outermost shape carries this slot as its user pointer.
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionShape> innerShape; // the unscaled mesh under a scaled wrapper
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::vector<Vec3> meshVertices;
    std::vector<int> meshIndices;
    bool shapeDirty = true;
    bool hasShape = false; // false for wheels and empty meshes
    bool reportedBadSize = false;
    Vec3 builtScale{0}; // the scale the shape has now (built at, or resized to in place)
    Vec3 baseScale{0};  // the scale the shape was built at
    btTransform shapeOffset = btTransform::getIdentity(); // shape centre in the object's unscaled frame

    // Placement: either a standalone collision object, or a child of a body's compound.
    std::unique_ptr<btCollisionObject> object;
    bool inBulletWorld = false;
    BodySlot* body = nullptr;      // compound child of this body
    BodySlot* riding = nullptr;    // standalone, moving with this body (triggers, meshes, wheels)
    bool needsResolve = true;
    Transform* resolvedParent = nullptr;

    Pose pose; // object pose last seen
    TransformWatch watch;  // reports moves of the collider's transform
    uint64_t stamp = 0;    // its change stamp last seen; 0 forces a sync
    int compoundIndex = -1; // the child index in its body's compound, while placed there
    // A hit zone on an animated part of a kinematic body waits here after a move, until a ray
    // reaches its body, its time is up or a sync is asked for (see PhysicsSync.cpp).
    int deferredIndex = -1;  // in the world's list of waiting colliders, -1 while not waiting
    uint64_t deferredStep = 0; // the fixed step it began to wait at

    // Wheels.
    int wheelIndex = -1;
    bool reportedNoBody = false;
    Vec3 wheelPosition{0};
    float wheelSpin = 0;     // radians rolled
    float wheelSteer = 0;    // radians, as applied at the last step
    float wheelSpinRate = 0; // radians per second
    bool wheelGrounded = false;

    bool isStandalone() const { return object != nullptr; }
    bool isTrigger() const { return collider->isTrigger(); }
};

struct BodySlot {
    explicit BodySlot(Rigidbody& rb);
    ~BodySlot();

    Rigidbody* rigidbody;
    WorldImpl* world = nullptr;
    int liveIndex = -1;

    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    bool inBulletWorld = false;
    std::vector<ColliderSlot*> children; // compound children, in no particular order
    std::vector<ColliderSlot*> riders;   // standalone colliders that ride along
    std::vector<ColliderSlot*> wheels;
    bool compoundDirty = true; // children changed: rebuild the compound and the mass properties
    btVector3 stepVelocity{0, 0, 0};        // velocities as the last step began (for contact reports)
    btVector3 stepAngularVelocity{0, 0, 0};
    bool direct = false;       // one collider at the centre of mass: the body uses its shape, not the compound
    bool readdNeeded = false;  // kinematic switch or layer change: re-enter Bullet's world
    Vec3 comLocal{0};          // centre of mass in the object's local (scaled) frame
    uint64_t stamp = 0;        // transform change stamp last seen or written
    Pose pose;                 // object pose last seen or written
    bool childMoved = false;   // a compound child moved: refresh the compound's box
    TransformWatch watch;      // reports moves of the body's transform
    int workIndex = -1;        // on the world's list of bodies with work at the next sync
    bool defersChildren = false; // kinematic, of several shapes, no wheels: its children's moves may wait
    const Transform* transform = nullptr; // the body's transform, as of the last compound build
    int deferredChildren = 0;    // children waiting now

    std::unique_ptr<btRaycastVehicle> vehicle;
    std::unique_ptr<btVehicleRaycaster> raycaster;
    bool vehicleDirty = true;

    bool isDynamic() const;
    btTransform comTransform(const Pose& objectPose) const;
};

class WorldImpl {
public:
    explicit WorldImpl(Engine& engine);
    ~WorldImpl();
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    struct PairEntry {
        uint64_t key;
        ColliderSlot* a; // the trigger
        ColliderSlot* b;
        float distance;
        bool operator<(const PairEntry& o) const { return key < o.key; }
    };

    Engine& engine() { return m_engine; }
    const PhysicsSettings& settings() const { return m_settings; }
    void setSettings(const PhysicsSettings& s);

    // Registration of live colliders and bodies. `dying`: the collider is being deleted, so no
    // event may name it any more.
    void addCollider(ColliderSlot& slot);
    void removeCollider(ColliderSlot& slot, bool dying = false);
    void colliderShapeChanged(ColliderSlot& slot);
    void colliderTriggerChanged(ColliderSlot& slot);
    void forgetCollider(ColliderSlot& slot); // drops its ignore pairs
    void addBody(BodySlot& slot);
    void removeBody(BodySlot& slot);
    void bodyChanged(BodySlot& slot); // kinematic, mass, damping, centre of mass, detection

    // Sync: visits only what moved (or changed) since the last sync; free when nothing did.
    void syncIfChanged();
    void syncAll();
    // Waiting hit zones: of one body (before a ray tests it; false when its compound must be
    // built anew first), those whose time is up (before a step), or all.
    bool flushDeferred(BodySlot& body, bool inQuery);
    void flushDueDeferred();
    void flushAllDeferred();
    // Everything, waiting zones too: what syncTransforms() does.
    void fullSync() {
        syncIfChanged();
        flushAllDeferred();
        syncIfChanged();
    }

    // Queries. What level of detail holds off screen near a ray catches up before it
    // (DetailLevels::catchUp); true when something moved.
    bool catchUp(const btVector3& from, const btVector3& to);
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask, RaycastHit& hit, QueryTriggers triggers);
    size_t raycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask, std::vector<RaycastHit>& out,
                      QueryTriggers triggers);

    // Filters.
    void ignore(ColliderSlot& a, ColliderSlot& b, bool ignore);
    bool isIgnoring(const ColliderSlot& a, const ColliderSlot& b) const;
    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const { return (m_layerMasks[a] >> b) & 1u; }
    uint32_t layerMaskOf(int layer) const { return m_layerMasks[layer]; }
    bool shapesMayTouch(const ColliderSlot& a, const ColliderSlot& b) const;
    bool objectsMayTouch(const btCollisionObject& a, const btCollisionObject& b) const;

    // Frame.
    void fixedStep(float seconds);
    void deliverEvents();
    void endFrame();

    const PhysicsWorld::SyncCounts& syncCounts() const { return m_counts; }
    int colliderCount() const { return static_cast<int>(m_colliders.size()); }
    int bodyCount() const { return static_cast<int>(m_bodies.size()); }
    btDiscreteDynamicsWorld& bullet() { return *m_world; }
    btRigidBody& staticGround() { return *m_staticGround; }

    // The collider behind a hit on a collision object (child index for compounds).
    static ColliderSlot* slotOf(const btCollisionObject* object, int childIndex);
    static ColliderSlot* slotOfShape(const btCollisionShape* shape);

private:
    struct Event {
        ContactEventKind kind;
        Ref<Collider> a;
        Ref<Collider> b;
        Collision forA; // collision events only
        Collision forB;
    };
    struct Touch {
        uint64_t key;
        ColliderSlot* low; // the lower id
        ColliderSlot* high;
        const btPersistentManifold* manifold;
        int point;
        bool lowIsBody0;
    };

    // Sync helpers.
    void resolveMembership(ColliderSlot& slot);
    void detachFromBody(ColliderSlot& slot);
    bool buildShape(ColliderSlot& slot, const Pose& pose);
    void placeStandalone(ColliderSlot& slot, const Pose& pose);
    void enterWorld(ColliderSlot& slot);
    void leaveWorld(ColliderSlot& slot);
    void enterWorld(BodySlot& body);
    void leaveWorld(BodySlot& body);
    void applyBodySettings(BodySlot& body);
    void rebuildCompound(BodySlot& body);
    void syncBody(BodySlot& body, uint64_t stamp);
    // Resizes a compound child's box to a new scale in place; false when it must be rebuilt.
    bool rescaleShape(ColliderSlot& slot, const Pose& pose);
    void syncCollider(ColliderSlot& slot, uint64_t stamp);
    bool mayDefer(const ColliderSlot& slot) const;
    void defer(ColliderSlot& slot);
    void undefer(ColliderSlot& slot);
    void flushOne(ColliderSlot& slot);
    void queueResolve(ColliderSlot& slot) {
        slot.needsResolve = true;
        if (slot.queueIndex >= 0) return;
        slot.queueIndex = static_cast<int>(m_resolveQueue.size());
        m_resolveQueue.push_back(&slot);
    }
    void forceSync(ColliderSlot& slot) {
        if (slot.world != this) return;
        slot.stamp = 0; // no transform has stamp 0
        slot.watch.report();
    }
    // Bodies whose compound, box or vehicle needs work at the next sync.
    void queueWork(BodySlot& body) {
        if (body.workIndex >= 0 || body.world != this) return;
        body.workIndex = static_cast<int>(m_bodyWork.size());
        m_bodyWork.push_back(&body);
    }
    void markCompoundDirty(BodySlot& body) {
        body.compoundDirty = true;
        queueWork(body);
    }
    void markVehicleDirty(BodySlot& body) {
        body.vehicleDirty = true;
        queueWork(body);
    }
    void rebuildVehicle(BodySlot& body);
    void applyWheelInputs(BodySlot& body, float seconds);
    void readWheels(BodySlot& body, float seconds);
    void writeBack();
    void findCollisions();
    void findTriggers();
    void endPairsOf(ColliderSlot& slot, bool queueEvents);
    void purgeIgnores(ColliderSlot& slot);
    void deliver(const Event& e);

    Engine& m_engine;
    PhysicsSettings m_settings;

    // Declared before Bullet's world, which holds pointers to them, so they outlive it.
    std::unique_ptr<btOverlapFilterCallback> m_filter;
    std::unique_ptr<btDefaultCollisionConfiguration> m_configuration;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btDbvtBroadphase> m_broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_world;
    std::unique_ptr<btCollisionShape> m_groundShape;
    std::unique_ptr<btRigidBody> m_staticGround;

    std::vector<ColliderSlot*> m_colliders;
    std::vector<ColliderSlot*> m_triggers;
    std::vector<BodySlot*> m_bodies;
    std::vector<ColliderSlot*> m_resolveQueue;
    bool m_structureDirty = true; // something to do at the next sync even if no transform moved
    int m_enteredSinceOptimize = 0;

    // What moved since the last sync: the watches of colliders and bodies whose transforms (or an
    // ancestor) changed, and the bodies with work. Nulls are watches removed meanwhile.
    std::vector<TransformWatch*> m_movedColliders;
    std::vector<TransformWatch*> m_movedBodies;
    std::vector<TransformWatch*> m_takenWatches; // scratch of the sync
    std::vector<BodySlot*> m_bodyWork;
    std::vector<BodySlot*> m_takenWork;
    // Waiting hit zones, oldest first from m_deferredHead; nulls are ones flushed meanwhile.
    std::vector<ColliderSlot*> m_deferred;
    size_t m_deferredHead = 0;
    uint64_t m_stepCount = 0;
    PhysicsWorld::SyncCounts m_counts;

    uint32_t m_layerMasks[kLayerCount];
    std::unordered_map<uint64_t, std::pair<ColliderSlot*, ColliderSlot*>> m_ignored;

    std::vector<PairEntry> m_triggerPairs; // sorted by key
    std::vector<PairEntry> m_scratchPairs;
    std::vector<uint64_t> m_touching;      // collision pairs of the last step, sorted
    std::vector<uint64_t> m_scratchTouching;
    std::vector<Touch> m_touches;
    std::vector<Event> m_events;
    std::vector<Event> m_delivering;
    bool m_inDelivery = false;
    bool m_inStep = false;
    bool m_loggedBadRay = false;
};

uint64_t pairKey(uint32_t a, uint32_t b);

} // namespace engine::physics_internal
