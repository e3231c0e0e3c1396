// The OpenAL backend, mixed into memory through the loopback device: what the AudioSystem plays
// is measured in the samples that come out.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/audio/Audio.h"
#include "engine/platform/OpenAlBackend.h"
#include "support/LogCapture.h"

namespace {
using namespace engine;

// The clips and the loopback device share this rate, so one constant turns seconds into sample
// counts on both sides.
constexpr int kRate = 44100;

std::shared_ptr<const AudioClip> sine(const char* name, float hz, float seconds, float amplitude = 0.5f) {
    AudioClipDesc d{.name = name, .sampleRate = kRate};
    const int n = int(seconds * kRate);
    // The phase starts at zero in each clip, so copies started together add up peak on peak.
    // Amplitude must stay within 1 to fit 16 bits: 0.5 peaks at 16383.
    for (int i = 0; i < n; ++i)
        d.samples16.push_back(int16_t(amplitude * 32767 * std::sin(2 * std::numbers::pi_v<float> * hz * i / kRate)));
    return AudioClip::create(std::move(d));
}

// Sign changes of the left channel, per second of the block.
float crossingsPerSecond(const std::vector<float>& stereo) {
    // Samples are interleaved left, right, so a step of 2 stays on the left channel. Zero counts
    // as positive, so pure silence gives no crossings. The block must not be empty, or the
    // division is 0 / 0.
    int crossings = 0;
    for (size_t i = 2; i < stereo.size(); i += 2)
        if ((stereo[i - 2] < 0) != (stereo[i] < 0)) ++crossings;
    return float(crossings) / (float(stereo.size() / 2) / kRate);
}

float rms(const std::vector<float>& stereo) {
    double sum = 0;
    for (float s : stereo) sum += double(s) * s;
    return stereo.empty() ? 0.0f : float(std::sqrt(sum / double(stereo.size())));
}

class OpenAlTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = OpenAlBackend::create({.loopback = true, .loopbackRate = kRate});
        ASSERT_NE(backend, nullptr);
        // The raw pointer is taken before the move hands ownership to the audio system; the tests
        // use it to render and to count voices and buffers.
        al = backend.get();
        audio.setBackend(std::move(backend));
        source = &engine.activeScene().createObject("Rifle").addComponent<AudioSource>();
        engine.activeScene().createObject("Ears").addComponent<AudioListener>();
    }
    std::vector<float> listen(float seconds) {
        // The engine steps once, by 1/60 s, however long the block rendered after it: 0.25 s gives
        // 11025 frames.
        engine.step(1 / 60.0f);
        return al->renderLoopback(int(seconds * kRate));
    }
    // Must be declared before the reference below, which is initialised from it.
    Engine engine;
    AudioSystem& audio = engine.subsystem<AudioSystem>();
    OpenAlBackend* al = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(OpenAlTest, PlaysTheClipAtThePitchAsked) {
    auto tone = sine("tone", 440, 2);
    struct Case {
        float pitch;
        float hz;
    };
    for (Case c : {Case{1, 440}, Case{2, 880}, Case{0.5f, 220}}) {
        source->setPitch(c.pitch);
        source->playOneShot(tone);
        const auto out = listen(0.25f);
        // Guards the pitch check, since a crossing count means little on near silence.
        EXPECT_GT(rms(out), 0.05f) << c.pitch;
        // Two crossings per period.
        EXPECT_NEAR(crossingsPerSecond(out), 2 * c.hz, 2 * c.hz * 0.05f) << c.pitch;
        source->stop();
        listen(0.01f);
    }
}

TEST_F(OpenAlTest, OneShotsOverlapAndStopSilences) {
    auto tone = sine("tone", 300, 2, 0.2f);
    source->playOneShot(tone);
    const float one = rms(listen(0.2f));
    source->stop();
    listen(0.01f);
    // Both start before the same step, so they stay in phase. Copies out of step would fall short
    // of double: unrelated signals add to only about 1.41 times the RMS.
    source->playOneShot(tone);
    source->playOneShot(tone);
    const float two = rms(listen(0.2f));
    EXPECT_EQ(al->voiceCount(), 2);
    // Two copies in phase: twice the amplitude.
    EXPECT_NEAR(two / one, 2.0f, 0.2f);
    source->stop();
    listen(0.01f);
    EXPECT_EQ(al->voiceCount(), 0);
    EXPECT_LT(rms(al->renderLoopback(4410)), 1e-4f);
}

TEST_F(OpenAlTest, GlobalVolumeScalesEverything) {
    auto tone = sine("tone", 300, 2, 0.3f);
    source->setLoop(true);
    source->setClip(tone);
    source->play();
    const float full = rms(listen(0.2f));
    audio.setListenerVolume(0.5f);
    listen(0.05f); // the gain ramps over a few milliseconds
    const float half = rms(listen(0.2f));
    audio.setListenerVolume(0);
    listen(0.05f);
    const float none = rms(listen(0.2f));
    EXPECT_NEAR(half / full, 0.5f, 0.06f);
    EXPECT_LT(none, full * 0.01f);
}

TEST_F(OpenAlTest, BuffersGoWhenTheirClipsAreGone) {
    {
        // The inner scope drops the test's own hold on the clip. Only 0.05 s of its 0.1 s is
        // rendered, so it is still playing when the buffer is counted.
        auto tone = sine("short", 500, 0.1f);
        source->playOneShot(tone);
        listen(0.05f);
        EXPECT_EQ(al->bufferCount(), 1);
    }
    source->stop();
    listen(0.01f);
    EXPECT_EQ(al->bufferCount(), 0);
}

TEST(OpenAl, NoDeviceMeansSilenceWithOneLogLine) {
    // Must exist before the backend is created, to catch the line logged during the failure.
    testing_support::LogCapture log;
    auto backend = OpenAlBackend::create({.deviceName = "no such sound device"});
    EXPECT_EQ(backend, nullptr);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.contains("silent"));
}

} // namespace
