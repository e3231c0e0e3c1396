// Sound synthesis: a small kit (noise, oscillators with sweeps, envelopes, one-pole filters) and
// one recipe per effect.
#include "content/sound/Sounds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <string>

#include "engine/core/Log.h"

namespace sound {

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

// A mono buffer of float samples with the operations the recipes use.
class Signal {
public:
    // A zero or negative length is raised to 1 ms. The buffer starts silent and its length is
    // fixed from here on.
    explicit Signal(float seconds) : m_samples(size_t(std::max(seconds, 0.001f) * kSampleRate), 0.0f) {}
    size_t size() const { return m_samples.size(); }
    float seconds(size_t i) const { return float(i) / kSampleRate; }
    std::vector<float>& samples() { return m_samples; }

    // Adds `source(t)` x `envelope(t)` from `start` for `length` seconds.
    void add(float start, float length, const std::function<float(float)>& source,
             const std::function<float(float)>& envelope) {
        // Layers may overlap, as their samples are summed, and one that runs past the buffer is
        // cut at its end.
        const size_t from = size_t(std::max(start, 0.0f) * kSampleRate);
        const size_t to = std::min(size(), size_t((start + length) * kSampleRate));
        for (size_t i = from; i < to; ++i) {
            // Time restarts at 0 for each layer, so sources and envelopes never see `start`. They
            // are called once per sample in order, which the stateful sources rely on.
            const float t = float(i - from) / kSampleRate;
            m_samples[i] += source(t) * envelope(t);
        }
    }
    // Scales to the given peak.
    void normalise(float peak) {
        // The peak is taken by magnitude, so a strong negative swing counts too. A silent buffer
        // is left alone, which avoids dividing by zero.
        float top = 0;
        for (float s : m_samples) top = std::max(top, std::abs(s));
        if (top > 0)
            for (float& s : m_samples) s *= peak / top;
    }
    // Clamping first keeps the conversion in range: 1.0 becomes 32767, -1.0 becomes -32767, and
    // the recipes' peak of 0.9 becomes 29490.
    std::vector<int16_t> pcm16() const {
        std::vector<int16_t> out(m_samples.size());
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = int16_t(std::lround(std::clamp(m_samples[i], -1.0f, 1.0f) * 32767.0f));
        return out;
    }

private:
    std::vector<float> m_samples;
};

// Attack to 1 in `attack` seconds, then an exponential fall with time constant `decay`.
std::function<float(float)> hit(float attack, float decay) {
    // Both halves meet at 1 when t equals `attack`. With hit(0.002, 0.18) the level is 1 at 2 ms
    // and about 0.37 at 182 ms. An attack of 0 skips the ramp, so nothing is divided by it.
    return [=](float t) { return t < attack ? t / attack : std::exp(-(t - attack) / decay); };
}
// A flat level that fades in and out over `fade` seconds across `length`.
std::function<float(float)> hold(float length, float fade) {
    // The nearer edge sets the level: hold(0.12, 0.01) is full from 0.01 to 0.11 s. Pass the
    // layer's own length, or the fade-out won't land on its end.
    return [=](float t) { return std::clamp(std::min(t, length - t) / fade, 0.0f, 1.0f); };
}

// White noise through a one-pole low-pass whose cut-off may sweep; state lives in the closure.
std::function<float(float)> noise(std::mt19937& random, std::function<float(float)> cutoff) {
    // Held by pointer because the lambda's call is const and std::function may be copied; copies
    // then share one filter and one generator. Making a source draws one number from `random`, so
    // reordering or adding sources in a recipe reseeds those after it.
    auto state = std::make_shared<float>(0.0f);
    auto gen = std::make_shared<std::mt19937>(random());
    return [=](float t) {
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        // Turns the cut-off in Hz into the share of the gap closed per sample. The 10 Hz floor
        // keeps that share above zero, so the filter can't freeze.
        const float a = 1 - std::exp(-kTau * std::max(cutoff(t), 10.0f) / kSampleRate);
        *state += a * (u(*gen) - *state);
        return *state;
    };
}
std::function<float(float)> whiteNoise(std::mt19937& random) {
    auto gen = std::make_shared<std::mt19937>(random());
    return [=](float) { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(*gen); };
}

// An oscillator whose frequency moves from f0 to f1 exponentially over `sweep` seconds; the
// phase is integrated so the sweep is smooth.
enum class Wave { Sine, Saw, Square };
std::function<float(float)> tone(Wave wave, float f0, float f1, float sweep, float vibratoHz = 0, float vibrato = 0) {
    auto phase = std::make_shared<float>(0.0f);
    return [=](float t) {
        // After the sweep the pitch stays at f1; a sweep of 0 means f1 from the start.
        const float k = sweep > 0 ? std::clamp(t / sweep, 0.0f, 1.0f) : 1.0f;
        float f = f0 * std::pow(f1 / f0, k);
        // Vibrato is a fraction of the current pitch: 0.04 swings it 4% either way.
        if (vibrato > 0) f *= 1 + vibrato * std::sin(kTau * vibratoHz * t);
        *phase += f / kSampleRate;
        *phase -= std::floor(*phase);
        switch (wave) {
        case Wave::Sine: return std::sin(kTau * *phase);
        case Wave::Saw: return 2 * *phase - 1;
        case Wave::Square: return *phase < 0.5f ? 1.0f : -1.0f;
        }
        return 0.0f;
    };
}
std::function<float(float)> constant(float v) {
    return [=](float) { return v; };
}

// ---- recipes -----------------------------------------------------------------------------------

Signal shot(std::mt19937& r) {
    Signal s(1.6f);
    s.add(0, 0.012f, whiteNoise(r), hit(0.0005f, 0.004f));                               // the crack
    // The cut-off falls from 3150 Hz towards 150 Hz, about 300 Hz after half a second, so the boom
    // darkens as it fades.
    s.add(0, 0.9f, noise(r, [](float t) { return 3000 * std::exp(-t * 6) + 150; }), hit(0.002f, 0.18f)); // the boom
    s.add(0, 0.5f, tone(Wave::Sine, 90, 40, 0.4f), hit(0.001f, 0.12f));                   // the thump
    // The report rolls back from the hills.
    s.add(0.28f, 1.2f, noise(r, constant(500)), [](float t) { return 0.25f * hit(0.05f, 0.35f)(t); });
    s.normalise(0.9f);
    return s;
}

// Brighter than bodyHit: it adds a white-noise tick, and its noise and tone both sit higher.
Signal headHit(std::mt19937& r) {
    Signal s(0.35f);
    s.add(0, 0.02f, whiteNoise(r), hit(0.0005f, 0.006f));
    s.add(0, 0.3f, noise(r, constant(1800)), hit(0.001f, 0.05f));
    s.add(0, 0.25f, tone(Wave::Sine, 260, 120, 0.15f), hit(0.001f, 0.06f));
    s.normalise(0.9f);
    return s;
}

Signal bodyHit(std::mt19937& r) {
    Signal s(0.4f);
    s.add(0, 0.35f, tone(Wave::Sine, 110, 55, 0.25f), hit(0.002f, 0.09f));
    s.add(0, 0.3f, noise(r, constant(600)), hit(0.002f, 0.06f));
    s.normalise(0.9f);
    return s;
}

Signal animalDeath(std::mt19937& r) {
    Signal s(1.4f);
    auto groan = tone(Wave::Saw, 240, 95, 1.1f, 6, 0.04f);
    auto body = noise(r, constant(900));
    // Groan and breath are mixed in one source so that they share an envelope. It still stands
    // near 9% when the layer ends at 1.35 s.
    s.add(0, 1.35f, [=](float t) { return groan(t) * 0.7f + body(t) * 0.3f; }, [](float t) {
        return std::min(t / 0.08f, 1.0f) * std::exp(-t * 1.8f);
    });
    // Tame the saw's edge with a gentle low-pass.
    float state = 0;
    // Runs in place over the finished mix, each output moving a quarter of the way to its input.
    // It lowers the peak, so it has to come before normalise.
    for (float& v : s.samples()) v = state += 0.25f * (v - state);
    s.normalise(0.9f);
    return s;
}

// The tone drops by a fifth and its decay is a quarter of `length`, so only about 2% is left when
// it stops. The extra 10 ms is silence.
Signal click(std::mt19937& r, float pitch, float length) {
    Signal s(length + 0.01f);
    s.add(0, 0.004f, whiteNoise(r), hit(0.0002f, 0.0012f));
    s.add(0, length, tone(Wave::Sine, pitch, pitch * 0.8f, length), hit(0.0005f, length / 4));
    s.normalise(0.9f);
    return s;
}

Signal reload(std::mt19937& r) {
    Signal s(0.9f);
    // Each call makes a new noise source with its own seed, so the four clacks differ in grain as
    // well as in cut-off.
    auto clack = [&](float at, float cutoff) {
        s.add(at, 0.08f, noise(r, constant(cutoff)), hit(0.0005f, 0.012f));
        s.add(at, 0.06f, tone(Wave::Square, 700, 500, 0.05f), [](float t) { return 0.3f * hit(0.0005f, 0.01f)(t); });
    };
    clack(0.0f, 4000);  // magazine out
    // Runs from 0.12 to 0.34 s, in the gap between the first two clacks.
    s.add(0.12f, 0.22f, noise(r, constant(2500)), [](float t) { return 0.25f * hold(0.22f, 0.05f)(t); }); // slide
    clack(0.38f, 3000); // magazine in
    clack(0.62f, 5000); // bolt back
    clack(0.72f, 4500); // bolt home
    s.normalise(0.9f);
    return s;
}

Signal dinoAttack(std::mt19937& r) {
    Signal s(1.6f);
    auto roar = tone(Wave::Saw, 85, 65, 1.4f, 9, 0.08f);
    // The cut-off swings between 200 and 1200 Hz, a little under twice a second, which makes the
    // growl pulse.
    auto growl = noise(r, [](float t) { return 700 + 500 * std::sin(t * 11); });
    // The envelope rises for 0.25 s, holds until 1 s, then falls to about 6% by the end of the
    // layer.
    s.add(0, 1.55f, [=](float t) { return roar(t) * 0.6f + growl(t) * 0.5f; }, [](float t) {
        return std::min(t / 0.25f, 1.0f) * (t < 1.0f ? 1.0f : std::exp(-(t - 1.0f) * 5));
    });
    float state = 0;
    for (float& v : s.samples()) v = state += 0.3f * (v - state);
    s.normalise(0.9f);
    return s;
}

Signal playerDeath(std::mt19937& r) {
    Signal s(1.6f);
    s.add(0, 1.3f, tone(Wave::Square, 420, 70, 1.2f), [](float t) { return std::min(t / 0.02f, 1.0f) * std::exp(-t * 0.8f); });
    // The fall, softer than the cry.
    s.add(1.1f, 0.45f, noise(r, constant(300)), [](float t) { return 0.3f * hit(0.003f, 0.12f)(t); });
    s.add(1.1f, 0.45f, tone(Wave::Sine, 70, 40, 0.3f), [](float t) { return 0.3f * hit(0.002f, 0.1f)(t); });
    // Filters cry and fall together, as they overlap from 1.1 to 1.3 s.
    float state = 0;
    for (float& v : s.samples()) v = state += 0.35f * (v - state);
    s.normalise(0.9f);
    return s;
}

// Uses no random source, so the seed doesn't change this sound.
Signal alert(std::mt19937&) {
    Signal s(0.95f);
    for (int i = 0; i < 3; ++i) {
        // Pairs start at 0, 0.3 and 0.6 s, with 10 ms between the high and low beep; the last ends
        // at 0.85 s.
        const float at = i * 0.3f;
        s.add(at, 0.12f, tone(Wave::Sine, 880, 880, 0), hold(0.12f, 0.01f));
        s.add(at + 0.13f, 0.12f, tone(Wave::Sine, 660, 660, 0), hold(0.12f, 0.01f));
    }
    s.normalise(0.9f);
    return s;
}

} // namespace

