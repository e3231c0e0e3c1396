#pragma once
// The seam between the audio model and a sound library.
//
// The model (AudioSystem) decides what plays, from where, how loud, at what rate and for how long;
// a backend only makes it heard. Voice lifetimes belong to the model: a voice ends when the model
// stops it (its clip ran out on the model's real-time count, a source stopped it, a source was
// disabled, ...), so a backend never reports back and never ends a voice by itself. A backend that
// runs a clip out slightly earlier than the model simply falls silent until its stop arrives.
//
// Call order within one engine frame, all on the game thread:
//   beginFrame                 once, before any other call that belongs to the frame
//   startVoice / stopVoice / seekVoice / updateVoice     any number, in the order they happen
//   updateListener             at most once, after the frame's voice updates, when it changed
//   endFrame                   once, last (a library backend can commit its batched changes here)
// Voices started during a frame's updates are started at once (startVoice), not at endFrame.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/Math.h"

namespace engine {

class AudioClip;

// Names one voice of an AudioSystem. Ids count up from 1 and are never reused in a system's life.
using VoiceId = uint32_t;

enum class VoiceStopReason {
    Stopped,        // AudioSource::stop(), AudioSystem::stopAll()
    Finished,       // a non-looping clip reached its end
    Replaced,       // AudioSource::play() restarted the source's main voice
    Disabled,       // the source was disabled, its object deactivated or destroyed
    BackendChanged, // the voice moves to another backend (it is started there at its current time)
    Shutdown,       // the audio system is going away
};

// What can change while a voice plays. Sent with startVoice, then through updateVoice whenever it
// differs from what was last sent.
struct VoiceState {
    float gain = 1;         // 0..1: source volume x one-shot scale, 0 while muted. The listener
                            // volume is not folded in (see ListenerState::volume).
    float pitch = 1;        // playback-rate multiplier, > 0 (1: as recorded; 2: twice as fast, an octave up)
    float spatialBlend = 0; // 0..1: 0 plays flat (2D, position ignored), 1 fully positional (3D)
    Vec3 position{0};       // world position of the source, metres
    bool loop = false;      // a looping voice wraps to the clip's start at its end
    bool paused = false;    // a paused voice holds its place and is silent
    bool operator==(const VoiceState&) const = default;
};

struct VoiceStart {
    std::shared_ptr<const AudioClip> clip{}; // never null; shared, so it outlives the voice
    VoiceState state;
    bool oneShot = false;       // started by playOneShot (overlapping), not the source's main voice
    float clipTime = 0;         // clip seconds to start from, 0 <= clipTime < duration
    std::string_view sourceName{}; // the source object's name, for diagnostics; valid during the call only
};

struct ListenerState {
    Vec3 position{0}; // world metres
    Vec3 forward = kForward;
    Vec3 up = kUp;
    float volume = 1; // global volume 0..1, multiplies every voice
    bool operator==(const ListenerState&) const = default;
};

struct AudioFrame {
    uint64_t frame = 0;   // the engine clock's frame count
    double realTime = 0;  // real seconds since the engine started, at the start of the frame
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string_view name() const = 0;

    virtual void beginFrame(const AudioFrame&) {}
    virtual void startVoice(VoiceId id, const VoiceStart& start) = 0;
    virtual void updateVoice(VoiceId id, const VoiceState& state) = 0;
    // Moves a playing (or paused) voice to `clipTime` seconds into its clip.
    virtual void seekVoice(VoiceId id, float clipTime) = 0;
    virtual void stopVoice(VoiceId id, VoiceStopReason reason) = 0;
    virtual void updateListener(const ListenerState& listener) = 0;
    virtual void endFrame() {}
};

// Plays nothing: silent runs, servers, tests that do not listen.
class NullAudioBackend final : public AudioBackend {
public:
    std::string_view name() const override { return "null"; }
    void startVoice(VoiceId, const VoiceStart&) override {}
    void updateVoice(VoiceId, const VoiceState&) override {}
    void seekVoice(VoiceId, float) override {}
    void stopVoice(VoiceId, VoiceStopReason) override {}
    void updateListener(const ListenerState&) override {}
};

std::string_view toString(VoiceStopReason reason);

} // namespace engine
