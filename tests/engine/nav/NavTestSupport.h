/*
 * Sets up small navigation scenes and runs them against a real engine. The add functions each
 * create a game object in the active scene and hand back a reference to it or to the component put
 * on it, so a test can arrange ground, obstacles and agents in a few lines. build() then bakes
 * navigation for that scene with the settings given, and frames() or runUntil() move time on in
 * steps of kFrame.
 */
#pragma once
// The navigation test fixture: an engine on a temporary data folder, stepping fixed frames.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/nav/Navigation.h"
#include "NavTestGround.h"
#include "support/LogCapture.h"
#include "support/TestFolder.h"

namespace nav_test {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;

// Deletes the folder before creating it, so files left by an earlier run cannot leak into this
// one.
inline std::filesystem::path makeTempFolder() {
    auto folder = testing_support::testFolder("ws-nav-test");
    testing_support::removeTestFolder(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline float horizontalDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class NavFixture : public ::testing::Test {
protected:
    NavFixture() : folder(makeTempFolder()) { engine = std::make_unique<Engine>(EngineDesc{.dataFolder = folder}); }
    ~NavFixture() override {
        // The engine must go before its data folder. Left to the member destructors, it would be
        // destroyed only after this body had removed the folder.
        engine.reset();
        testing_support::removeTestFolder(folder);
    }

    Scene& scene() { return engine->activeScene(); }
    NavMeshWorld& nav() { return engine->subsystem<NavMeshWorld>(); }

    TestGround& addGround(int cells, float spacing, HeightFunction height = flat, Vec3 origin = Vec3{0},
                          bool flipped = false) {
        GameObject& o = scene().createObject("Terrain");
        return o.addComponent<TestGround>(cells, spacing, std::move(height), origin, flipped);
    }
    GameObject& addBox(std::string name, Vec3 center, Vec3 size) {
        GameObject& o = scene().createObject(std::move(name));
        o.transform().setPosition(center);
        o.addComponent<NavBoxObstacle>(size);
        return o;
    }
    NavMeshAgent& addAgent(std::string name, Vec3 position, NavMeshAgentDesc desc = {}) {
        GameObject& o = scene().createObject(std::move(name));
        o.transform().setPosition(position);
        return o.addComponent<NavMeshAgent>(desc);
    }
    NavBuildReport build(const NavBakeSettings& settings = {}) { return nav().build(scene(), settings); }

    void frames(int n) { engine->run(n, kFrame); }
    // Steps frames until `done` holds; false when it never did within `maxFrames`.
    bool runUntil(const std::function<bool()>& done, int maxFrames) {
        // The condition is tested before each step, so one that already holds costs no frame. With
        // maxFrames 2 the order is test, step, test, step, and the test after the loop judges the
        // last step.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine->step(kFrame);
        }
        return done();
    }

    std::filesystem::path folder;
    // Constructed before the constructor body makes the engine, so the capture is already in place
    // during engine start-up.
    testing_support::LogCapture log;
    std::unique_ptr<Engine> engine;
};

} // namespace nav_test
