#pragma once
// The OpenAL (openal-soft) audio backend: plays the AudioSystem's voices on the sound device.
//
//   if (auto al = engine::OpenAlBackend::create({}))
//       engine.subsystem<engine::AudioSystem>().setBackend(std::move(al));
//   // else: the game runs silent (one log line said why)
//
// Clips become OpenAL buffers on first play and are freed once no voice plays them and the clip
// itself is gone. Positions are world metres; our world is left-handed (forward +Z), OpenAL's is
// right-handed (forward -Z), so z is mirrored on the way in. A voice with spatial blend below 0.5
// plays flat (relative to the listener, centred); from 0.5 up it plays at its position.
//
// Loopback mode mixes into memory instead of a device (ALC_SOFT_loopback): tests render samples
// and measure them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

struct OpenAlDesc {
    std::string deviceName{}; // "" for the default output device
    bool loopback = false;    // mix into memory (renderLoopback) rather than a device
    int loopbackRate = 44100; // frames per second of the loopback mix
    int maxSources = 64;      // voices heard at once; further starts are dropped with one warning
};

class OpenAlBackend final : public AudioBackend {
public:
    // nullptr, with one log line, when the device (or the loopback extension) is not there.
    static std::unique_ptr<OpenAlBackend> create(const OpenAlDesc& desc);
    ~OpenAlBackend() override;

    std::string_view name() const override { return "openal"; }
    void startVoice(VoiceId id, const VoiceStart& start) override;
    void updateVoice(VoiceId id, const VoiceState& state) override;
    void seekVoice(VoiceId id, float clipTime) override;
    void stopVoice(VoiceId id, VoiceStopReason reason) override;
    void updateListener(const ListenerState& listener) override;
    void endFrame() override;

    // Silences the whole device while the game is paused (window away), and resumes it.
    void setPaused(bool paused);
    // Loopback mode only: mixes `frames` stereo frames of what plays now; samples interleaved
    // left, right, float -1..1. Empty outside loopback mode.
    std::vector<float> renderLoopback(int frames);

    int voiceCount() const;
    int bufferCount() const;

private:
    struct Impl;
    explicit OpenAlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace engine
