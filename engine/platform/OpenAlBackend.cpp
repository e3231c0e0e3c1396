// OpenAL backend: device and context, clip buffers, a pool of sources, voices.
#include "engine/platform/OpenAlBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unordered_map>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// One uploaded clip in the buffer cache. `clip` is weak so that the cache does not keep a clip
// alive, and `users` counts the voices playing it: startVoice raises it, stopVoice lowers it, and
// endFrame frees the buffer once both are done.
struct Buffer {
    ALuint id = 0;
    std::weak_ptr<const AudioClip> clip;
    int users = 0;
};
struct Voice {
    ALuint source = 0;
    std::shared_ptr<const AudioClip> clip; // keeps the clip (and so its buffer) while it plays
    // The state last applied; updateVoice compares against it to see whether the pause flag
    // changed.
    VoiceState state;
};
// Mirror z: left-handed world to OpenAL's right-handed one.
void alVector(ALuint source, ALenum what, Vec3 v) { alSource3f(source, what, v.x, v.y, -v.z); }
} // namespace

// Owns every OpenAL object. A source is either in `freeSources` or held by one entry of `voices`.
struct OpenAlBackend::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool paused = false;
    bool floatFormat = false;
    int maxSources = 64;
    std::vector<ALuint> freeSources;
    // Sources generated so far, free or playing. It never falls, because stopped sources are
    // recycled rather than deleted.
    int sourcesMade = 0;
    // Keyed by the clip's address, which a later clip can reuse, so bufferFor also checks the weak
    // pointer.
    std::unordered_map<const AudioClip*, Buffer> buffers;
    std::unordered_map<VoiceId, Voice> voices;
    bool warnedSources = false;
    // Set in loopback mode only; create fails if it is not found there.
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    // These two stay null when the device lacks ALC_SOFT_pause_device, and setPaused then only
    // records the flag.
    LPALCDEVICEPAUSESOFT pauseDevice = nullptr;
    LPALCDEVICERESUMESOFT resumeDevice = nullptr;

    // Also cleans up after a create that failed half way, hence the null checks. The context must
    // be current for the al calls, and sources go before buffers because OpenAL refuses to delete
    // a buffer that is still attached to a source.
    ~Impl() {
        if (context) {
            alcMakeContextCurrent(context);
            for (auto& [id, v] : voices) {
                alSourceStop(v.source);
                alSourcei(v.source, AL_BUFFER, 0);
                alDeleteSources(1, &v.source);
            }
            for (ALuint s : freeSources) alDeleteSources(1, &s);
            for (auto& [clip, b] : buffers) alDeleteBuffers(1, &b.id);
            // A context has to be released before it is destroyed, and the device can close only
            // after its contexts are gone.
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    ALuint bufferFor(const std::shared_ptr<const AudioClip>& clip);
    void apply(const Voice& v);
};

namespace {
// OpenAL's drivers, and the ALSA library under one of them, print a dozen lines of their own while
// they look for a device that is not there; the game says what it found in one line. The player
// (or a test) can still ask for their output with ALSOFT_LOGLEVEL and choose drivers with
// ALSOFT_DRIVERS.
void quietenDriverProbing() {
    ::setenv("ALSOFT_LOGLEVEL", "0", 0);
    // Without a sound card the ALSA driver can only fail, loudly: leave it out of the search.
    // (/proc files report no size: read the list itself.)
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    // A list that is missing, unreadable or empty counts as no sound card, just like one whose
    // first line says so.
    const bool alsaCards = cards && std::getline(cards, first) && !first.empty() &&
                           first.find("no soundcards") == std::string::npos;
    if (!alsaCards) ::setenv("ALSOFT_DRIVERS", "-alsa", 0);
}
} // namespace

// Builds the Impl step by step; each early return drops it, and its destructor releases whatever
// was already opened.
std::unique_ptr<OpenAlBackend> OpenAlBackend::create(const OpenAlDesc& desc) {
    auto impl = std::make_unique<Impl>();
    impl->loopback = desc.loopback;
    impl->maxSources = std::max(desc.maxSources, 1);
    const char* name = desc.deviceName.empty() ? nullptr : desc.deviceName.c_str();
    if (desc.loopback) {
        // Asked with a null device because no device is open yet; the same holds for the two
        // function lookups below.
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            logError("audio: OpenAL has no loopback mixing (ALC_SOFT_loopback); no sound");
            return nullptr;
        }
        auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        impl->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        impl->device = open ? open(nullptr) : nullptr;
        if (!impl->device || !impl->renderSamples) {
            logError("audio: the OpenAL loopback device could not be opened; no sound");
            return nullptr;
        }
        // Key and value pairs ended by 0. Stereo float must match renderLoopback, which sizes its
        // output as two floats a frame.
        const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                     ALC_FREQUENCY, desc.loopbackRate, 0};
        impl->context = alcCreateContext(impl->device, attributes);
    } else {
        quietenDriverProbing();
        impl->device = alcOpenDevice(name);
        if (!impl->device) {
            logError("audio: no sound device{}{}; the game runs silent", name ? " named " : "", name ? name : "");
            return nullptr;
        }
        impl->context = alcCreateContext(impl->device, nullptr);
    }
    // The al calls below act on the current context, so nothing of theirs may come before this.
    if (!impl->context || !alcMakeContextCurrent(impl->context)) {
        logError("audio: the OpenAL context could not be made; the game runs silent");
        return nullptr;
    }
    impl->floatFormat = alIsExtensionPresent("AL_EXT_FLOAT32");
    if (alcIsExtensionPresent(impl->device, "ALC_SOFT_pause_device")) {
        impl->pauseDevice = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(impl->device, "alcDevicePauseSOFT"));
        impl->resumeDevice = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(impl->device, "alcDeviceResumeSOFT"));
    }
    // Clamped: a source nearer than its reference distance gets no louder.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    const ALCchar* deviceName = alcGetString(impl->device, ALC_DEVICE_SPECIFIER);
    logInfo("audio: OpenAL on \"{}\"", deviceName ? deviceName : "?");
    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(impl)));
}

