/*
 * Checks sample data on its way into an immutable clip and keeps the finished clips in a list
 * looked up by name. create() is the gate: it runs each check on the description, logs the first
 * one that fails, and moves the samples into a clip only when they all hold. The registry shares
 * ownership of its clips, and a voice holds its own pointer, so replacing or removing a name does
 * not cut off a sound already playing. Lookups walk the list and compare names, so names stay
 * unique because add() replaces on a match.
 */
#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

namespace engine {

// Gives the words that the recording backend prints for a stop event. There is no default case, so
// a compiler can point out an enumerator left unhandled; a value outside the enum falls through to
// "?".
std::string_view toString(VoiceStopReason reason) {
    switch (reason) {
    case VoiceStopReason::Stopped: return "stopped";
    case VoiceStopReason::Finished: return "finished";
    case VoiceStopReason::Replaced: return "replaced";
    case VoiceStopReason::Disabled: return "disabled";
    case VoiceStopReason::BackendChanged: return "backend changed";
    case VoiceStopReason::Shutdown: return "shutdown";
    }
    return "?";
}

std::shared_ptr<const AudioClip> AudioClip::create(AudioClipDesc desc) {
    const std::string label = desc.name.empty() ? std::string("(unnamed)") : desc.name;
    if (desc.name.empty()) {
        logError("audio clip {}: a clip needs a name", label);
        return nullptr;
    }
    if (desc.channels != 1 && desc.channels != 2) {
        logError("audio clip '{}': {} channels; only 1 (mono) or 2 (stereo) are supported", label, desc.channels);
        return nullptr;
    }
    if (desc.sampleRate < kMinSampleRate || desc.sampleRate > kMaxSampleRate) {
        logError("audio clip '{}': sample rate {} Hz is outside {}..{}", label, desc.sampleRate, kMinSampleRate,
                 kMaxSampleRate);
        return nullptr;
    }
    const bool has16 = !desc.samples16.empty();
    const bool hasFloat = !desc.samplesFloat.empty();
    // Equal flags mean both arrays are filled or both are empty, so this one test refuses two
    // cases. Past it exactly one array has samples, and a clip is never without any.
    if (has16 == hasFloat) {
        logError("audio clip '{}': give the samples either as 16-bit or as float, {}", label,
                 has16 ? "not both" : "there are none");
        return nullptr;
    }
    const size_t count = has16 ? desc.samples16.size() : desc.samplesFloat.size();
    // Samples are interleaved per frame, so 5 samples in stereo leave a remainder of 1 and are
    // refused. The channel check above has already ruled out a zero divisor.
    if (count % static_cast<size_t>(desc.channels) != 0) {
        logError("audio clip '{}': {} samples do not split into whole frames of {} channels", label, count,
                 desc.channels);
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->m_name = std::move(desc.name);
    clip->m_sampleRate = desc.sampleRate;
    clip->m_channels = desc.channels;
    clip->m_format = has16 ? SampleFormat::Int16 : SampleFormat::Float32;
    // A frame is one sample for each channel: 88200 stereo samples make 44100 frames.
    clip->m_frameCount = static_cast<int64_t>(count / static_cast<size_t>(desc.channels));
    clip->m_samples16 = std::move(desc.samples16);
    clip->m_samplesFloat = std::move(desc.samplesFloat);
    return clip;
}

bool AudioClipRegistry::add(std::shared_ptr<const AudioClip> clip) {
    if (!clip) {
        logError("audio clips: cannot register an empty clip");
        return false;
    }
    for (auto& existing : m_clips)
        if (existing->name() == clip->name()) {
            logWarning("audio clips: '{}' registered again; the new clip replaces the old one", clip->name());
            // Replaces in place, so the list keeps its length and order. The warning has to come
            // before the move, which empties the pointer it reads the name from.
            existing = std::move(clip);
            return true;
        }
    // Forgets an earlier failed lookup of this name, so that a miss after a later remove() is
    // logged again. It must run before the move below empties the pointer.
    m_warnedUnknown.erase(clip->name());
    m_clips.push_back(std::move(clip));
    return true;
}

std::shared_ptr<const AudioClip> AudioClipRegistry::find(std::string_view name) const {
    for (auto& clip : m_clips)
        if (clip->name() == name) return clip;
    // emplace() reports true only for a name not yet in the set, so a lookup repeated every frame
    // logs once. contains() asks the same question without logging.
    if (m_warnedUnknown.emplace(name).second) logWarning("audio clips: no clip named '{}'", name);
    return nullptr;
}

bool AudioClipRegistry::contains(std::string_view name) const {
    return std::any_of(m_clips.begin(), m_clips.end(), [&](auto& c) { return c->name() == name; });
}

bool AudioClipRegistry::remove(std::string_view name) {
    auto it = std::find_if(m_clips.begin(), m_clips.end(), [&](auto& c) { return c->name() == name; });
    if (it == m_clips.end()) return false;
    m_clips.erase(it);
    return true;
}

std::vector<std::string> AudioClipRegistry::names() const {
    std::vector<std::string> out;
    out.reserve(m_clips.size());
    for (auto& clip : m_clips) out.push_back(clip->name());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace engine
