/*
 * Stores a clip as sorted keys per part path plus a sorted list of events, and samples them at a
 * given time. The key methods check their input, drop bad keys with an error and return the clip,
 * so calls can be chained. They also track the latest time seen, which serves as the length when
 * none is fixed. To read a pose, localTime() first folds a running time into the clip, then
 * sample() blends the two keys around it.
 */
#include <algorithm>
#include <cmath>

#include "engine/anim/Anim.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(Quat q) { return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z); }

// Inserts keeping keys sorted by time; a key at an existing time replaces that key.
template <class Key> void insertKey(std::vector<Key>& keys, Key key) {
    // Replacing on an equal time keeps times unique, which segment() relies on when it divides by
    // the span between two keys.
    auto it = std::lower_bound(keys.begin(), keys.end(), key.time,
                               [](const Key& k, float t) { return k.time < t; });
    if (it != keys.end() && it->time == key.time)
        *it = key;
    else
        keys.insert(it, key);
}

// The segment holding t and the fraction along it, after the segment's easing. Keys not empty.
template <class Key> size_t segment(const std::vector<Key>& keys, float t, float& fraction) {
    fraction = 0;
    if (t <= keys.front().time) return 0;
    // From the last key on, the fraction stays 0 and there is no key after the returned index, so
    // callers must not read one.
    if (t >= keys.back().time) return keys.size() - 1;
    // Finds the first key later than t. With keys at 0, 1 and 3 and t = 2 that is index 2, so the
    // segment is 1, its span 2 and the fraction 0.5.
    auto next = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    const size_t i = static_cast<size_t>(next - keys.begin()) - 1;
    const Key& a = keys[i];
    const float span = keys[i + 1].time - a.time; // > 0: times are unique
    float f = (t - a.time) / span;
    // The easing belongs to the key that opens the segment. Smooth turns 0.25 into about 0.156;
    // Step holds the first value until the next key.
    switch (a.toNext) {
    case Interpolation::Step: f = 0; break;
    case Interpolation::Smooth: f = f * f * (3 - 2 * f); break;
    case Interpolation::Linear: break;
    }
    fraction = f;
    return i;
}

} // namespace

AnimationClip::AnimationClip(AnimationClipDesc desc)
    : m_name(std::move(desc.name)), m_fixedLength(desc.length), m_wrapMode(desc.wrapMode) {
    if (m_name.empty()) logWarning("animation clip without a name: players can only reach it by the name they give it");
    if (!std::isfinite(m_fixedLength) || m_fixedLength < 0) {
        logError("animation clip '{}': length {} is not a time; using the time of its last key", m_name, m_fixedLength);
        // Zero stands for "no fixed length" in length() and checkKey().
        m_fixedLength = 0;
    }
}

float AnimationClip::length() const { return m_fixedLength > 0 ? m_fixedLength : m_lastKeyTime; }

// Returns whether the key may be stored. The caller judges the value, since its type differs per
// channel.
bool AnimationClip::checkKey(std::string_view path, float time, bool finiteValue) const {
    if (!std::isfinite(time) || time < 0) {
        logError("animation clip '{}': key of part '{}' at time {} dropped (times are seconds >= 0)", m_name, path, time);
        return false;
    }
    if (!finiteValue) {
        logError("animation clip '{}': key of part '{}' at time {} dropped (value is not finite)", m_name, path, time);
        return false;
    }
    // Only a warning: the key is kept. Local time stops at the length, so such a key is not
    // reached but still shapes the blend towards it.
    if (m_fixedLength > 0 && time > m_fixedLength)
        logWarning("animation clip '{}': key of part '{}' at {} s lies past the clip's length of {} s", m_name, path,
                   time, m_fixedLength);
    return true;
}

// Creates the track on first use. The reference holds only until another track is added, as
// m_tracks may then move its elements.
PartTrack& AnimationClip::trackFor(std::string_view path) {
    for (PartTrack& t : m_tracks)
        if (t.path == path) return t;
    m_tracks.push_back(PartTrack{.path = std::string(path)});
    return m_tracks.back();
}

AnimationClip& AnimationClip::positionKey(std::string_view path, float time, Vec3 value, Interpolation toNext) {
    if (!checkKey(path, time, finite(value))) return *this;
    insertKey(trackFor(path).position, Vec3Key{time, value, toNext});
    // Only ever grows: replacing a key does not shorten the clip.
    m_lastKeyTime = std::max(m_lastKeyTime, time);
    return *this;
}

