// The audio system: voice bookkeeping, the per-frame advance, and the hand-over to the backend.
//
// Sections: lifetime and backend | voices | frame update | listener.
#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
// A voice within this many clip seconds of its end counts as at the end: frame times summed in
// floating point fall a hair short of a clip's exact length (1 us is far below one sample).
constexpr double kEndTolerance = 1e-6;
} // namespace

// --- lifetime and backend -----------------------------------------------------------------------

AudioSystem::AudioSystem(Engine& engine) : m_engine(engine), m_backend(std::make_unique<NullAudioBackend>()) {}

// Stops each voice through eraseVoice(), which also clears the links held by its source. Sources
// and listeners may outlive the system, and their destructors call into it whenever m_system is
// set. The syncFrame() call makes sure a frame is open before endFrame(), even with no voice to
// stop.
AudioSystem::~AudioSystem() {
    syncFrame();
    while (!m_voices.empty()) eraseVoice(m_voices.size() - 1, VoiceStopReason::Shutdown);
    for (AudioListener* listener : m_listeners) listener->m_system = nullptr;
    m_listeners.clear();
    m_backend->endFrame();
}

// Swaps the backend while sounds go on. The old one is told that each voice stops, the new one
// gets each voice started again with the same id at its present clip time. The voices themselves
// stay in m_voices, so sources keep their ids. A null backend is replaced by the silent one, so
// m_backend is never null afterwards.
void AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) backend = std::make_unique<NullAudioBackend>();
    syncFrame();
    for (const Voice& v : m_voices) m_backend->stopVoice(v.id, VoiceStopReason::BackendChanged);
    m_backend->endFrame();

    m_backend = std::move(backend);
    // The frame number has not changed, so without this reset syncFrame() would return early and
    // the new backend would get voices before any beginFrame(). Clearing m_listenerSent likewise
    // makes the next update() send the listener even if it has not moved.
    m_frameSynced = false;
    m_listenerSent = false;
    syncFrame();
    for (Voice& v : m_voices) {
        v.sent = stateOf(v);
        m_backend->startVoice(v.id, VoiceStart{.clip = v.clip,
                                               .state = v.sent,
                                               .oneShot = v.oneShot,
                                               .clipTime = static_cast<float>(v.clipTime),
                                               .sourceName = v.source->gameObject().name()});
    }
}

// Opens the backend's frame on the first call that needs it and does nothing for the rest of that
// frame. Voices can start or stop from game code long before update() runs, so whatever talks to
// the backend calls this first. The flag covers the time before any frame was opened, when
// m_syncedFrame means nothing.
void AudioSystem::syncFrame() {
    const uint64_t frame = m_engine.clock().frameCount();
    if (m_frameSynced && frame == m_syncedFrame) return;
    m_frameSynced = true;
    m_syncedFrame = frame;
    m_backend->beginFrame(AudioFrame{.frame = frame, .realTime = m_engine.clock().realTime()});
}

void AudioSystem::setListenerVolume(float volume) {
    // std::clamp would let NaN through, and it would then reach the listener state of the backend.
    if (std::isnan(volume)) {
        logWarning("audio: listener volume NaN refused; it stays {}", m_listenerVolume);
        return;
    }
    m_listenerVolume = std::clamp(volume, 0.0f, 1.0f);
}

// --- voices ---------------------------------------------------------------------------------------

AudioSystem::Voice* AudioSystem::findVoice(VoiceId id) {
    for (auto& v : m_voices)
        if (v.id == id) return &v;
    return nullptr;
}

const AudioSystem::Voice* AudioSystem::findVoice(VoiceId id) const {
    for (auto& v : m_voices)
        if (v.id == id) return &v;
    return nullptr;
}

VoiceState AudioSystem::stateOf(const Voice& v) const {
    const AudioSource& s = *v.source;
    return VoiceState{.gain = s.mute() ? 0.0f : std::clamp(s.volume() * v.volumeScale, 0.0f, 1.0f),
                      .pitch = s.pitch(),
                      .spatialBlend = s.spatialBlend(),
                      .position = s.transform().position(),
                      .loop = !v.oneShot && s.loop(),
                      .paused = v.paused};
}

// Adds a voice and announces it to the backend at once. Returns 0 when the limit is reached; 0
// stands for no voice, which is also what eraseVoice() writes into m_mainVoice. The caller stores
// the id if it wants a main voice.
VoiceId AudioSystem::startVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, bool oneShot,
                                float volumeScale, float clipTime) {
    WS_ASSERT(clip && "a voice needs a clip");
    if (static_cast<int>(m_voices.size()) >= kMaxVoices) {
        if (!m_warnedVoiceLimit)
            logWarning("audio: {} voices already play; '{}' on '{}' is dropped (further drops are not logged "
                       "until voices free up)",
                       kMaxVoices, clip->name(), source.gameObject().path());
        m_warnedVoiceLimit = true;
        return 0;
    }
    syncFrame();
    Voice v;
    v.id = m_nextVoice++;
    v.source = &source;
    v.oneShot = oneShot;
    v.volumeScale = volumeScale;
    // Reads the duration before the clip pointer is moved into the voice below.
    v.clipTime = std::clamp(static_cast<double>(clipTime), 0.0, clip->duration());
    v.startFrame = m_engine.clock().frameCount();
    v.clip = std::move(clip);
    // Needs the source, the one-shot flag and the volume scale set above. Keeping the state as
    // sent lets update() skip a voice whose settings have not changed since it started.
    v.sent = stateOf(v);
    m_backend->startVoice(v.id, VoiceStart{.clip = v.clip,
                                           .state = v.sent,
                                           .oneShot = oneShot,
                                           .clipTime = static_cast<float>(v.clipTime),
                                           .sourceName = source.gameObject().name()});
    ++source.m_voiceCount;
    source.m_system = this;
    const VoiceId id = v.id;
    m_voices.push_back(std::move(v));
    return id;
}

