#pragma once
// Audio: clips of PCM samples, sources that play them from objects, one listener, and the
// AudioSystem that runs the voices and hands them to a backend (OpenAL in the game, a recording
// backend in tests, a null one for silent runs).
//
//   auto& audio = engine.subsystem<engine::AudioSystem>();
//   audio.clips().add(engine::AudioClip::create({.name = "shot", .samples16 = pcm}));
//   auto& source = rifle.addComponent<engine::AudioSource>(engine::AudioSourceDesc{
//       .clip = audio.clips().find("shot"), .spatialBlend = 1});
//   source.play();                                        // the main voice: restarts on each play()
//   source.playOneShot(audio.clips().find("headShot"));   // overlapping (up to kMaxVoices in all)
//
// Clocks: sounds run on the REAL clock. A voice's place in its clip advances by the real frame
// time x pitch once per frame, from the frame after it started; the game clock's time scale has
// no effect, so sounds go on (at their own pitch) while the game is paused or the bullet camera
// has stopped the game clock. Pause sounds explicitly with AudioSource::pause().
//
// Enabled state: a source plays only while it isActiveAndEnabled() and not destroyed. Disabling
// it, deactivating its object (or an ancestor) or destroying it stops all its voices (destruction
// at the end of the frame, with the object); play() and playOneShot() on such a source do nothing.
// Enabling a source with playOnAwake set starts its clip again.
//
// All of this is game-thread only.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Clips

enum class SampleFormat { Int16, Float32 };

struct AudioClipDesc {
    std::string name{};            // required, unique within a registry
    int sampleRate = 44100;      // frames per second, kMinSampleRate..kMaxSampleRate
    int channels = 1;            // 1 mono, 2 stereo (samples interleaved left, right)
    // Exactly one of the two holds the samples: 16-bit signed, or float in -1..1.
    // Its size must be a non-zero multiple of `channels`.
    std::vector<int16_t> samples16{};
    std::vector<float> samplesFloat{};
};

// Immutable PCM data. Shared by pointer: sources and playing voices hold it, so a clip lives as
// long as anything plays it.
class AudioClip {
public:
    static constexpr int kMinSampleRate = 8000;
    static constexpr int kMaxSampleRate = 192000;

    // nullptr, with a log line naming the clip and the fault, when the description is bad.
    static std::shared_ptr<const AudioClip> create(AudioClipDesc desc);

    const std::string& name() const { return m_name; }
    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    SampleFormat format() const { return m_format; }
    int64_t frameCount() const { return m_frameCount; }
    // Seconds of sound at pitch 1 (> 0).
    double duration() const { return static_cast<double>(m_frameCount) / m_sampleRate; }
    // The samples, interleaved; only the one of the clip's format is non-empty.
    std::span<const int16_t> samples16() const { return m_samples16; }
    std::span<const float> samplesFloat() const { return m_samplesFloat; }

private:
    AudioClip() = default;
    std::string m_name;
    int m_sampleRate = 0;
    int m_channels = 0;
    SampleFormat m_format = SampleFormat::Int16;
    int64_t m_frameCount = 0;
    std::vector<int16_t> m_samples16;
    std::vector<float> m_samplesFloat;
};

// Named clips (content registers its procedurally made sounds here).
class AudioClipRegistry {
public:
    // False, with a log line, for a null clip. A clip under a name already taken replaces the old
    // one (with a warning); voices playing the old one go on with it.
    bool add(std::shared_ptr<const AudioClip> clip);
    // nullptr, with one warning per unknown name, when there is no such clip.
    std::shared_ptr<const AudioClip> find(std::string_view name) const;
    bool contains(std::string_view name) const;
    bool remove(std::string_view name);
    std::vector<std::string> names() const; // sorted
    int size() const { return static_cast<int>(m_clips.size()); }

private:
    std::vector<std::shared_ptr<const AudioClip>> m_clips;
    mutable std::unordered_set<std::string> m_warnedUnknown;
};

// ---------------------------------------------------------------------------------------------
// Sources and the listener

class AudioSystem;

// Values outside their ranges are clamped, with one warning naming the object when it awakes.
struct AudioSourceDesc {
    std::shared_ptr<const AudioClip> clip{}; // may be empty: then only one-shots play
    float volume = 1;        // 0..1
    float pitch = 1;         // kMinPitch..kMaxPitch
    bool loop = false;       // the main voice wraps at the clip's end (one-shots never loop)
    bool playOnAwake = false; // play() whenever the source becomes active and enabled
    float spatialBlend = 0;  // 0: 2D (flat), 1: 3D at the object's world position
    bool mute = false;       // voices run on, silent
};

class AudioSource final : public Component {
public:
    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 4.0f;

    explicit AudioSource(AudioSourceDesc desc = {});
    ~AudioSource() override;

    // Setters clamp to the documented range; a value outside it (or NaN) also logs one warning
    // per source. Changes reach playing voices in the same frame's audio update.
    const std::shared_ptr<const AudioClip>& clip() const { return m_desc.clip; }
    // The playing main voice goes on with its clip; the next play() uses the new one.
    void setClip(std::shared_ptr<const AudioClip> clip) { m_desc.clip = std::move(clip); }
    float volume() const { return m_desc.volume; }
    void setVolume(float volume);
    float pitch() const { return m_desc.pitch; }
    void setPitch(float pitch);
    bool loop() const { return m_desc.loop; }
    void setLoop(bool loop) { m_desc.loop = loop; }
    bool playOnAwake() const { return m_desc.playOnAwake; }
    void setPlayOnAwake(bool play) { m_desc.playOnAwake = play; }
    float spatialBlend() const { return m_desc.spatialBlend; }
    void setSpatialBlend(float blend);
    bool mute() const { return m_desc.mute; }
    void setMute(bool mute) { m_desc.mute = mute; }