AnimationClip& AnimationClip::rotationKey(std::string_view path, float time, Quat value, Interpolation toNext) {
    const float len = glm::length(value);
    // The length test runs before the division below and also rejects NaN, since comparing with
    // NaN is false. A near-zero quaternion has no usable direction and is dropped too.
    if (!checkKey(path, time, finite(value) && len > 1e-6f)) return *this;
    // Stored at unit length, as slerp expects.
    insertKey(trackFor(path).rotation, QuatKey{time, value / len, toNext});
    m_lastKeyTime = std::max(m_lastKeyTime, time);
    return *this;
}

AnimationClip& AnimationClip::eulerKey(std::string_view path, float time, Vec3 degrees, Interpolation toNext) {
    if (!finite(degrees)) {
        logError("animation clip '{}': key of part '{}' at time {} dropped (value is not finite)", m_name, path, time);
        return *this;
    }
    // The time check and the normalizing are left to rotationKey().
    return rotationKey(path, time, quatFromEulerDegrees(degrees), toNext);
}

AnimationClip& AnimationClip::scaleKey(std::string_view path, float time, Vec3 value, Interpolation toNext) {
    if (!checkKey(path, time, finite(value))) return *this;
    insertKey(trackFor(path).scale, Vec3Key{time, value, toNext});
    m_lastKeyTime = std::max(m_lastKeyTime, time);
    return *this;
}

AnimationClip& AnimationClip::setRelative(std::string_view path, bool relative) {
    // Makes the track if needed, so this may be called before or after the keys are added.
    trackFor(path).relativeToRest = relative;
    return *this;
}

AnimationClip& AnimationClip::event(float time, std::string op) {
    if (!std::isfinite(time) || time < 0 || op.empty()) {
        logError("animation clip '{}': event '{}' at time {} dropped (needs a name and a time >= 0)", m_name, op, time);
        return *this;
    }
    // Unlike keys, events may share a time: upper_bound puts a new one after its equals, so they
    // fire in the order they were added when time runs forward.
    auto it = std::upper_bound(m_events.begin(), m_events.end(), time,
                               [](float t, const AnimationEvent& e) { return t < e.time; });
    m_events.insert(it, AnimationEvent{time, std::move(op)});
    // An event after the last key lengthens a clip that has no fixed length.
    m_lastKeyTime = std::max(m_lastKeyTime, time);
    return *this;
}

const PartTrack* AnimationClip::track(std::string_view path) const {
    for (const PartTrack& t : m_tracks)
        if (t.path == path) return &t;
    return nullptr;
}

float AnimationClip::localTime(float time, WrapMode mode) const {
    const float len = length();
    // Also keeps fmod below from dividing by zero.
    if (len <= 0 || !std::isfinite(time)) return 0;
    switch (mode) {
    case WrapMode::Once:
    case WrapMode::ClampForever: return std::clamp(time, 0.0f, len);
    case WrapMode::Loop: {
        float t = std::fmod(time, len);
        // fmod keeps the sign of the time, so backward play needs the shift: -0.5 s in a 2 s clip
        // becomes 1.5.
        return t < 0 ? t + len : t;
    }
    case WrapMode::PingPong: {
        // One period is there and back. In a 2 s clip, 3 s lies on the way back and gives 4 - 3 =
        // 1.
        float t = std::fmod(time, 2 * len);
        if (t < 0) t += 2 * len;
        return t <= len ? t : 2 * len - t;
    }
    }
    return 0;
}

Vec3 AnimationClip::sample(const std::vector<Vec3Key>& keys, float localTime) {
    float f = 0;
    const size_t i = segment(keys, localTime, f);
    // Must come before the blend: at the last key the fraction is 0 and keys[i + 1] does not
    // exist. Keys must not be empty.
    if (f <= 0) return keys[i].value;
    return glm::mix(keys[i].value, keys[i + 1].value, f);
}

Quat AnimationClip::sample(const std::vector<QuatKey>& keys, float localTime) {
    float f = 0;
    const size_t i = segment(keys, localTime, f);
    if (f <= 0) return keys[i].value;
    return glm::normalize(glm::slerp(keys[i].value, keys[i + 1].value, f));
}

// Channels without keys stay as a default PartPose has them, as does the whole pose for an unknown
// path. Expects a time already folded by localTime(); times outside the keys give the first or
// last value.
PartPose AnimationClip::sample(std::string_view path, float localTime) const {
    PartPose pose;
    const PartTrack* t = track(path);
    if (!t) return pose;
    if (!t->position.empty()) pose.position = sample(t->position, localTime);
    if (!t->rotation.empty()) pose.rotation = sample(t->rotation, localTime);
    if (!t->scale.empty()) pose.scale = sample(t->scale, localTime);
    return pose;
}

} // namespace engine
