// Wheels: Bullet's raycast vehicle on a Rigidbody, one per body that has WheelColliders.
//
// Bullet's suspension stiffness and damping are per kilogram of chassis; the wheel's settings are
// in N/m and N*s/m, so they are divided by the body's mass. Its brake is an impulse per step; the
// wheel's brake is a torque.
//
// The vehicle is updated before each step rather than as one of Bullet's actions after it: run
// after the step, its suspension impulse would stand in the body's velocity (a car at rest would
// read g x dt upwards) until the next step's gravity took it out again.
#include <cmath>

#include "engine/physics/PhysicsInternal.h"

namespace engine::physics_internal {

namespace {

// Suspension rays: hit everything but the body's own colliders and triggers, on layers that touch
// the body's layer.
class WheelRay final : public btCollisionWorld::RayResultCallback {
public:
    WheelRay(const WorldImpl& world, const BodySlot& body) : m_world(world), m_body(body) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == m_body.body.get()) return false;
        switch (o->getUserIndex()) {
        case kStandaloneObject: {
            const auto* s = static_cast<const ColliderSlot*>(o->getUserPointer());
            return !s->isTrigger() && s->riding != &m_body && accepts(*s);
        }
        case kBodyObject: return true;
        default: return false;
        }
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const ColliderSlot* s = WorldImpl::slotOf(r.m_collisionObject,
                                                  r.m_collisionObject->getUserIndex() == kBodyObject ? child : -1);
        if (!s || s->isTrigger() || !accepts(*s)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
    btVector3 normal{0, 1, 0};

private:
    bool accepts(const ColliderSlot& s) const {
        return !s.collider->isDestroyed() &&
               m_world.layersCollide(m_body.rigidbody->gameObject().layer(), s.collider->gameObject().layer());
    }
    const WorldImpl& m_world;
    const BodySlot& m_body;
};

class WheelRaycaster final : public btVehicleRaycaster {
public:
    WheelRaycaster(WorldImpl& world, const BodySlot& body) : m_world(world), m_body(body) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        WheelRay ray(m_world, m_body);
        m_world.bullet().rayTest(from, to, ray);
        if (!ray.hasHit()) return nullptr;
        result.m_hitPointInWorld = from.lerp(to, ray.m_closestHitFraction);
        result.m_hitNormalInWorld = ray.normal.safeNormalize();
        result.m_distFraction = ray.m_closestHitFraction;
        // Bullet's vehicle pushes against a rigid body; static colliders are plain collision objects.
        auto* body = const_cast<btRigidBody*>(btRigidBody::upcast(ray.m_collisionObject));
        return body ? static_cast<void*>(body) : static_cast<void*>(&m_world.staticGround());
    }

private:
    WorldImpl& m_world;
    const BodySlot& m_body;
};

WheelCollider& wheelOf(const ColliderSlot& s) { return static_cast<WheelCollider&>(*s.collider); }

// A braked wheel's contact slower than this along its heading (m/s) counts as standing still.
constexpr float kStandstill = 0.05f;

void holdStill(BodySlot& body, float seconds) {
    // On real ground every wheel stands on its own facet, and the holds above, each in its own
    // wheel's plane, leave some of the pull over; Bullet works out each tyre's impulse alone, from
    // the same velocities, so its impulses over- and undershoot as well. A braked body on its
    // parking brake therefore walked downhill: 3 mm/s where the snow drive parks, up to 3 cm/s on
    // bumpier hillsides. While every braked grounded wheel stands still, the brakes and the grip hold the
    // body as a whole in the mean plane of the ground under it: what is left of its motion over the
    // ground is taken out, and so is what is left of the pull, each only as far as the brakes
    // (along) and the grip (across) reach. It then moves only on its springs.
    btRaycastVehicle& v = *body.vehicle;
    btRigidBody& chassis = *body.body;
    const float mass = body.rigidbody->mass();
    btVector3 normal(0, 0, 0), forward(0, 0, 0);
    float brakeHold = 0, gripHold = 0;
    for (ColliderSlot* w : body.wheels) {
        if (w->wheelIndex < 0 || !w->wheelGrounded) continue;
        const btWheelInfo& info = v.getWheelInfo(w->wheelIndex);
        normal += info.m_raycastInfo.m_contactNormalWS;
        gripHold += wheelOf(*w).settings().friction * std::max(0.0f, static_cast<float>(info.m_wheelsSuspensionForce));
        const float brakeForce = wheelOf(*w).brakeTorque() / info.m_wheelsRadius;
        if (brakeForce <= 0) continue;
        btVector3 heading = info.m_raycastInfo.m_contactNormalWS.cross(info.m_raycastInfo.m_wheelAxleWS);
        if (heading.length2() < 1e-12f) continue;
        heading.normalize();
        const btVector3 at = info.m_raycastInfo.m_contactPointWS - chassis.getCenterOfMassPosition();
        if (std::abs(chassis.getVelocityInLocalPoint(at).dot(heading)) >= kStandstill) return; // rolling or sliding
        forward += heading;
        brakeHold += brakeForce;
    }
    if (brakeHold <= 0 || normal.length2() < 1e-12f) return;
    normal.normalize();
    forward -= normal * forward.dot(normal);
    if (forward.length2() < 1e-12f) return;
    forward.normalize();
    const btVector3 side = forward.cross(normal);

    // The motion left over, at once.
    const btVector3 velocity = chassis.getLinearVelocity();
    const float stepAlong = brakeHold * seconds, stepAcross = gripHold * seconds;
    chassis.applyCentralImpulse(forward * std::clamp(-velocity.dot(forward) * mass, -stepAlong, stepAlong) +
                                side * std::clamp(-velocity.dot(side) * mass, -stepAcross, stepAcross));
    // The pull left over for the step: gravity (added in the step) and the holds already applied,
    // within what is left of the brakes' and the grip's reach (nothing where those holds used it up).
    const btVector3 held = chassis.getTotalForce();
    const btVector3 left = chassis.getGravity() * mass + held;
    const float along = std::min(std::max(-left.dot(forward), -brakeHold - held.dot(forward)), brakeHold - held.dot(forward));
    const float across = std::min(std::max(-left.dot(side), -gripHold - held.dot(side)), gripHold - held.dot(side));
    chassis.applyCentralForce(forward * along + side * across);
}

} // namespace

