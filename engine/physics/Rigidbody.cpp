// Rigidbody: the component side. The world owns the Bullet body's placement; this file reads and
// writes its state, keeping values in the component while the body is not live.
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

using namespace physics_internal;

namespace {
// Every call into Bullet below sits behind this check. While it fails, getters answer from the
// component and setters only store.
bool isLive(const BodySlot& s) { return s.world != nullptr && s.body != nullptr; }
} // namespace

BodySlot::BodySlot(Rigidbody& rb) : rigidbody(&rb) {}

// A slot that still belongs to a world takes itself out, so destroying a Rigidbody that was never
// disabled still removes its body.
BodySlot::~BodySlot() {
    if (world) world->removeBody(*this);
}

bool BodySlot::isDynamic() const { return !rigidbody->isKinematic(); }

// Scales the local centre, then rotates it, then moves it. With comLocal (0, 1, 0), scale 2, no
// rotation and position (5, 0, 0) the origin is (5, 2, 0). Scale moves the origin but is not part
// of the returned transform.
btTransform BodySlot::comTransform(const Pose& objectPose) const {
    return toBt(objectPose.position + objectPose.rotation * (comLocal * objectPose.scale), objectPose.rotation);
}

Rigidbody::Rigidbody(RigidbodyDesc desc) : m_desc(desc), m_slot(std::make_unique<BodySlot>(*this)) {}

Rigidbody::~Rigidbody() = default;

void Rigidbody::onEnable() { engine().subsystem<PhysicsWorld>().impl().addBody(*m_slot); }

void Rigidbody::onDisable() {
    if (m_slot->world) m_slot->world->removeBody(*m_slot);
}

void Rigidbody::setMass(float kilograms) {
    // Written as a negated comparison so that NaN is refused too. A refused mass leaves both the
    // description and the body untouched.
    if (!(kilograms > 0) || !std::isfinite(kilograms)) {
        logError("Rigidbody on {}: mass {} is not a positive number; keeping {} kg", gameObject().path(), kilograms,
                 m_desc.mass);
        return;
    }
    m_desc.mass = kilograms;
    if (m_slot->world) m_slot->world->bodyChanged(*m_slot);
}

void Rigidbody::setKinematic(bool kinematic) {
    if (kinematic == m_desc.isKinematic) return;
    m_desc.isKinematic = kinematic;
    if (kinematic) {
        // The stored velocities are dropped before the world is told of the change, so no earlier
        // motion is left in the component.
        m_velocity = Vec3(0);
        m_angularVelocity = Vec3(0);
    }
    if (m_slot->world) m_slot->world->bodyChanged(*m_slot);
}

void Rigidbody::setUseGravity(bool use) {
    m_desc.useGravity = use;
    if (m_slot->world) m_slot->world->bodyChanged(*m_slot);
}

void Rigidbody::setDrag(float drag) {
    // Negative drag becomes 0. So does NaN, because std::max returns its first argument when the
    // comparison is false; swapping the arguments would let NaN through.
    m_desc.drag = std::max(0.0f, drag);
    if (m_slot->world) m_slot->world->bodyChanged(*m_slot);
}

void Rigidbody::setAngularDrag(float drag) {
    m_desc.angularDrag = std::max(0.0f, drag);
    if (m_slot->world) m_slot->world->bodyChanged(*m_slot);
}

void Rigidbody::setCollisionDetection(CollisionDetection mode) {
    m_desc.collisionDetection = mode;
    if (m_slot->world) m_slot->world->bodyChanged(*m_slot);
}

Vec3 Rigidbody::velocity() const {
    return isLive(*m_slot) ? toVec(m_slot->body->getLinearVelocity()) : m_velocity;
}

void Rigidbody::setVelocity(Vec3 metresPerSecond) {
    // Stored first, so a value set while there is no live body is kept, and velocity() returns it
    // until there is one.
    m_velocity = metresPerSecond;
    if (!isLive(*m_slot) || m_desc.isKinematic) return;
    m_slot->body->setLinearVelocity(toBt(metresPerSecond));
    // Bullet does not move a sleeping body, and setting its velocity does not wake it, so it is
    // woken here.
    m_slot->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
    return isLive(*m_slot) ? toVec(m_slot->body->getAngularVelocity()) : m_angularVelocity;
}

