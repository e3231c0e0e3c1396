#pragma once
// Shared set-up for the physics tests: an engine stepped one fixed step per frame, object
// builders, and a spy that records physics callbacks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Terrain.h"
#include "support/LogCapture.h"

namespace physics_test {

using namespace engine;

// One frame of this length runs exactly one fixed step.
constexpr float kStep = Clock::kFixedStep;

// Records "<label> <callback> <other object>" for every physics callback it receives.
class ContactSpy : public Component {
public:
    ContactSpy(std::string label, std::vector<std::string>& log) : m_label(std::move(label)), m_log(&log) {}
    std::function<void(Collider&)> onEnter;
    std::function<void(Collider&)> onExit;
    std::function<void(const Collision&)> onCollision;
    std::vector<Collision> collisions; // copies of what onCollisionEnter received

    void onTriggerEnter(Collider& other) override {
        m_log->push_back(m_label + " enter " + other.gameObject().name());
        if (onEnter) onEnter(other);
    }
    void onTriggerExit(Collider& other) override {
        m_log->push_back(m_label + " exit " + other.gameObject().name());
        if (onExit) onExit(other);
    }
    void onCollisionEnter(const Collision& c) override {
        m_log->push_back(m_label + " hit " + c.gameObject->name());
        collisions.push_back(c);
        if (onCollision) onCollision(c);
    }

private:
    std::string m_label;
    std::vector<std::string>* m_log;
};

class PhysicsTest : public ::testing::Test {
public:
    PhysicsWorld& physics() { return engine.subsystem<PhysicsWorld>(); }
    Scene& scene() { return engine.activeScene(); }
    void frames(int n) { engine.run(n, kStep); }
    std::vector<std::string> take() { return std::exchange(log, {}); }

    GameObject& object(std::string name, Vec3 position = Vec3(0), Transform* parent = nullptr) {
        GameObject& o = scene().createObject(std::move(name), parent);
        o.transform().setLocalPosition(position);
        return o;
    }
    GameObject& box(std::string name, Vec3 position, Vec3 size = Vec3(1), Transform* parent = nullptr) {
        GameObject& o = object(std::move(name), position, parent);
        o.addComponent<BoxCollider>(BoxColliderDesc{.size = size});
        return o;
    }
    GameObject& sphere(std::string name, Vec3 position, float radius = 0.5f, Transform* parent = nullptr) {
        GameObject& o = object(std::move(name), position, parent);
        o.addComponent<SphereCollider>(SphereColliderDesc{.radius = radius});
        return o;
    }
    // A static floor whose top face is at y = 0.
    GameObject& floor(Vec3 size = Vec3(200, 1, 200)) { return box("Floor", Vec3(0, -size.y / 2, 0), size); }
    ContactSpy& spy(GameObject& o, std::string label) { return o.addComponent<ContactSpy>(std::move(label), log); }

    // Every collider a ray meets, as object names in the order returned.
    std::vector<std::string> namesAlong(Vec3 origin, Vec3 direction, float distance = 1000, uint32_t mask = kAllLayers) {
        std::vector<std::string> names;
        for (const RaycastHit& h : physics().raycastAll(origin, direction, distance, mask)) names.push_back(h.object->name());
        return names;
    }

    Engine engine;
    std::vector<std::string> log;
};

} // namespace physics_test
