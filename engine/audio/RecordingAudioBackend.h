#pragma once
// A backend for tests: records every call, with the frame and real time it belongs to, and keeps
// what plays now, so a test can say "the shot played at pitch 1 from the rifle, then 0.4 s later
// the head-shot sound".
//
//   auto& rec = engine.subsystem<AudioSystem>().emplaceBackend<RecordingAudioBackend>();
//   ... step frames ...
//   auto shots = rec.startsOf("shot");
//   EXPECT_EQ(shots[0].source, "Rifle");
//   EXPECT_NEAR(rec.startsOf("headShot")[0].realTime - shots[0].realTime, 0.4, 1e-6);
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

enum class VoiceEventKind { Started, Updated, Seeked, Stopped };

struct VoiceEvent {
    VoiceEventKind kind = VoiceEventKind::Started;
    VoiceId voice = 0;
    std::string clip{};   // clip name
    std::string source{}; // name of the source's object
    bool oneShot = false;
    VoiceState state;   // Started, Updated: the state sent; Seeked, Stopped: the last state known
    float clipTime = 0; // Started, Seeked: clip seconds
    VoiceStopReason stopReason = VoiceStopReason::Stopped; // Stopped only
    uint64_t frame = 0;  // engine frame the call belonged to
    double realTime = 0; // real seconds at the start of that frame
};

struct RecordedVoice {
    VoiceId voice = 0;
    std::string clip{};
    std::string source{};
    bool oneShot = false;
    VoiceState state; // as last sent
    uint64_t startFrame = 0;
    double startRealTime = 0;
};

class RecordingAudioBackend final : public AudioBackend {
public:
    std::string_view name() const override { return "recording"; }

    // Every call in order. Updated events are kept only while recordUpdates is on (default on).
    const std::vector<VoiceEvent>& events() const { return m_events; }
    // The Started events, in order; or those of one clip.
    std::vector<VoiceEvent> starts() const;
    std::vector<VoiceEvent> startsOf(std::string_view clip) const;
    std::vector<VoiceEvent> stops() const;
    // What plays (or is paused) now, in the order it started.
    const std::vector<RecordedVoice>& playing() const { return m_playing; }
    const RecordedVoice* playingVoice(VoiceId id) const;
    // Voices of `clip` playing now (paused ones included).
    int playingCount(std::string_view clip) const;
    bool isPlaying(std::string_view clip) const { return playingCount(clip) > 0; }

    // The listener as last sent (nullopt before the first update) and how often it was sent.
    const std::optional<ListenerState>& listener() const { return m_listener; }
    int listenerUpdates() const { return m_listenerUpdates; }
    // What reaches the ear for a playing voice: its gain x the listener volume (0 when paused).
    float audibleGain(VoiceId id) const;

    const AudioFrame& frame() const { return m_frame; }
    int frameCount() const { return m_frames; } // beginFrame calls

    // Forgets the events (what plays now stays).
    void clearEvents() { m_events.clear(); }
    bool recordUpdates = true;

    // One line per event, for failure messages.
    std::string describe() const;

    void beginFrame(const AudioFrame& frame) override;
    void startVoice(VoiceId id, const VoiceStart& start) override;
    void updateVoice(VoiceId id, const VoiceState& state) override;
    void seekVoice(VoiceId id, float clipTime) override;
    void stopVoice(VoiceId id, VoiceStopReason reason) override;
    void updateListener(const ListenerState& listener) override;

private:
    VoiceEvent eventFor(VoiceEventKind kind, VoiceId id) const;
    std::vector<VoiceEvent> m_events;
    std::vector<RecordedVoice> m_playing;
    std::optional<ListenerState> m_listener;
    int m_listenerUpdates = 0;
    AudioFrame m_frame;
    int m_frames = 0;
};

} // namespace engine
