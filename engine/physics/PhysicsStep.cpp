// The fixed step: wheel inputs, Bullet's step, wheel read-out, the write-back of dynamic bodies to
// their objects, then the contacts of the step (PhysicsContacts.cpp).
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine::physics_internal {

void WorldImpl::fixedStep(float seconds) {
    deliverEvents(); // leave events from between frames go before the step
    flushDueDeferred();
    syncIfChanged();
    for (BodySlot* b : m_bodies) {
        if (b->vehicle) applyWheelInputs(*b, seconds);
        b->stepVelocity = b->body->getLinearVelocity();
        b->stepAngularVelocity = b->body->getAngularVelocity();
    }
    m_inStep = true;
    m_world->stepSimulation(seconds, 0, seconds);
    m_inStep = false;
    for (BodySlot* b : m_bodies)
        if (b->vehicle) readWheels(*b, seconds);
    writeBack();
    findCollisions();
    findTriggers();
}

void WorldImpl::writeBack() {
    for (BodySlot* body : m_bodies) {
        btRigidBody& b = *body->body;
        if (!body->inBulletWorld || !body->isDynamic() || !b.isActive()) continue;
        const btTransform& frame = b.getWorldTransform();
        const Quat rotation = toQuat(frame.getRotation());
        const Vec3 position = toVec(frame.getOrigin()) - rotation * (body->comLocal * body->pose.scale);
        Transform& t = body->rigidbody->transform();
        t.setRotation(rotation);
        t.setPosition(position);
        body->pose.position = position;
        body->pose.rotation = rotation;
        // These writes report the body's watches like any move: the stamps read now let the next
        // sync tell them from moves made by game code.
        body->stamp = t.changeStamp();
        for (ColliderSlot* c : body->children) c->stamp = c->collider->transform().changeStamp();
        for (ColliderSlot* c : body->wheels) c->stamp = c->collider->transform().changeStamp();
        for (ColliderSlot* c : body->riders) {
            Transform& ct = c->collider->transform();
            if (c->object && c->hasShape && !c->shapeDirty) {
                c->pose = worldPose(ct);
                placeStandalone(*c, c->pose);
                c->stamp = ct.changeStamp();
            }
        }
    }
}

} // namespace engine::physics_internal
