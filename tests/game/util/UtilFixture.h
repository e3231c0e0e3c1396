#pragma once
// Fixture for the small scene behaviours: an engine stepped in frames of 0.02 s with a recording
// audio backend and a capture of the log.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrefStore.h"
#include "support/LogCapture.h"

namespace util_test {

using namespace engine;

constexpr float kFrame = 0.02f;

class UtilTest : public ::testing::Test {
protected:
    UtilTest() : m_prefs(makeMemoryPrefStore()), engine(EngineDesc{.randomSeed = 7, .prefs = m_prefs.get()}) {
        audio = &engine.subsystem<AudioSystem>().emplaceBackend<RecordingAudioBackend>();
    }

    GameObject& make(std::string name, Vec3 position = Vec3{0}, Transform* parent = nullptr) {
        GameObject& o = engine.activeScene().createObject(std::move(name), parent);
        o.transform().setPosition(position);
        return o;
    }
    void frames(int count) { engine.run(count, kFrame); }
    void seconds(float s) { frames(static_cast<int>(s / kFrame + 0.5f)); }

    std::shared_ptr<const AudioClip> clip(std::string name) {
        return AudioClip::create(AudioClipDesc{.name = std::move(name), .samples16 = std::vector<int16_t>(4410, 100)});
    }

    std::unique_ptr<PrefStore> m_prefs;
    Engine engine;
    RecordingAudioBackend* audio = nullptr;
    testing_support::LogCapture log;
};

} // namespace util_test
