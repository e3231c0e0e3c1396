/*
 * Turns an object's play, pause and seek requests into voices of the audio system, and registers
 * listeners with it. A source holds settings and a few links: the id of its main voice, a count of
 * its voices, and a pointer to the system that startVoice() sets and eraseVoice() clears with the
 * last voice. A null pointer therefore means that nothing of this source plays, and most calls
 * then have nothing to do. Volume, pitch and blend are not pushed from here; the system reads them
 * from the source at its next update. Each setting is clamped on entry, with a warning logged once
 * per kind.
 */
#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
// Clamps into [low, high]; NaN becomes `fallback`. Reports whether the value was out of range.
float clampChecked(float value, float low, float high, float fallback, bool& outside) {
    // Has to come first: NaN compares false with both bounds, so it would count as in range and
    // std::clamp would return it unchanged.
    if (std::isnan(value)) {
        outside = true;
        return fallback;
    }
    outside = value < low || value > high;
    return std::clamp(value, low, high);
}
} // namespace

AudioSource::AudioSource(AudioSourceDesc desc) : m_desc(std::move(desc)) {
    // Out-of-range values clamp here; they are reported in awake(), once the object has a path.
    bool outside = false;
    // NaN falls back to a fixed default here (1, 1 and 0), while the setters fall back to the
    // value already in use.
    m_desc.volume = clampChecked(m_desc.volume, 0, 1, 1, outside);
    if (outside) m_descFaults |= kWarnVolume;
    m_desc.pitch = clampChecked(m_desc.pitch, kMinPitch, kMaxPitch, 1, outside);
    if (outside) m_descFaults |= kWarnPitch;
    m_desc.spatialBlend = clampChecked(m_desc.spatialBlend, 0, 1, 0, outside);
    if (outside) m_descFaults |= kWarnBlend;
}

void AudioSource::awake() {
    if (m_descFaults == 0) return;
    logWarning("audio source '{}': {}{}{}outside its range in the description; clamped to volume {}, pitch {}, "
               "spatial blend {}",
               gameObject().path(), m_descFaults & kWarnVolume ? "volume " : "",
               m_descFaults & kWarnPitch ? "pitch " : "", m_descFaults & kWarnBlend ? "spatial blend " : "",
               m_desc.volume, m_desc.pitch, m_desc.spatialBlend);
    // Marks these kinds as already warned about, so a later setter call with another bad value
    // stays quiet.
    m_warned |= m_descFaults;
    m_descFaults = 0;
}

AudioSource::~AudioSource() {
    // Normally onDisable has already stopped everything; this covers a teardown that skips it.
    if (m_system) m_system->stopVoicesOf(*this, VoiceStopReason::Disabled);
}

// Each kind of warning is one bit in m_warned. Returns true the first time a bit is asked for and
// false from then on, for the life of the source.
bool AudioSource::warnOnce(Warning w) {
    if (m_warned & w) return false;
    m_warned |= w;
    return true;
}

// Uses the stored pointer while voices exist and asks the engine otherwise, since a source without
// voices has none stored.
AudioSystem& AudioSource::system() { return m_system ? *m_system : engine().subsystem<AudioSystem>(); }

void AudioSource::setVolume(float volume) {
    bool outside = false;
    const float v = clampChecked(volume, 0, 1, m_desc.volume, outside);
    if (outside && warnOnce(kWarnVolume))
        logWarning("audio source '{}': volume {} is outside 0..1; using {}", gameObject().path(), volume, v);
    m_desc.volume = v;
}

void AudioSource::setPitch(float pitch) {
    bool outside = false;
    const float p = clampChecked(pitch, kMinPitch, kMaxPitch, m_desc.pitch, outside);
    if (outside && warnOnce(kWarnPitch))
        logWarning("audio source '{}': pitch {} is outside {}..{}; using {}", gameObject().path(), pitch, kMinPitch,
                   kMaxPitch, p);
    m_desc.pitch = p;
}

void AudioSource::setSpatialBlend(float blend) {
    bool outside = false;
    const float b = clampChecked(blend, 0, 1, m_desc.spatialBlend, outside);
    if (outside && warnOnce(kWarnBlend))
        logWarning("audio source '{}': spatial blend {} is outside 0..1; using {}", gameObject().path(), blend, b);
    m_desc.spatialBlend = b;
}

bool AudioSource::canPlay() const {
    // A destroyed object still counts as active until the end of its frame; it plays nothing more.
    return isActiveAndEnabled() && !isDestroyed() && !gameObject().isDestroyed();
}

