// The synthesised sound effects: lengths, levels, character, determinism, and that they play
// through the OpenAL backend.
#include <gtest/gtest.h>

#include <cmath>

#include "content/sound/Sounds.h"
#include "engine/platform/OpenAlBackend.h"
#include "support/LogCapture.h"

namespace {

// Levels are fractions of full scale: a sample of 32767 counts as 1.0. The defaults of 0 are what
// an empty clip keeps for its levels.
struct Measure {
    float seconds = 0;
    float peak = 0;
    float rms = 0;
    float firstLoud = 0; // seconds until the level first passes half the peak
};

// Needs two passes, because half the peak is known only once all samples have been seen.
Measure measure(const engine::AudioClipDesc& d) {
    Measure m;
    m.seconds = float(d.samples16.size()) / float(d.sampleRate);
    double sum = 0;
    for (int16_t s : d.samples16) {
        m.peak = std::max(m.peak, std::abs(float(s)) / 32767.0f);
        // Summed in double: one full-scale square is about 1.07e9, and a float would soon drop the
        // small squares added to a large sum.
        sum += double(s) * s;
    }
    // The empty check avoids 0/0, which would give NaN.
    m.rms = d.samples16.empty() ? 0.0f : float(std::sqrt(sum / double(d.samples16.size())) / 32767.0);
    for (size_t i = 0; i < d.samples16.size(); ++i)
        if (std::abs(float(d.samples16[i])) / 32767.0f > m.peak / 2) {
            // Index over rate gives the onset: index 441 at 44100 samples a second is 0.01 s. A
            // silent clip never gets here, as 0 is not above half of 0, so it reports 0; the peak
            // check in the test catches that case.
            m.firstLoud = float(i) / float(d.sampleRate);
            break;
        }
    return m;
}

struct EffectCase {
    std::string_view name;
    float minSeconds, maxSeconds;
    float maxOnset; // how soon it must be loud
};

TEST(Sounds, EveryEffectHasItsLengthLevelAndOnset) {
    const EffectCase cases[] = {
        {sound::kShot, 1.0f, 2.0f, 0.01f},       {sound::kHeadHit, 0.2f, 0.5f, 0.01f},
        {sound::kBodyHit, 0.2f, 0.5f, 0.02f},    {sound::kAnimalDeath, 0.8f, 2.0f, 0.2f},
        {sound::kButtonClick, 0.02f, 0.1f, 0.01f}, {sound::kKeyClick1, 0.01f, 0.06f, 0.01f},
        {sound::kKeyClick2, 0.01f, 0.06f, 0.01f}, {sound::kReload, 0.6f, 1.2f, 0.02f},
        {sound::kDinoAttack, 1.0f, 2.0f, 0.3f},  {sound::kPlayerDeath, 1.0f, 2.0f, 0.2f},
        {sound::kAlert, 0.6f, 1.2f, 0.02f},
    };
    // Stops the test when an effect is added without a row here, so none goes unmeasured.
    ASSERT_EQ(std::size(cases), sound::effectNames().size());
    for (const EffectCase& c : cases) {
        const auto d = sound::synthesize(c.name);
        EXPECT_EQ(d.name, c.name);
        EXPECT_EQ(d.sampleRate, sound::kSampleRate);
        EXPECT_EQ(d.channels, 1);
        const Measure m = measure(d);
        EXPECT_GE(m.seconds, c.minSeconds) << c.name;
        EXPECT_LE(m.seconds, c.maxSeconds) << c.name;
        // The same peak for all effects, so none is much louder at its top than another and 10% of
        // headroom is left.
        EXPECT_NEAR(m.peak, 0.9f, 0.01f) << c.name;
        EXPECT_GT(m.rms, 0.02f) << c.name;
        EXPECT_LE(m.firstLoud, c.maxOnset) << c.name;
    }
}

TEST(Sounds, TheAlertBeepsAt880And660Hertz) {
    const auto d = sound::synthesize(sound::kAlert);
    auto crossings = [&](float from, float to) {
        int n = 0;
        const size_t a = size_t(from * d.sampleRate), b = size_t(to * d.sampleRate);
        // A tone changes sign twice a cycle, hence the division by 2 below. At 880 Hz a window of
        // 0.08 s holds about 141 changes: 141 / 0.16 = 881. One change more or less moves the
        // result by 6.25 Hz, well inside the tolerance of 20.
        for (size_t i = a + 1; i < b; ++i) n += (d.samples16[i - 1] < 0) != (d.samples16[i] < 0);
        return float(n) / (2 * (to - from));
    };
    EXPECT_NEAR(crossings(0.02f, 0.10f), 880, 20);
    EXPECT_NEAR(crossings(0.15f, 0.23f), 660, 20);
}

TEST(Sounds, TheShotCracksBrighterThanABodyHit) {
    // Mean change between neighbouring samples over the first 10 ms: high for a crack.
    auto brightness = [](const engine::AudioClipDesc& d) {
        double sum = 0;
        const size_t n = size_t(0.01f * d.sampleRate);
        for (size_t i = 1; i < n; ++i) sum += std::abs(double(d.samples16[i]) - d.samples16[i - 1]);
        return sum / double(n);
    };
    EXPECT_GT(brightness(sound::synthesize(sound::kShot)), 3 * brightness(sound::synthesize(sound::kBodyHit)));
}

TEST(Sounds, TheSameSeedGivesTheSameSamples) {
    // Compares whole sample vectors: equal seeds must agree in each sample, while different seeds
    // need to differ in just one.
    EXPECT_EQ(sound::synthesize(sound::kShot, 5).samples16, sound::synthesize(sound::kShot, 5).samples16);
    EXPECT_NE(sound::synthesize(sound::kShot, 5).samples16, sound::synthesize(sound::kShot, 6).samples16);
}

TEST(Sounds, AnUnknownEffectIsReportedAndMakesNoClip) {
    testing_support::LogCapture log;
    EXPECT_TRUE(sound::synthesize("whistle").samples16.empty());
    EXPECT_TRUE(log.contains("whistle"));
    EXPECT_EQ(sound::makeClip("whistle"), nullptr);
}

TEST(Sounds, AllPlayThroughOpenAl) {
    engine::Engine engine;
    auto& audio = engine.subsystem<engine::AudioSystem>();
    EXPECT_EQ(sound::registerSounds(audio.clips()), 11);
    auto backend = engine::OpenAlBackend::create({.loopback = true});
    ASSERT_NE(backend, nullptr);
    // Ownership moves to the audio system below, so this plain pointer is what the test renders
    // through. It is valid as long as the audio system keeps the backend.
    engine::OpenAlBackend* al = backend.get();
    audio.setBackend(std::move(backend));
    auto& source = engine.activeScene().createObject("Speaker").addComponent<engine::AudioSource>();
    for (std::string_view name : sound::effectNames()) {
        source.playOneShot(audio.clips().find(name));
        engine.step(1 / 60.0f);
        const auto out = al->renderLoopback(2205);
        float peak = 0;
        for (float s : out) peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.05f) << name;
        // Stopping and stepping before the next name keeps this effect's tail from passing for the
        // next one's sound.
        source.stop();
        engine.step(1 / 60.0f);
    }
}

} // namespace