void Rigidbody::setAngularVelocity(Vec3 radiansPerSecond) {
    m_angularVelocity = radiansPerSecond;
    if (!isLive(*m_slot) || m_desc.isKinematic) return;
    m_slot->body->setAngularVelocity(toBt(radiansPerSecond));
    m_slot->body->activate(true);
}

Vec3 Rigidbody::pointVelocity(Vec3 worldPoint) const {
    // Linear velocity plus spin times lever arm. Spinning at (0, 0, 2) rad/s, a point 3 m along x
    // from the centre gains (0, 6, 0) m/s.
    return velocity() + glm::cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vec3 Rigidbody::centerOfMass() const {
    // The automatic centre lives in the slot and is read only while the slot has a world.
    // Otherwise the last centre set by hand is returned, even in automatic mode.
    return (m_autoCenterOfMass && m_slot->world) ? m_slot->comLocal : m_centerOfMass;
}

void Rigidbody::setCenterOfMass(Vec3 local) {
    m_centerOfMass = local;
    m_autoCenterOfMass = false;
    if (m_slot->world) m_slot->world->bodyChanged(*m_slot);
}

void Rigidbody::resetCenterOfMass() {
    m_autoCenterOfMass = true;
    if (m_slot->world) m_slot->world->bodyChanged(*m_slot);
}

Vec3 Rigidbody::worldCenterOfMass() const {
    const Pose pose = worldPose(transform());
    return pose.position + pose.rotation * (centerOfMass() * pose.scale);
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) { addForceAtPosition(force, worldCenterOfMass(), mode); }

void Rigidbody::addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    // Unlike velocities, forces are not stored: a push on a kinematic body or one that is not live
    // is lost.
    if (!isLive(*m_slot) || m_desc.isKinematic) return;
    btRigidBody& b = *m_slot->body;
    // Bullet wants the point relative to the centre of mass, in world axes.
    const btVector3 rel = toBt(worldPoint) - b.getCenterOfMassPosition();
    const float mass = m_desc.mass;
    switch (mode) {
    case ForceMode::Force: b.applyForce(toBt(force), rel); break;
    // Bullet divides by mass, so multiplying first cancels it: 3 m/s² on 2 kg is applied as 6 N.
    // Force and Acceleration add up until the next step, while the two impulse modes change the
    // velocity at once.
    case ForceMode::Acceleration: b.applyForce(toBt(force * mass), rel); break;
    case ForceMode::Impulse: b.applyImpulse(toBt(force), rel); break;
    case ForceMode::VelocityChange: b.applyImpulse(toBt(force * mass), rel); break;
    }
    b.activate(true);
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
    if (!isLive(*m_slot) || m_desc.isKinematic) return;
    btRigidBody& b = *m_slot->body;
    // Only the Acceleration case needs this. Torque is inertia times angular acceleration, so
    // Bullet's own multiplication by the inverse inertia cancels out.
    const btMatrix3x3 inertia = b.getInvInertiaTensorWorld().inverse();
    switch (mode) {
    case ForceMode::Force: b.applyTorque(toBt(torque)); break;
    case ForceMode::Acceleration: b.applyTorque(inertia * toBt(torque)); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(toBt(torque)); break;
    case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + toBt(torque)); break;
    }
    b.activate(true);
}

// Both moves write the transform directly; the body and its velocity are not touched here.
void Rigidbody::movePosition(Vec3 position) { transform().setPosition(position); }
void Rigidbody::moveRotation(Quat rotation) { transform().setRotation(rotation); }

bool Rigidbody::isSleeping() const {
    // A body that is not live counts as awake, and so does one that is only about to fall asleep.
    return isLive(*m_slot) && m_slot->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::wakeUp() {
    if (isLive(*m_slot)) m_slot->body->activate(true);
}

} // namespace engine