// The single way out for a voice: it tells the backend, then unlinks the source, then removes the
// entry. The order counts, since v refers into m_voices and is invalid after the erase. Indexes
// past this one move down by one, which the loops that call this rely on.
void AudioSystem::eraseVoice(size_t index, VoiceStopReason reason) {
    syncFrame();
    Voice& v = m_voices[index];
    m_backend->stopVoice(v.id, reason);
    AudioSource& source = *v.source;
    if (source.m_mainVoice == v.id) source.m_mainVoice = 0;
    if (--source.m_voiceCount == 0) source.m_system = nullptr;
    m_voices.erase(m_voices.begin() + static_cast<std::ptrdiff_t>(index));
    // The limit warning is armed again only once half the slots are free. A count hovering around
    // the limit would otherwise log again after each voice that ends.
    if (static_cast<int>(m_voices.size()) <= kMaxVoices / 2) m_warnedVoiceLimit = false;
}

void AudioSystem::stopVoice(VoiceId id, VoiceStopReason reason) {
    for (size_t i = 0; i < m_voices.size(); ++i)
        if (m_voices[i].id == id) {
            eraseVoice(i, reason);
            return;
        }
}

void AudioSystem::stopVoicesOf(AudioSource& source, VoiceStopReason reason) {
    // Erases while walking: the index moves on only past voices that stay.
    for (size_t i = 0; i < m_voices.size();) {
        if (m_voices[i].source == &source)
            eraseVoice(i, reason);
        else
            ++i;
    }
}

// Erases from the front, so the backend sees the stops in the order the voices started.
void AudioSystem::stopAll() {
    while (!m_voices.empty()) eraseVoice(0, VoiceStopReason::Stopped);
}

void AudioSystem::setPaused(AudioSource& source, bool paused) {
    // Takes effect on the backend at this frame's audio update, with the other state changes.
    for (auto& v : m_voices)
        if (v.source == &source) v.paused = paused;
}

// Unlike a pause, a seek reaches the backend at once. An id that no longer plays is ignored, and
// the time is limited to the clip. Seeking to the end lets the next update() finish the voice or
// wrap it if it loops.
void AudioSystem::seek(VoiceId id, float clipTime) {
    Voice* v = findVoice(id);
    if (!v) return;
    v->clipTime = std::clamp(static_cast<double>(clipTime), 0.0, v->clip->duration());
    syncFrame();
    m_backend->seekVoice(id, static_cast<float>(v->clipTime));
}

// --- frame update ---------------------------------------------------------------------------------

void AudioSystem::onPhase(FramePhase phase, float) {
    if (phase == FramePhase::Render) update();
}

// Runs once a frame in the render phase, after game code has made its changes: advances each
// voice, ends or wraps those at their end, then sends only the states that differ from the last
// ones sent. Closing the backend's frame comes last, after the listener.
void AudioSystem::update() {
    syncFrame();
    const Clock& clock = m_engine.clock();
    // Sounds run on the real clock: the time scale does not reach them.
    const double realStep = clock.unscaledDeltaTime();
    const uint64_t frame = clock.frameCount();
    // Finished voices are erased while walking: the index moves on only past voices that stay.
    for (size_t i = 0; i < m_voices.size();) {
        Voice& v = m_voices[i];
        // A voice starts counting in the frame after the one it started in: the real time of a
        // frame is the time that passed before it.
        if (!v.paused && v.startFrame != frame) v.clipTime += realStep * v.source->pitch();
        const double duration = v.clip->duration();
        if (v.clipTime + kEndTolerance >= duration) {
            if (v.oneShot || !v.source->loop()) {
                eraseVoice(i, VoiceStopReason::Finished);
                continue;
            }
            // Takes off as many whole lengths as have passed, since a long frame can cover a short
            // clip more than once: 0.25 s into a 0.1 s clip gives 0.25 - 0.1 * 2 = 0.05. When the
            // tolerance rounds up, as with 0.9999995 in a 1 s clip, the result is slightly
            // negative and max() brings it to 0.
            v.clipTime = std::max(0.0, v.clipTime - duration * std::floor((v.clipTime + kEndTolerance) / duration));
        }
        const VoiceState state = stateOf(v);
        if (state != v.sent) {
            m_backend->updateVoice(v.id, state);
            v.sent = state;
        }
        ++i;
    }
    const ListenerState listener = listenerState();
    if (!m_listenerSent || listener != m_sentListener) {
        m_backend->updateListener(listener);
        m_sentListener = listener;
        m_listenerSent = true;
    }
    m_backend->endFrame();
}

// --- listener -------------------------------------------------------------------------------------

AudioListener* AudioSystem::activeListener() const { return m_listeners.empty() ? nullptr : m_listeners.back(); }

// Without a listener the defaults of ListenerState stay for position and direction, and only the
// volume is set.
ListenerState AudioSystem::listenerState() const {
    ListenerState state;
    state.volume = m_listenerVolume;
    if (const AudioListener* listener = activeListener()) {
        const Transform& t = listener->transform();
        state.position = t.position();
        state.forward = t.forward();
        state.up = t.up();
    }
    return state;
}

// The last listener enabled is the active one. Erasing first moves a listener that is already
// known to the end instead of listing it twice; when the last one is removed, the one enabled
// before it takes over.
void AudioSystem::addListener(AudioListener& listener) {
    std::erase(m_listeners, &listener);
    m_listeners.push_back(&listener);
    listener.m_system = this;
}

void AudioSystem::removeListener(AudioListener& listener) {
    std::erase(m_listeners, &listener);
    listener.m_system = nullptr;
}

} // namespace engine
