#pragma once
// A small audio fixture: an engine with an audio system on a recording backend, clips of a given
// length, and frame stepping at a fixed real frame time.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Engine.h"

namespace audio_test {

constexpr float kFrame = 0.1f;  // real seconds per frame
constexpr int kRate = 8000;     // frames per second of the test clips

// A mono 16-bit clip of `seconds` (a quiet ramp; the content does not matter to the model).
inline std::shared_ptr<const engine::AudioClip> makeClip(std::string name, double seconds) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds * kRate + 0.5));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i % 64);
    return engine::AudioClip::create({.name = std::move(name), .sampleRate = kRate, .samples16 = std::move(samples)});
}

class AudioFixture : public ::testing::Test {
protected:
    engine::Engine engine;
    engine::AudioSystem& audio = engine.subsystem<engine::AudioSystem>();
    engine::RecordingAudioBackend& rec = audio.emplaceBackend<engine::RecordingAudioBackend>();

    engine::GameObject& object(std::string name, engine::Transform* parent = nullptr) {
        return engine.activeScene().createObject(std::move(name), parent);
    }
    engine::AudioSource& source(engine::GameObject& o, engine::AudioSourceDesc desc = {}) {
        return o.addComponent<engine::AudioSource>(std::move(desc));
    }
    void step(int frames = 1) { engine.run(frames, kFrame); }
    // Steps until nothing plays; returns the number of frames it took (or -1 after `limit`).
    int framesUntilSilent(int limit = 1000) {
        for (int i = 1; i <= limit; ++i) {
            step();
            if (audio.voiceCount() == 0) return i;
        }
        return -1;
    }
};

} // namespace audio_test
