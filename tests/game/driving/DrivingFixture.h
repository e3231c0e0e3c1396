#pragma once
// A small engine for the driving tests: a memory preference store, flat ground, and builders for a
// four-wheeled pickup carrying the vehicle controller. One frame of kStep runs one fixed step.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Terrain.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderers.h"
#include "game/driving/SelectCharStyled.h"
#include "game/state/GameManager.h"
#include "game/state/GameReset.h"

namespace driving_test {

using namespace engine;

constexpr float kStep = Clock::kFixedStep;

class DrivingFixture : public ::testing::Test {
protected:
    DrivingFixture() {
        game::resetProcess();
        input().setScreenSize({1280, 720});
    }
    ~DrivingFixture() override {
        game::resetProcess();
    }

    Input& input() { return eng.subsystem<Input>(); }
    Scene& scene() { return eng.activeScene(); }
    void frames(int n) { eng.run(n, kStep); }
    void seconds(float s) { frames(static_cast<int>(s / kStep + 0.5f)); }

    GameObject& object(std::string name, Vec3 at = Vec3(0), Transform* parent = nullptr) {
        GameObject& o = scene().createObject(std::move(name), parent);
        o.transform().setLocalPosition(at);
        return o;
    }
    // Flat ground 2 km across, its top at y = 0, centred on the origin.
    void ground() {
        Terrain& t = createTerrain(scene(), TerrainDesc{.size = {2000, 2000}, .resolution = 9, .heights = {}});
        t.transform().setPosition({-1000, 0, -1000});
    }
    Camera& mainCamera() {
        GameObject& c = object("MainCamera");
        c.setTag("MainCamera");
        return c.addComponent<Camera>();
    }

    std::unique_ptr<PrefStore> prefs = makeMemoryPrefStore();
    Engine eng{EngineDesc{.randomSeed = 7, .prefs = prefs.get()}};
};

} // namespace driving_test
