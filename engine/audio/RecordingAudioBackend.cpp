/*
 * Keeps two records of the calls it gets: a growing log of events and the list of voices playing
 * now. Each event is stamped with the frame given by the latest beginFrame() and filled from the
 * playing list, so that list has to hold the voice at the moment an event is built. Calls that do
 * not fit, such as a stop for an unknown voice, are logged as errors. The queries read these
 * records without changing them, and clearing the events leaves the playing list alone.
 */
#include "engine/audio/RecordingAudioBackend.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
std::string_view kindName(VoiceEventKind kind) {
    switch (kind) {
    case VoiceEventKind::Started: return "start";
    case VoiceEventKind::Updated: return "update";
    case VoiceEventKind::Seeked: return "seek";
    case VoiceEventKind::Stopped: return "stop";
    }
    return "?";
}
} // namespace

void RecordingAudioBackend::beginFrame(const AudioFrame& frame) {
    m_frame = frame;
    ++m_frames;
}

// The pointer refers into m_playing and is good only until a voice starts or stops. Null means the
// voice is not playing.
const RecordedVoice* RecordingAudioBackend::playingVoice(VoiceId id) const {
    auto it = std::find_if(m_playing.begin(), m_playing.end(), [&](auto& v) { return v.voice == id; });
    return it == m_playing.end() ? nullptr : &*it;
}

// Fills in what all kinds of event share; callers add the clip time or stop reason. For an id that
// is not playing, the clip, source and state keep their defaults.
VoiceEvent RecordingAudioBackend::eventFor(VoiceEventKind kind, VoiceId id) const {
    VoiceEvent e;
    e.kind = kind;
    e.voice = id;
    e.frame = m_frame.frame;
    e.realTime = m_frame.realTime;
    if (const RecordedVoice* v = playingVoice(id)) {
        e.clip = v->clip;
        e.source = v->source;
        e.oneShot = v->oneShot;
        e.state = v->state;
    }
    return e;
}

void RecordingAudioBackend::startVoice(VoiceId id, const VoiceStart& start) {
    if (playingVoice(id)) logError("recording audio: voice {} started twice", id);
    RecordedVoice v{.voice = id,
                    .clip = start.clip ? start.clip->name() : std::string(),
                    .source = std::string(start.sourceName),
                    .oneShot = start.oneShot,
                    .state = start.state,
                    .startFrame = m_frame.frame,
                    .startRealTime = m_frame.realTime};
    // Must come before eventFor(), which looks the voice up in this list for its clip, source and
    // state.
    m_playing.push_back(v);
    VoiceEvent e = eventFor(VoiceEventKind::Started, id);
    e.clipTime = start.clipTime;
    m_events.push_back(std::move(e));
}

// An unknown voice leaves no event here, while a seek or stop of one is still recorded after the
// error.
void RecordingAudioBackend::updateVoice(VoiceId id, const VoiceState& state) {
    auto it = std::find_if(m_playing.begin(), m_playing.end(), [&](auto& v) { return v.voice == id; });
    if (it == m_playing.end()) {
        logError("recording audio: update of voice {}, which is not playing", id);
        return;
    }
    // Stored first, so the event below carries the new state. The playing list stays current even
    // when recordUpdates is off.
    it->state = state;
    if (recordUpdates) m_events.push_back(eventFor(VoiceEventKind::Updated, id));
}

void RecordingAudioBackend::seekVoice(VoiceId id, float clipTime) {
    if (!playingVoice(id)) logError("recording audio: seek of voice {}, which is not playing", id);
    VoiceEvent e = eventFor(VoiceEventKind::Seeked, id);
    e.clipTime = clipTime;
    m_events.push_back(std::move(e));
}

void RecordingAudioBackend::stopVoice(VoiceId id, VoiceStopReason reason) {
    if (!playingVoice(id)) logError("recording audio: stop of voice {}, which is not playing", id);
    VoiceEvent e = eventFor(VoiceEventKind::Stopped, id);
    e.stopReason = reason;
    m_events.push_back(std::move(e));
    // Removed only after the event is built, because the event takes its clip name and last state
    // from this entry.
    std::erase_if(m_playing, [&](auto& v) { return v.voice == id; });
}

void RecordingAudioBackend::updateListener(const ListenerState& listener) {
    m_listener = listener;
    ++m_listenerUpdates;
}

// Returns copies, so a test can keep the result across further frames or a clearEvents().
std::vector<VoiceEvent> RecordingAudioBackend::starts() const {
    std::vector<VoiceEvent> out;
    for (auto& e : m_events)
        if (e.kind == VoiceEventKind::Started) out.push_back(e);
    return out;
}

std::vector<VoiceEvent> RecordingAudioBackend::startsOf(std::string_view clip) const {
    std::vector<VoiceEvent> out;
    for (auto& e : m_events)
        if (e.kind == VoiceEventKind::Started && e.clip == clip) out.push_back(e);
    return out;
}

std::vector<VoiceEvent> RecordingAudioBackend::stops() const {
    std::vector<VoiceEvent> out;
    for (auto& e : m_events)
        if (e.kind == VoiceEventKind::Stopped) out.push_back(e);
    return out;
}

int RecordingAudioBackend::playingCount(std::string_view clip) const {
    return static_cast<int>(std::count_if(m_playing.begin(), m_playing.end(), [&](auto& v) { return v.clip == clip; }));
}

// A gain of 0.5 under a listener volume of 0.8 gives 0.4. Before any listener was sent its volume
// counts as 1. The result is 0 for a paused voice and for one that is not playing, so 0 alone does
// not tell them apart.
float RecordingAudioBackend::audibleGain(VoiceId id) const {
    const RecordedVoice* v = playingVoice(id);
    if (!v || v->state.paused) return 0;
    return v->state.gain * (m_listener ? m_listener->volume : 1.0f);
}

std::string RecordingAudioBackend::describe() const {
    std::string out;
    for (auto& e : m_events) {
        out += fmt::format("frame {} t={:.3f} {} #{} '{}' from '{}'{} gain={:.3f} pitch={:.3f} blend={:.2f}", e.frame,
                           e.realTime, kindName(e.kind), e.voice, e.clip, e.source, e.oneShot ? " one-shot" : "",
                           e.state.gain, e.state.pitch, e.state.spatialBlend);
        if (e.kind == VoiceEventKind::Stopped) out += fmt::format(" ({})", toString(e.stopReason));
        if (e.kind == VoiceEventKind::Started || e.kind == VoiceEventKind::Seeked)
            out += fmt::format(" at {:.3f}s", e.clipTime);
        out += '\n';
    }
    return out;
}

} // namespace engine
