/*
 * Synthesises ambient clips in memory as 44.1 kHz mono. noiseLoop and call build float samples;
 * toClip scales them to a chosen peak and packs them as 16-bit audio. The public functions do this
 * on first request and keep the clips in function-local statics, so later calls share them. Seeds
 * are fixed or derived from the arguments.
 */
#include "content/scenes/Ambience.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>

namespace content {

namespace {

constexpr int kRate = 44100;
constexpr float kTau = 2 * std::numbers::pi_v<float>;

std::shared_ptr<const engine::AudioClip> toClip(std::string name, std::vector<float>& samples, float peak) {
    // Dividing by the loudest sample makes `peak` the clip's level whatever the generator's gain:
    // 0.5 puts that sample near 16384. An all-zero buffer stays silent instead of dividing by
    // zero.
    float top = 0;
    for (float s : samples) top = std::max(top, std::abs(s));
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(top > 0 ? samples[i] * peak / top : 0.0f, -1.0f, 1.0f) * 32767));
    return engine::AudioClip::create({.name = std::move(name), .sampleRate = kRate, .channels = 1, .samples16 = std::move(pcm)});
}

// Filtered noise that loops without a click: the last second is cross-faded into the first.
std::vector<float> noiseLoop(uint32_t seed, float seconds, float cutoff, float gustHz, float gustDepth) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> u(-1, 1);
    // The raw noise runs half a second (22050 samples) past the loop's end, and that tail feeds
    // the cross-fade.
    const size_t n = static_cast<size_t>(seconds * kRate), fade = kRate / 2;
    std::vector<float> raw(n + fade);
    float low = 0;
    // One-pole low-pass coefficient: a 380 Hz cutoff gives about 0.053, so `low` moves a twentieth
    // of the way to each random value.
    const float a = 1 - std::exp(-kTau * cutoff / kRate);
    for (size_t i = 0; i < raw.size(); ++i) {
        low += a * (u(random) - low);
        const float t = static_cast<float>(i) / kRate;
        // The gust factor swings between 1 - gustDepth and 1; a depth of 0.7 keeps at least 0.3.
        raw[i] = low * (1 - gustDepth + gustDepth * (0.5f + 0.5f * std::sin(kTau * gustHz * t)));
    }
    std::vector<float> out(raw.begin(), raw.begin() + static_cast<long>(n));
    for (size_t i = 0; i < fade; ++i) {
        const float k = static_cast<float>(i) / fade;
        // At i = 0 this is raw[n], the successor of the loop's last sample raw[n - 1], so the wrap
        // is continuous.
        out[i] = out[i] * k + raw[n + i] * (1 - k);
    }
    return out;
}

// A call of `notes` chirps sweeping from f0 to f1, each `length` seconds with gaps between.
std::vector<float> call(int notes, float f0, float f1, float length, float gap, float rasp) {
    std::vector<float> out(static_cast<size_t>((notes * (length + gap) + 0.1f) * kRate), 0.0f);
    std::mt19937 random(static_cast<uint32_t>(f0 * 7 + notes));
    std::uniform_real_distribution<float> u(-1, 1);
    for (int k = 0; k < notes; ++k) {
        const size_t from = static_cast<size_t>(k * (length + gap) * kRate);
        float phase = 0;
        for (size_t i = 0; i < static_cast<size_t>(length * kRate) && from + i < out.size(); ++i) {
            const float t = static_cast<float>(i) / kRate, x = t / length;
            // Phase accumulates in cycles, so the changing pitch causes no jumps in the wave.
            phase += (f0 * std::pow(f1 / f0, x)) / kRate;
            // Zero at both ends of a note, which avoids clicks.
            const float envelope = std::sin(std::numbers::pi_v<float> * x);
            out[from + i] = envelope * ((1 - rasp) * std::sin(kTau * phase) + rasp * u(random) * std::sin(kTau * phase));
        }
    }
    return out;
}

} // namespace

std::shared_ptr<const engine::AudioClip> rainLoop() {
    static const auto clip = [] {
        auto s = noiseLoop(11, 4, 2400, 0.2f, 0.25f);
        return toClip("rain", s, 0.5f);
    }();
    return clip;
}

std::shared_ptr<const engine::AudioClip> windLoop() {
    static const auto clip = [] {
        auto s = noiseLoop(23, 6, 380, 0.12f, 0.7f);
        return toClip("wind", s, 0.5f);
    }();
    return clip;
}

std::vector<std::shared_ptr<const engine::AudioClip>> birdCalls(int environment) {
    static std::vector<std::shared_ptr<const engine::AudioClip>> calls[3];
    // Out-of-range values take the nearest ground, so `default` below handles just 0.
    environment = std::clamp(environment, 0, 2);
    auto& out = calls[environment];
    if (!out.empty()) return out;
    for (int v = 0; v < 3; ++v) {
        std::vector<float> s;
        switch (environment) {
        case 1: s = call(2 + v, 520 - 30.0f * v, 430, 0.22f, 0.12f, 0.6f); break;  // crows: hoarse caws
        case 2: s = call(1, 2600 + 200.0f * v, 1500, 0.7f + 0.1f * v, 0.2f, 0.15f); break; // a hawk's falling cry
        default: s = call(3 + 2 * v, 3200 + 400.0f * v, 4200, 0.07f, 0.05f, 0); break; // songbird trills
        }
        out.push_back(toClip("birdCall" + std::to_string(environment) + "_" + std::to_string(v), s, 0.8f));
    }
    return out;
}

} // namespace content