// registerSounds walks this list, so a new effect needs both an entry here and a branch in
// synthesize.
const std::vector<std::string_view>& effectNames() {
    static const std::vector<std::string_view> names{kShot,       kHeadHit,   kBodyHit, kAnimalDeath,
                                                     kButtonClick, kKeyClick1, kKeyClick2, kReload,
                                                     kDinoAttack, kPlayerDeath, kAlert};
    return names;
}

engine::AudioClipDesc synthesize(std::string_view name, uint32_t seed) {
    // Each effect has its own stream, so adding an effect never changes the others.
    std::mt19937 random(seed * 2654435761u + uint32_t(std::hash<std::string_view>()(name)));
    // Stays empty when no branch matches, which is how an unknown name is told apart.
    std::optional<Signal> s;
    if (name == kShot) s = shot(random);
    else if (name == kHeadHit) s = headHit(random);
    else if (name == kBodyHit) s = bodyHit(random);
    else if (name == kAnimalDeath) s = animalDeath(random);
    else if (name == kButtonClick) s = click(random, 2000, 0.05f);
    else if (name == kKeyClick1) s = click(random, 1500, 0.025f);
    else if (name == kKeyClick2) s = click(random, 2300, 0.018f);
    else if (name == kReload) s = reload(random);
    else if (name == kDinoAttack) s = dinoAttack(random);
    else if (name == kPlayerDeath) s = playerDeath(random);
    else if (name == kAlert) s = alert(random);
    // An unknown name is logged and gives a description with the name but no samples set here.
    if (!s) {
        engine::logError("sound: no effect named \"{}\"", name);
        return {.name = std::string(name)};
    }
    return {.name = std::string(name), .sampleRate = kSampleRate, .channels = 1, .samples16 = s->pcm16()};
}

std::shared_ptr<const engine::AudioClip> makeClip(std::string_view name, uint32_t seed) {
    return engine::AudioClip::create(synthesize(name, seed));
}

// Counts only the clips the registry reports as added, so the result can be lower than the number
// of names.
int registerSounds(engine::AudioClipRegistry& registry, uint32_t seed) {
    int added = 0;
    for (std::string_view name : effectNames())
        if (registry.add(makeClip(name, seed))) ++added;
    return added;
}

} // namespace sound