void WorldImpl::rebuildVehicle(BodySlot& body) {
    body.vehicleDirty = false;
    if (body.vehicle) {
        body.vehicle.reset();
        body.raycaster.reset();
    }
    for (ColliderSlot* w : body.wheels) w->wheelIndex = -1;
    if (body.wheels.empty()) return;

    body.raycaster = std::make_unique<WheelRaycaster>(*this, body);
    btRaycastVehicle::btVehicleTuning tuning;
    body.vehicle = std::make_unique<btRaycastVehicle>(tuning, body.body.get(), body.raycaster.get());
    body.vehicle->setCoordinateSystem(0, 1, 2);
    const btTransform toBody = body.comTransform(worldPose(body.rigidbody->transform())).inverse();
    const float mass = body.rigidbody->mass();
    for (ColliderSlot* w : body.wheels) {
        const WheelColliderDesc& s = wheelOf(*w).settings();
        const Pose pose = worldPose(w->collider->transform());
        const float scale = std::abs(pose.scale.y);
        const btVector3 top = toBody * toBt(pose.position + pose.rotation * (s.center * pose.scale));
        const btVector3 down = toBody.getBasis() * toBt(pose.rotation * -kUp);
        // Bullet's axle points left so that its forward (normal x axle) is our +z.
        const btVector3 axle = toBody.getBasis() * toBt(pose.rotation * -kRight);
        const float radius = std::max(1e-3f, s.radius * scale);
        const float travel = std::max(1e-3f, s.suspensionDistance * scale);
        btWheelInfo& info = body.vehicle->addWheel(top, down, axle, travel, radius, tuning, false);
        info.m_suspensionStiffness = std::max(1e-3f, s.suspensionSpring) / mass;
        info.m_wheelsDampingCompression = std::max(0.0f, s.suspensionDamper) / mass;
        info.m_wheelsDampingRelaxation = std::max(0.0f, s.suspensionDamper) / mass;
        info.m_frictionSlip = std::max(0.0f, s.friction);
        info.m_maxSuspensionTravelCm = travel * 100.0f;
        info.m_maxSuspensionForce = 1e9f;
        info.m_rollInfluence = 0.1f;
        w->wheelIndex = body.vehicle->getNumWheels() - 1;
        w->wheelSpin = 0;
        w->wheelSpinRate = 0;
    }
    body.vehicle->resetSuspension();
    for (int i = 0; i < body.vehicle->getNumWheels(); ++i) body.vehicle->updateWheelTransform(i, false);
    for (ColliderSlot* w : body.wheels)
        w->wheelPosition = toVec(body.vehicle->getWheelInfo(w->wheelIndex).m_worldTransform.getOrigin());
    body.body->forceActivationState(DISABLE_DEACTIVATION);
}

