#include "content/scenes/Sounds.h"

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace content {

namespace {
constexpr int kRate = 22050;
constexpr float kPi = 3.14159265f;

// A small synthesiser: noise and tones shaped by envelopes, mixed into one buffer.
struct Synth {
    std::vector<float> out;
    std::mt19937 rng{7};
    explicit Synth(float seconds) : out(static_cast<size_t>(seconds * kRate), 0.0f) {}

    // White noise through a one-pole low-pass, with an exponential decay.
    void noise(float start, float length, float gain, float decay, float lowPass) {
        std::uniform_real_distribution<float> d(-1, 1);
        float state = 0;
        const float a = std::exp(-2 * kPi * lowPass / kRate);
        for (int i = 0; i < static_cast<int>(length * kRate); ++i) {
            const size_t at = static_cast<size_t>(start * kRate) + static_cast<size_t>(i);
            if (at >= out.size()) break;
            const float t = static_cast<float>(i) / kRate;
            state = (1 - a) * d(rng) + a * state;
            out[at] += state * gain * std::exp(-t * decay);
        }
    }
    // A tone sliding from f0 to f1 Hz, with attack and decay.
    void tone(float start, float length, float f0, float f1, float gain, float decay, float attack = 0.005f) {
        float phase = 0;
        for (int i = 0; i < static_cast<int>(length * kRate); ++i) {
            const size_t at = static_cast<size_t>(start * kRate) + static_cast<size_t>(i);
            if (at >= out.size()) break;
            const float t = static_cast<float>(i) / kRate;
            const float f = f0 + (f1 - f0) * (t / length);
            phase += 2 * kPi * f / kRate;
            const float env = std::min(1.0f, t / attack) * std::exp(-t * decay);
            out[at] += std::sin(phase) * gain * env;
        }
    }
    std::shared_ptr<const engine::AudioClip> clip(std::string name) {
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::abs(v));
        const float scale = peak > 0.95f ? 0.95f / peak : 1.0f;
        for (float& v : out) v *= scale;
        return engine::AudioClip::create(engine::AudioClipDesc{.name = std::move(name), .sampleRate = kRate, .channels = 1, .samplesFloat = out});
    }
};

std::shared_ptr<const engine::AudioClip> make(std::string_view name) {
    const std::string n(name);
    if (n == "shot") {
        Synth s(1.2f);
        s.noise(0, 0.05f, 1.0f, 40, 9000); // crack
        s.noise(0, 1.2f, 0.7f, 4.5f, 900);  // boom rolling away
        s.tone(0, 0.25f, 120, 50, 0.6f, 12);
        return s.clip(n);
    }
    if (n == "head-hit") {
        Synth s(0.4f);
        s.noise(0, 0.12f, 0.8f, 30, 2500);
        s.tone(0, 0.2f, 300, 90, 0.5f, 20);
        return s.clip(n);
    }
    if (n == "body-hit") {
        Synth s(0.4f);
        s.noise(0, 0.2f, 0.7f, 18, 700);
        s.tone(0, 0.25f, 90, 60, 0.5f, 14);
        return s.clip(n);
    }
    if (n == "death") {
        Synth s(1.0f);
        s.tone(0, 0.8f, 420, 160, 0.5f, 3.5f, 0.05f);
        s.tone(0, 0.8f, 630, 240, 0.2f, 4.0f, 0.05f);
        s.noise(0.3f, 0.6f, 0.4f, 6, 400); // the fall
        return s.clip(n);
    }
    if (n == "click") {
        Synth s(0.08f);
        s.tone(0, 0.06f, 1800, 1200, 0.6f, 60, 0.001f);
        return s.clip(n);
    }
    if (n == "key-click") {
        Synth s(0.05f);
        s.noise(0, 0.03f, 0.7f, 120, 6000);
        return s.clip(n);
    }
    if (n == "key-click-2") {
        Synth s(0.06f);
        s.noise(0, 0.04f, 0.6f, 90, 3500);
        s.tone(0, 0.03f, 900, 700, 0.3f, 80, 0.001f);
        return s.clip(n);
    }
    if (n == "reload") {
        Synth s(1.0f);
        s.noise(0.05f, 0.05f, 0.8f, 60, 5000); // bolt up
        s.noise(0.25f, 0.08f, 0.9f, 40, 4000); // bolt back
        s.noise(0.55f, 0.08f, 0.9f, 40, 4000); // forward
        s.tone(0.58f, 0.05f, 2400, 2000, 0.3f, 70, 0.001f);
        return s.clip(n);
    }
    if (n == "dino-attack") {
        Synth s(1.4f);
        s.tone(0, 1.3f, 95, 70, 0.8f, 1.8f, 0.15f);
        s.tone(0, 1.3f, 143, 100, 0.4f, 2.0f, 0.15f);
        s.noise(0, 1.3f, 0.5f, 2, 600);
        return s.clip(n);
    }
    if (n == "player-death") {
        Synth s(1.5f);
        s.tone(0, 1.4f, 330, 110, 0.6f, 2, 0.02f);
        s.noise(0.2f, 0.5f, 0.5f, 8, 300);
        return s.clip(n);
    }
    if (n == "alert") {
        Synth s(0.9f);
        s.tone(0, 0.25f, 880, 880, 0.5f, 6);
        s.tone(0.3f, 0.25f, 660, 660, 0.5f, 6);
        s.tone(0.6f, 0.25f, 880, 880, 0.5f, 6);
        return s.clip(n);
    }
    return nullptr;
}
} // namespace

std::shared_ptr<const engine::AudioClip> soundEffect(std::string_view name) {
    static std::map<std::string, std::shared_ptr<const engine::AudioClip>, std::less<>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    auto clip = make(name);
    if (!clip) {
        engine::logError("no sound effect named \"{}\"", name);
        return nullptr;
    }
    cache.emplace(std::string(name), clip);
    return clip;
}

} // namespace content