OpenAlBackend::OpenAlBackend(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defined here, where Impl is complete, as deleting it through the unique_ptr requires.
OpenAlBackend::~OpenAlBackend() = default;

// Returns the clip's cached buffer or uploads it now; 0 means the upload failed. The caller must
// hold the clip, and counts itself in `users` afterwards.
ALuint OpenAlBackend::Impl::bufferFor(const std::shared_ptr<const AudioClip>& clip) {
    Buffer& b = buffers[clip.get()];
    // The address alone is not enough: the entry counts only if its weak pointer still leads to
    // this very clip.
    if (b.id && b.clip.lock() == clip) return b.id;
    if (b.id) alDeleteBuffers(1, &b.id); // an old clip at a reused address, no longer played
    b = {};
    alGenBuffers(1, &b.id);
    const bool stereo = clip->channels() == 2;
    // 16-bit samples go up as they are, float samples too if the driver takes them, and otherwise
    // they are converted to 16 bits. alBufferData copies the data, so the temporary vector may go.
    if (clip->format() == SampleFormat::Int16) {
        const auto s = clip->samples16();
        alBufferData(b.id, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, s.data(), ALsizei(s.size_bytes()),
                     clip->sampleRate());
    } else if (floatFormat) {
        const auto s = clip->samplesFloat();
        alBufferData(b.id, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, s.data(),
                     ALsizei(s.size_bytes()), clip->sampleRate());
    } else {
        std::vector<int16_t> converted;
        // Clamping first keeps loud samples from overflowing: 1.5 becomes 1.0 and then 32767, 0.5
        // becomes 16383, and -1.0 becomes -32767.
        for (float f : clip->samplesFloat()) converted.push_back(int16_t(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
        alBufferData(b.id, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, converted.data(),
                     ALsizei(converted.size() * sizeof(int16_t)), clip->sampleRate());
    }
    // One check covers both generating and filling the buffer. The entry is erased so that the
    // next start tries again; `b` dangles after that.
    if (alGetError() != AL_NO_ERROR) {
        logError("audio: clip \"{}\" could not be loaded into OpenAL", clip->name());
        alDeleteBuffers(1, &b.id);
        buffers.erase(clip.get());
        return 0;
    }
    b.clip = clip;
    return b.id;
}

// Sends everything in the state except the pause flag, which startVoice and updateVoice handle
// with play and pause calls.
void OpenAlBackend::Impl::apply(const Voice& v) {
    const ALuint s = v.source;
    alSourcef(s, AL_GAIN, std::max(v.state.gain, 0.0f));
    alSourcef(s, AL_PITCH, std::clamp(v.state.pitch, 0.01f, 4.0f));
    alSourcei(s, AL_LOOPING, v.state.loop ? AL_TRUE : AL_FALSE);
    // The blend doubles as the rolloff. With the reference distance of 5, a source 15 away plays
    // at 5 / (5 + 1 x 10) = 0.33 with blend 1, and at 5 / (5 + 0.5 x 10) = 0.5 with blend 0.5.
    if (v.state.spatialBlend >= 0.5f) {
        alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
        alVector(s, AL_POSITION, v.state.position);
        alSourcef(s, AL_REFERENCE_DISTANCE, 5.0f);
        alSourcef(s, AL_ROLLOFF_FACTOR, v.state.spatialBlend);
    } else {
        // Recycled sources keep their old settings, so the flat case has to reset position and
        // rolloff as well.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0, 0, 0);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0);
    }
}

// Takes a source, finds the buffer, records the voice and then starts it. A voice that gets no
// source or no buffer is not recorded, so later calls with its id do nothing.
void OpenAlBackend::startVoice(VoiceId id, const VoiceStart& start) {
    Impl& s = *m_impl;
    if (!start.clip) return;
    ALuint source = 0;
    // A recycled source is preferred; a new one is generated only while the count is below the
    // limit.
    if (!s.freeSources.empty()) {
        source = s.freeSources.back();
        s.freeSources.pop_back();
    } else if (s.sourcesMade < s.maxSources) {
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) source = 0;
        if (source) ++s.sourcesMade;
    }
    if (!source) {
        if (!s.warnedSources) {
            s.warnedSources = true;
            logWarning("audio: more than {} voices at once; \"{}\" from {} is not heard", s.sourcesMade,
                       start.clip->name(), start.sourceName);
        }
        return;
    }
    const ALuint buffer = s.bufferFor(start.clip);
    if (!buffer) {
        // The source goes back to the pool, or each failed clip would use one up for good.
        s.freeSources.push_back(source);
        return;
    }
    Voice& v = s.voices[id];
    v.source = source;
    v.clip = start.clip;
    v.state = start.state;
    // Counted only now that nothing can fail any more; stopVoice takes it back.
    ++s.buffers[start.clip.get()].users;
    alSourcei(source, AL_BUFFER, ALint(buffer));
    s.apply(v);
    // Set before playing, so that the sound begins at this offset instead of jumping to it.
    alSourcef(source, AL_SEC_OFFSET, std::max(start.clipTime, 0.0f));
    if (start.state.paused) {
        // Pausing a source that has never played does nothing in OpenAL; it stays ready, and the
        // first unpausing update starts it.
        alSourcePause(source);
    } else {
        alSourcePlay(source);
    }
}

void OpenAlBackend::updateVoice(VoiceId id, const VoiceState& state) {
    auto it = m_impl->voices.find(id);
    if (it == m_impl->voices.end()) return;
    Voice& v = it->second;
    const bool pauseChanged = v.state.paused != state.paused;
    v.state = state;
    m_impl->apply(v);
    // Only on a change: alSourcePlay on a source that is already playing would start it again from
    // the beginning.
    if (pauseChanged) {
        if (state.paused) {
            alSourcePause(v.source);
        } else {
            alSourcePlay(v.source);
        }
    }
}

void OpenAlBackend::seekVoice(VoiceId id, float clipTime) {
    auto it = m_impl->voices.find(id);
    if (it != m_impl->voices.end()) alSourcef(it->second.source, AL_SEC_OFFSET, std::max(clipTime, 0.0f));
}

void OpenAlBackend::stopVoice(VoiceId id, VoiceStopReason) {
    Impl& s = *m_impl;
    auto it = s.voices.find(id);
    if (it == s.voices.end()) return;
    alSourceStop(it->second.source);
    // Detaching the buffer lets endFrame delete it, which OpenAL refuses while a source still
    // holds it.
    alSourcei(it->second.source, AL_BUFFER, 0);
    s.freeSources.push_back(it->second.source);
    // Must come before the erase, which drops the voice's hold on the clip and invalidates `it`.
    if (auto b = s.buffers.find(it->second.clip.get()); b != s.buffers.end()) --b->second.users;
    s.voices.erase(it);
}

void OpenAlBackend::updateListener(const ListenerState& l) {
    alListener3f(AL_POSITION, l.position.x, l.position.y, -l.position.z);
    // OpenAL wants six floats, forward and then up, with z mirrored as for the sources.
    const ALfloat orientation[] = {l.forward.x, l.forward.y, -l.forward.z, l.up.x, l.up.y, -l.up.z};
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, std::clamp(l.volume, 0.0f, 1.0f));
}

void OpenAlBackend::endFrame() {
    // Buffers of clips that are gone and no longer played.
    for (auto it = m_impl->buffers.begin(); it != m_impl->buffers.end();) {
        // Both conditions matter: an idle clip that still exists keeps its buffer for the next
        // play.
        if (it->second.users <= 0 && it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.id);
            it = m_impl->buffers.erase(it);
        } else {
            ++it;
        }
    }
}

// Pauses the device as a whole and leaves the voices' own pause flags alone, so voices paused by
// the game stay paused on resume. Repeated calls with the same value do nothing.
void OpenAlBackend::setPaused(bool paused) {
    Impl& s = *m_impl;
    if (paused == s.paused) return;
    s.paused = paused;
    if (paused && s.pauseDevice) s.pauseDevice(s.device);
    if (!paused && s.resumeDevice) s.resumeDevice(s.device);
}

std::vector<float> OpenAlBackend::renderLoopback(int frames) {
    Impl& s = *m_impl;
    if (!s.loopback || frames <= 0) return {};
    // Two floats a frame: 256 frames give 512 samples.
    std::vector<float> out(size_t(frames) * 2);
    s.renderSamples(s.device, out.data(), frames);
    return out;
}

int OpenAlBackend::voiceCount() const { return static_cast<int>(m_impl->voices.size()); }
int OpenAlBackend::bufferCount() const { return static_cast<int>(m_impl->buffers.size()); }

} // namespace engine