void WorldImpl::applyWheelInputs(BodySlot& body, float seconds) {
    btRaycastVehicle& v = *body.vehicle;
    btRigidBody& chassis = *body.body;
    const float mass = body.rigidbody->mass();
    int grounded = 0, brakedGrounded = 0;
    for (ColliderSlot* w : body.wheels)
        if (w->wheelIndex >= 0 && w->wheelGrounded) {
            ++grounded;
            if (wheelOf(*w).brakeTorque() > 0) ++brakedGrounded;
        }
    for (ColliderSlot* w : body.wheels) {
        if (w->wheelIndex < 0) continue;
        const WheelCollider& wheel = wheelOf(*w);
        btWheelInfo& info = v.getWheelInfo(w->wheelIndex);
        const float radius = info.m_wheelsRadius;
        const float brakeForce = wheel.brakeTorque() / radius;
        if (brakeForce > 0) {
            v.applyEngineForce(0, w->wheelIndex);
            v.setBrake(brakeForce * seconds, w->wheelIndex);
        } else {
            v.applyEngineForce(std::isfinite(wheel.motorTorque()) ? wheel.motorTorque() / radius : 0.0f, w->wheelIndex);
            v.setBrake(0, w->wheelIndex);
        }
        const float steer = std::isfinite(wheel.steerAngle()) ? glm::radians(wheel.steerAngle()) : 0.0f;
        v.setSteeringValue(steer, w->wheelIndex);

        // Bullet's tyre impulses only cancel the speed a step has already gained, so a body standing
        // on a slope creeps downhill by what gravity adds during the next step. A grounded wheel
        // that is nearly still therefore also pushes back against its share of the downhill pull:
        // sideways always (up to its grip), along its heading when braked (up to its brake). Along
        // the heading the braked wheels hold the whole body between them, as a braked rear axle
        // holds a parked car with free front wheels. The sideways hold acts level with the centre of
        // mass, above the contact patch: pushed at the patches, far below it, it would roll the body
        // on its springs, and the body would walk sideways down a slope a few centimetres a second.
        if (grounded == 0 || !w->wheelGrounded || chassis.getInvMass() == 0) continue;
        const btVector3 normal = info.m_raycastInfo.m_contactNormalWS;
        btVector3 forward = normal.cross(info.m_raycastInfo.m_wheelAxleWS);
        if (forward.length2() < 1e-12f) continue;
        forward.normalize();
        const btVector3 side = forward.cross(normal);
        const btVector3 at = info.m_raycastInfo.m_contactPointWS - chassis.getCenterOfMassPosition();
        const btVector3 slip = chassis.getVelocityInLocalPoint(at);
        const btVector3 pull = chassis.getGravity() * (mass / static_cast<float>(grounded));
        if (std::abs(slip.dot(side)) < 0.5f) {
            const float grip = wheel.settings().friction * std::abs(pull.dot(normal));
            // Level with the centre of mass: see above.
            chassis.applyForce(side * std::clamp(-pull.dot(side), -grip, grip), at - normal * at.dot(normal));
        }
        if (brakeForce > 0 && brakedGrounded > 0 && std::abs(slip.dot(forward)) < 0.5f) {
            const btVector3 share = chassis.getGravity() * (mass / static_cast<float>(brakedGrounded));
            chassis.applyForce(forward * std::clamp(-share.dot(forward), -brakeForce, brakeForce), at);
        }
    }
    if (!body.inBulletWorld || chassis.getInvMass() == 0) return;
    v.updateVehicle(seconds);
    holdStill(body, seconds);
}


void WorldImpl::readWheels(BodySlot& body, float seconds) {
    btRaycastVehicle& v = *body.vehicle;
    for (ColliderSlot* w : body.wheels) {
        if (w->wheelIndex < 0) continue;
        const btWheelInfo& info = v.getWheelInfo(w->wheelIndex);
        // Read before updateWheelTransform, which clears the contact flag.
        w->wheelGrounded = info.m_raycastInfo.m_isInContact;
        v.updateWheelTransform(w->wheelIndex, false);
        w->wheelPosition = toVec(info.m_worldTransform.getOrigin());
        w->wheelSpin = info.m_rotation;
        w->wheelSteer = info.m_steering;
        // Bullet damps its per-step rotation by 1% after adding it.
        w->wheelSpinRate = seconds > 0 ? info.m_deltaRotation / (0.99f * seconds) : 0.0f;
    }
}

} // namespace engine::physics_internal
