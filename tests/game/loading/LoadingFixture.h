#pragma once
// A bare engine for the loader tests. Scenes are registered in the test, in build order, with
// builders split into a known number of build steps; the load budget lets one step run per
// frame, so an asynchronous load of n steps reports 0.9 k / n after k frames on any machine.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/loading/LoadingManager.h"

namespace loading_test {

// A binary fraction of a second: frame times add up exactly, and no timer of the loaders (0.02 s,
// 0.5 s, 2 s, whole seconds) falls within rounding of a frame boundary it should not.
constexpr float kFrame = 1.0f / 128.0f;

class LoadingFixture : public ::testing::Test {
protected:
    LoadingFixture() {
        game::LoadingManager::instance.reset();
        eng.setLoadBudget(0); // one build step per frame
    }
    ~LoadingFixture() override { game::LoadingManager::instance.reset(); }

    // Registers `name` at the next build position. The builder is the first of `steps` build
    // steps (it runs `populate`); each further step adds one object.
    void addScene(const std::string& name, int steps = 1, std::function<void(engine::Scene&)> populate = {}) {
        eng.registerScene(name, [this, name, steps, populate](engine::SceneBuild& b) {
            ++builds[name];
            engine::Scene& scene = b.scene();
            if (populate) populate(scene);
            for (int i = 1; i < steps; ++i)
                b.step([&scene, i] { scene.createObject(fmt::format("Part{}", i)); });
        });
    }

    void open(const std::string& name) { ASSERT_TRUE(eng.loadScene(name, /*immediate*/ true)); }
    void frames(int n) { eng.run(n, kFrame); }
    std::string active() { return eng.activeScene().name(); }
    // Steps until `name` is active, at most `limit` frames; the frames it took, or -1.
    int framesUntil(const std::string& name, int limit = 400) {
        for (int i = 1; i <= limit; ++i) {
            eng.step(kFrame);
            if (active() == name) return i;
        }
        return -1;
    }
    int buildsOf(const std::string& name) const {
        auto it = builds.find(name);
        return it == builds.end() ? 0 : it->second;
    }

    engine::Engine eng;
    std::map<std::string, int> builds; // builder runs by scene name
};

} // namespace loading_test