// Starts the clip as the main voice, replacing the one that plays. On a paused source it resumes
// instead, and as pausing covers the whole source, its paused one-shots resume too.
void AudioSource::play() {
    if (!canPlay()) return;
    if (isPaused()) {
        unPause();
        return;
    }
    if (!m_desc.clip) {
        if (warnOnce(kWarnNoClip)) logWarning("audio source '{}': play() without a clip", gameObject().path());
        return;
    }
    AudioSystem& sys = system();
    // Stopping comes first so that the old voice frees its slot: at the voice limit a replacement
    // still fits. The local reference matters, because erasing the last voice clears m_system.
    if (m_mainVoice) sys.stopVoice(m_mainVoice, VoiceStopReason::Replaced);
    m_mainVoice = sys.startVoice(*this, m_desc.clip, false, 1, m_startTime);
    // The start time serves one play only; the next one begins at 0 unless setTime() is called
    // again.
    m_startTime = 0;
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!canPlay()) return;
    if (!clip) {
        if (warnOnce(kWarnNoClip)) logWarning("audio source '{}': playOneShot() without a clip", gameObject().path());
        return;
    }
    bool outside = false;
    const float scale = clampChecked(volumeScale, 0, 1, 1, outside);
    if (outside && warnOnce(kWarnScale))
        logWarning("audio source '{}': one-shot volume scale {} is outside 0..1; using {}", gameObject().path(),
                   volumeScale, scale);
    // The returned id is not kept: a one-shot never becomes the main voice, so time() and
    // setTime() do not see it, while stop() and pause() reach it through its source.
    system().startVoice(*this, std::move(clip), true, scale, 0);
}

void AudioSource::stop() {
    m_startTime = 0;
    if (m_system) m_system->stopVoicesOf(*this, VoiceStopReason::Stopped);
}

void AudioSource::pause() {
    if (m_system) m_system->setPaused(*this, true);
}

void AudioSource::unPause() {
    if (m_system) m_system->setPaused(*this, false);
}

bool AudioSource::isPlaying() const {
    if (!m_system) return false;
    for (auto& v : m_system->m_voices)
        if (v.source == this && !v.paused) return true;
    return false;
}

bool AudioSource::isPaused() const {
    if (!m_system) return false;
    for (auto& v : m_system->m_voices)
        if (v.source == this && v.paused) return true;
    return false;
}

// The position of the main voice while there is one, otherwise the position the next play() will
// start from.
float AudioSource::time() const {
    if (m_system && m_mainVoice)
        if (const auto* v = m_system->findVoice(m_mainVoice)) return static_cast<float>(v->clipTime);
    return m_startTime;
}

void AudioSource::setTime(float clipSeconds) {
    if (std::isnan(clipSeconds)) clipSeconds = 0;
    if (m_system && m_mainVoice) {
        m_system->seek(m_mainVoice, clipSeconds);
        return;
    }
    const float end = m_desc.clip ? static_cast<float>(m_desc.clip->duration()) : 0.0f;
    // With no main voice the position is kept for the next start, limited to the present clip.
    // Without a clip the end is 0, so a time set before the clip is lost.
    m_startTime = std::clamp(clipSeconds, 0.0f, end);
}

void AudioSource::onEnable() {
    // isActiveAndEnabled() may not read true yet inside onEnable, so this starts the voice directly.
    if (!m_desc.playOnAwake || !m_desc.clip) return;
    AudioSystem& sys = system();
    if (m_mainVoice) sys.stopVoice(m_mainVoice, VoiceStopReason::Replaced);
    m_mainVoice = sys.startVoice(*this, m_desc.clip, false, 1, m_startTime);
    m_startTime = 0;
}

void AudioSource::onDisable() {
    // A time set earlier does not survive disabling, so a source enabled again starts its clip
    // from the beginning.
    m_startTime = 0;
    if (m_system) m_system->stopVoicesOf(*this, VoiceStopReason::Disabled);
}

// removeListener() clears m_system, so after a normal onDisable() this does nothing. It matters
// when the listener goes while still registered, which would leave a dangling pointer in the
// system's list.
AudioListener::~AudioListener() {
    if (m_system) m_system->removeListener(*this);
}

void AudioListener::onEnable() { engine().subsystem<AudioSystem>().addListener(*this); }

void AudioListener::onDisable() {
    if (m_system) m_system->removeListener(*this);
}

} // namespace engine
