/*
 * Plays named clips on one object by keeping a state with its own time, weight and fade for each
 * clip. Calls such as play(), crossFade() and stop() only change these states; no pose is written
 * until animate() runs. That step advances each playing state, gathers weighted samples in the
 * mixer's scratch list, hands them to applyPose() when a pose is due, halts what ended and runs
 * clip events last. Halted states stay in the list, ready to be played again.
 */
#include <algorithm>
#include <cmath>

#include "engine/anim/Anim.h"
#include "engine/anim/PoseMixer.h"
#include "engine/core/Log.h"

namespace engine {

// ---- AnimationState ---------------------------------------------------------------------------

void AnimationState::setTime(float seconds) {
    // animate() adds to m_time frame after frame, and a NaN or infinity would survive each
    // addition.
    if (!std::isfinite(seconds)) {
        logError("animation state '{}': time {} ignored", m_name, seconds);
        return;
    }
    m_time = seconds;
}

float AnimationState::normalizedTime() const {
    const float len = length();
    // Not wrapped: at 3 s in a 2 s clip this gives 1.5. A clip of length 0 gives 0 instead of a
    // division by zero.
    return len > 0 ? m_time / len : 0;
}

void AnimationState::setNormalizedTime(float fraction) { setTime(fraction * length()); }

void AnimationState::setSpeed(float speed) {
    if (!std::isfinite(speed)) {
        logError("animation state '{}': speed {} ignored", m_name, speed);
        return;
    }
    m_speed = speed;
}

void AnimationState::setWeight(float weight) {
    if (!std::isfinite(weight)) {
        logError("animation state '{}': weight {} ignored", m_name, weight);
        return;
    }
    // The target moves along with the weight and the fade ends, or a running crossFade() would
    // pull the weight away again. Weight 0 does not stop the clip: its time runs on, without pose
    // or events.
    m_weight = m_targetWeight = std::clamp(weight, 0.0f, 1.0f);
    m_fading = false;
}

// ---- Animation --------------------------------------------------------------------------------

Animation::Animation(AnimationDesc desc)
    : m_defaultClip(std::move(desc.defaultClip)), m_playAutomatically(desc.playAutomatically) {
    for (ClipPtr& clip : desc.clips) addClip(std::move(clip));
    constructed();
}

Animation::~Animation() = default;

// States are held by unique_ptr, so the pointer survives growth of m_states and dies only when the
// state is erased.
AnimationState* Animation::find(std::string_view name) const {
    for (const auto& s : m_states)
        if (s->m_name == name) return s.get();
    return nullptr;
}

AnimationState* Animation::findOrReport(std::string_view name, const char* what) const {
    AnimationState* s = find(name);
    // The report key holds just the clip name, so a missing clip warns once per player, whichever
    // call asked first.
    if (!s && firstReport("clip", name))
        logWarning("{}: {} names clip '{}', which it does not have", describe(), what, name);
    return s;
}

// Clears time, weight and fade but keeps clip, wrap mode and speed, so a later play() starts from
// 0 at the same speed.
void Animation::halt(AnimationState& s) {
    s.m_playing = false;
    s.m_time = 0;
    s.m_weight = s.m_targetWeight = 0;
    s.m_fading = false;
}

void Animation::addClip(ClipPtr clip) {
    if (!clip) {
        logError("{}: addClip without a clip ignored", describe());
        return;
    }
    // Copied before the move below, which takes the clip away.
    std::string name = clip->name();
    addClip(std::move(clip), std::move(name));
}

void Animation::addClip(ClipPtr clip, std::string name) {
    if (!clip) {
        logError("{}: addClip without a clip (as '{}') ignored", describe(), name);
        return;
    }
    catchUpPose(); // while the clip it may replace is still there
    AnimationState* s = find(name);
    if (!s) {
        m_states.push_back(std::make_unique<AnimationState>());
        s = m_states.back().get();
        s->m_name = std::move(name);
    }
    // An existing name reuses its state, so pointers to it stay valid and its speed is kept, but
    // playback stops and the wrap mode comes from the new clip.
    halt(*s);
    s->m_wrapMode = clip->wrapMode();
    s->m_clip = std::move(clip);
    mixer().bindClip(*s->m_clip, s->m_bindings);
}

void Animation::removeClip(std::string_view name) {
    auto it = std::find_if(m_states.begin(), m_states.end(), [&](const auto& s) { return s->m_name == name; });
    if (it == m_states.end()) {
        // Called for its warning only.
        findOrReport(name, "removeClip");
        return;
    }
    // A pose held off screen points into this state's clip and bindings, so it must be written
    // before the erase.
    catchUpPose();
    m_states.erase(it);
}

bool Animation::hasClip(std::string_view name) const { return find(name) != nullptr; }

float Animation::clipLength(std::string_view name) const {
    const AnimationState* s = findOrReport(name, "clipLength");
    return s ? s->length() : 0;
}

const std::string& Animation::defaultClip() const {
    // Only an empty default falls back to the first clip. A default that names a missing clip is
    // returned as it is, and play() then warns and returns false.
    if (m_defaultClip.empty() && !m_states.empty()) return m_states.front()->m_name;
    return m_defaultClip;
}

bool Animation::play() {
    if (m_states.empty()) {
        if (firstReport("clip", "")) logWarning("{}: play() without clips", describe());
        return false;
    }
    const std::string name = defaultClip();
    return play(name);
}

bool Animation::play(std::string_view name) {
    AnimationState* s = findOrReport(name, "play");
    if (!s) return false;
    for (const auto& other : m_states)
        if (other.get() != s) halt(*other);
    // A clip that already plays keeps its time, so calling play() every frame does not restart it.
    if (!s->m_playing) {
        s->m_playing = true;
        s->m_time = 0;
        s->m_firstAdvance = true;
    }
    s->m_weight = s->m_targetWeight = 1;
    s->m_fading = false;
    return true;
}

bool Animation::crossFade(std::string_view name, float fadeSeconds) {
    AnimationState* s = findOrReport(name, "crossFade");
    if (!s) return false;
    // Written as a negation so that NaN, like zero and negative times, switches at once.
    if (!(fadeSeconds > 0)) return play(name);
    // Weight per second: a fade of 0.5 s gives 2, so a frame of 0.1 s moves the weight by 0.2.
    const float rate = 1 / fadeSeconds;
    // A clip still fading out keeps its time and weight and turns round from there: from 0.4 at
    // rate 2 it reaches full weight in 0.3 s.
    if (!s->m_playing) {
        s->m_playing = true;
        s->m_time = 0;
        s->m_weight = 0;
        s->m_firstAdvance = true;
    }
    s->m_targetWeight = 1;
    s->m_fadeRate = rate;
    s->m_fading = s->m_weight < 1;
    for (const auto& other : m_states) {
        if (other.get() == s || !other->m_playing) continue;
        other->m_targetWeight = 0;
        other->m_fadeRate = rate;
        // animate() halts these once their weight arrives at 0.
        other->m_fading = true;
    }
    return true;
}

void Animation::stop() {
    for (const auto& s : m_states) halt(*s);
}

void Animation::stop(std::string_view name) {
    if (AnimationState* s = findOrReport(name, "stop")) halt(*s);
}

void Animation::rewind() {
    for (const auto& s : m_states) s->m_time = 0;
}

void Animation::rewind(std::string_view name) {
    if (AnimationState* s = findOrReport(name, "rewind")) s->m_time = 0;
}

bool Animation::isPlaying() const {
    return std::any_of(m_states.begin(), m_states.end(), [](const auto& s) { return s->m_playing; });
}

bool Animation::isPlaying(std::string_view name) const {
    const AnimationState* s = findOrReport(name, "isPlaying");
    return s && s->m_playing;
}

AnimationState* Animation::state(std::string_view name) { return findOrReport(name, "state"); }
const AnimationState* Animation::state(std::string_view name) const { return findOrReport(name, "state"); }

void Animation::start() {
    // Game code that started a clip before this start (in its own awake or start) keeps it.
    if (m_playAutomatically && !m_states.empty() && !isPlaying()) play();
}

// Runs each frame even when no pose is due, so times, fades and events keep pace while pose writes
// are skipped.
void Animation::animate(float seconds) {
    // The samples are filled even if no pose is written now: the animation system copies this list
    // when it holds a pose off screen.
    std::vector<anim_detail::ClipSample>& samples = mixer().scratch();
    std::vector<AnimationState*>& ended = m_ended;
    samples.clear();
    ended.clear();
    bool startsOrEnds = false;
    for (const auto& owned : m_states) {
        AnimationState& s = *owned;
        if (!s.m_playing) continue;
        const AnimationClip& clip = *s.m_clip;
        // The clip can gain tracks after it was bound; a differing count means the bindings must
        // be rebuilt.
        if (s.m_bindings.size() != clip.tracks().size()) mixer().bindClip(clip, s.m_bindings);

        const float from = s.m_time;
        s.m_time += seconds * s.m_speed;
        const float len = clip.length();
        // Forward a Once clip ends at its length, backward at 0: with length 1, going from 0.9 by
        // 0.2 ends it. The other modes end only by fading out.
        bool ends = s.m_wrapMode == WrapMode::Once && (s.m_speed >= 0 ? s.m_time >= len : s.m_time <= 0);

        if (s.m_fading) {
            const float step = s.m_fadeRate * seconds;
            // Snaps when the rest fits in one step, so the weight cannot overshoot: 0.95 with step
            // 0.1 lands on 1.
            if (std::abs(s.m_targetWeight - s.m_weight) <= step) {
                s.m_weight = s.m_targetWeight;
                s.m_fading = false;
                if (s.m_targetWeight <= 0) ends = true; // faded out
            } else {
                s.m_weight += s.m_weight < s.m_targetWeight ? step : -step;
            }
        }
        // Clips that fade out or run backward fire no events. The unwrapped times go in, so
        // collectEvents() can see each loop crossed; the flag includes an event exactly at the
        // start time.
        if (s.m_targetWeight > 0 && seconds * s.m_speed >= 0)
            collectEvents(clip, from, s.m_time, s.m_wrapMode, s.m_firstAdvance);
        startsOrEnds = startsOrEnds || s.m_firstAdvance || ends;
        s.m_firstAdvance = false;

        // m_time itself stays unwrapped; only the sample gets the time folded into the clip.
        if (s.m_weight > 0) samples.push_back({&clip, &s.m_bindings, clip.localTime(s.m_time, s.m_wrapMode), s.m_weight});
        if (ends) ended.push_back(&s);
    }
    // A far player may keep its last pose, except on the frame a clip starts or ends.
    if (!samples.empty() && (poseDue() || startsOrEnds)) applyPose(samples);
    // After the end pose is written: a finished Once clip and a faded-out clip stop here.
    for (AnimationState* s : ended) halt(*s);
    // Last, because events run game code that may play, stop or remove clips, which must not
    // happen while the loops above walk m_states.
    runEvents();
}

} // namespace engine