    // Starts the clip on the main voice from the start (or from setTime's place), replacing a main
    // voice that plays. On a paused source, resumes instead (like unPause()). Does nothing on a
    // source that is not active and enabled; without a clip it logs one warning per source.
    void play();
    // Plays `clip` once, overlapping whatever plays on this source, at volume() x volumeScale
    // (0..1) and the source's pitch and place. Does nothing on an inactive or disabled source; a
    // null clip logs one warning per source.
    void playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1);
    // Stops every voice of the source, one-shots included.
    void stop();
    // Holds every voice the source has now in place (silent); unPause() or play() resumes them.
    void pause();
    void unPause();

    // True while any voice of the source (main or one-shot) plays and is not paused.
    bool isPlaying() const;
    bool isPaused() const;
    // Place of the main voice in its clip, in clip seconds (0 <= time < duration); without a main
    // voice, where the next play() starts (0 unless set).
    float time() const;
    // Seeks the main voice, or sets where the next play() starts. Clamped to the clip.
    void setTime(float clipSeconds);
    // Voices playing or paused on this source.
    int voiceCount() const { return m_voiceCount; }

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    friend class AudioSystem;
    enum Warning : uint8_t { kWarnVolume = 1, kWarnPitch = 2, kWarnBlend = 4, kWarnNoClip = 8, kWarnScale = 16 };
    bool warnOnce(Warning w);
    bool canPlay() const;
    AudioSystem& system();

    AudioSourceDesc m_desc;
    AudioSystem* m_system = nullptr; // set exactly while the source has voices
    VoiceId m_mainVoice = 0;
    int m_voiceCount = 0;
    float m_startTime = 0;
    uint8_t m_warned = 0;
    uint8_t m_descFaults = 0; // description values clamped at construction, reported in awake()
};

// The ears of the scene: its object's world position and orientation. With several enabled, the
// one enabled last is used; with none, the listener sits at the origin facing +z.
class AudioListener final : public Component {
public:
    AudioListener() = default;
    ~AudioListener() override;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class AudioSystem;
    AudioSystem* m_system = nullptr; // set while registered
};

// ---------------------------------------------------------------------------------------------
// The system

// Owns the backend and the clip registry, runs every voice. Created on first use by
// engine.subsystem<AudioSystem>(); starts with a NullAudioBackend. Advances the voices and sends
// positions and the listener to the backend in the Render phase, after animation, so sounds come
// from where objects are drawn.
class AudioSystem final : public Subsystem {
public:
    // At most this many voices play at once; a start beyond it is refused with a warning.
    static constexpr int kMaxVoices = 128;

    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Replaces the backend (nullptr: a NullAudioBackend). Playing voices move over: stopped on the
    // old backend (BackendChanged), started on the new one at their current place.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    template <class T, class... Args> T& emplaceBackend(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        setBackend(std::move(owned));
        return ref;
    }
    AudioBackend& backend() { return *m_backend; }

    AudioClipRegistry& clips() { return m_clips; }

    // The global listener volume, 0..1 (clamped; NaN is refused with a warning). Default 1.
    void setListenerVolume(float volume);
    float listenerVolume() const { return m_listenerVolume; }
    AudioListener* activeListener() const;

    int voiceCount() const { return static_cast<int>(m_voices.size()); }
    // Stops every voice of every source.
    void stopAll();

    void onPhase(FramePhase phase, float seconds) override;

private:
    friend class AudioSource;
    friend class AudioListener;
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioClip> clip;
        AudioSource* source = nullptr; // valid while in the list: a source removes its voices first
        bool oneShot = false;
        float volumeScale = 1;
        double clipTime = 0;
        bool paused = false;
        uint64_t startFrame = 0;
        VoiceState sent;
    };
    VoiceId startVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, bool oneShot,
                       float volumeScale, float clipTime);
    void stopVoice(VoiceId id, VoiceStopReason reason);
    void stopVoicesOf(AudioSource& source, VoiceStopReason reason);
    void setPaused(AudioSource& source, bool paused);
    void seek(VoiceId id, float clipTime);
    Voice* findVoice(VoiceId id);
    const Voice* findVoice(VoiceId id) const;
    void eraseVoice(size_t index, VoiceStopReason reason);
    VoiceState stateOf(const Voice& voice) const;
    ListenerState listenerState() const;
    void syncFrame();
    void update();
    void addListener(AudioListener& listener);
    void removeListener(AudioListener& listener);

    Engine& m_engine;
    std::unique_ptr<AudioBackend> m_backend;
    AudioClipRegistry m_clips;
    std::vector<Voice> m_voices;
    std::vector<AudioListener*> m_listeners; // enabled listeners, last enabled last
    VoiceId m_nextVoice = 1;
    float m_listenerVolume = 1;
    ListenerState m_sentListener;
    bool m_listenerSent = false;
    bool m_frameSynced = false;
    uint64_t m_syncedFrame = 0;
    bool m_warnedVoiceLimit = false;
};

} // namespace engine
