#pragma once
// A bare engine with a memory store, a recording audio backend and recording services, for the
// briefing, slide, tutorial and cut-scene behaviours. Frames are a binary fraction of a second so
// game time adds up exactly.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "game/state/GameManager.h"
#include "game/state/GameReset.h"

namespace story_test {

constexpr float kFrame = 1.0f / 128.0f;

class StoryFixture : public ::testing::Test {
protected:
    StoryFixture() {
        game::resetProcess();
        eng = std::make_unique<engine::Engine>(engine::EngineDesc{.randomSeed = 7, .prefs = prefs.get()});
        audio = &eng->subsystem<engine::AudioSystem>().emplaceBackend<engine::RecordingAudioBackend>();
        eng->subsystem<engine::Services>().installRecordingFakes();
        eng->registerScene("Test", [](engine::SceneBuild&) {});
        eng->loadScene("Test", true);
    }
    ~StoryFixture() override {
        eng.reset();
        game::resetProcess();
    }

    engine::Scene& scene() { return eng->activeScene(); }
    engine::GameObject& object(std::string name, engine::GameObject* parent = nullptr, bool active = true) {
        engine::GameObject& o = scene().createObject(std::move(name), parent ? &parent->transform() : nullptr);
        o.setActive(active);
        return o;
    }
    engine::Label& labelOn(engine::GameObject& o) { return o.addComponent<engine::Label>(); }
    void frames(int n) { eng->run(n, kFrame); }
    // Steps until `seconds` of game time have passed since now.
    void seconds(double s) {
        const double until = eng->clock().time() + s;
        while (eng->clock().time() < until - 1e-9) eng->step(kFrame);
    }
    engine::Input& input() { return eng->subsystem<engine::Input>(); }
    static std::shared_ptr<const engine::AudioClip> clip(const char* name) {
        return engine::AudioClip::create({.name = name, .samples16 = std::vector<int16_t>(441, 1000)});
    }

    std::unique_ptr<engine::PrefStore> prefs = engine::makeMemoryPrefStore();
    std::unique_ptr<engine::Engine> eng;
    engine::RecordingAudioBackend* audio = nullptr;
};

} // namespace story_test
