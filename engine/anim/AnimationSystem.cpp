// The animation system and the common base of the players: registration, reports, clip events.
#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/anim/Anim.h"
#include "engine/anim/PoseMixer.h"
#include "engine/core/DetailLevels.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
uint64_t g_nextSequence = 1;
constexpr int kMaxEventCyclesPerFrame = 4; // a tiny looping clip fires its events at most this often
} // namespace

// ---- AnimatedComponent ------------------------------------------------------------------------

AnimatedComponent::AnimatedComponent()
    : m_sequence(g_nextSequence++), m_mixer(std::make_unique<anim_detail::PoseMixer>()) {}

AnimatedComponent::~AnimatedComponent() = default;

void AnimatedComponent::awake() { engine().subsystem<AnimationSystem>().join(*this); }

void AnimatedComponent::onDisable() { catchUpPose(); }

void AnimatedComponent::applyPose(std::span<const anim_detail::ClipSample> samples) {
    m_mixer->apply(samples, gameObject(), *this);
    m_poseWritten = true;
    m_heldOffScreen = false;
}

void AnimatedComponent::catchUpPose() {
    if (!m_heldOffScreen) return;
    m_heldOffScreen = false;
    // The catch-up may come from game code (a ray, a stop): what it writes is still a pose.
    const bool wasAnimating = Transform::animationWrites();
    Transform::setAnimationWrites(true);
    struct Resume {
        bool was;
        ~Resume() { Transform::setAnimationWrites(was); }
    } resume{wasAnimating};
    m_mixer->apply(m_mixer->held(), gameObject(), *this);
}

bool AnimatedComponent::firstReport(std::string_view kind, std::string_view name) const {
    std::string key;
    key.reserve(kind.size() + 1 + name.size());
    key.append(kind).append(":").append(name);
    if (std::find(m_reported.begin(), m_reported.end(), key) != m_reported.end()) return false;
    m_reported.push_back(std::move(key));
    return true;
}

std::string AnimatedComponent::describe() const {
    if (!m_attached) return typeName() + " (not on an object yet)";
    return fmt::format("{} on '{}'", typeName(), gameObject().path());
}

void AnimatedComponent::collectEvents(const AnimationClip& clip, float from, float to, WrapMode mode, bool includeFrom) {
    const std::vector<AnimationEvent>& events = clip.events();
    if (events.empty() || !(to >= from)) return; // events fire while time runs forward only
    auto forward = [&](float lo, float hi, bool withLo) {
        for (const AnimationEvent& e : events)
            if ((withLo ? e.time >= lo : e.time > lo) && e.time <= hi) m_pendingEvents.push_back(e.op);
    };
    auto backward = [&](float hi, float lo, bool withHi) { // time runs from hi down to lo
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if ((withHi ? it->time <= hi : it->time < hi) && it->time >= lo) m_pendingEvents.push_back(it->op);
    };
    const float len = clip.length();
    if (len <= 0) {
        if (includeFrom) forward(0, 0, true);
        return;
    }
    if (mode == WrapMode::Once || mode == WrapMode::ClampForever) {
        if (from <= len) forward(from, std::min(to, len), includeFrom);
        return;
    }
    // Loop and PingPong: walk the cycles the step crossed.
    const double first = std::floor(static_cast<double>(from) / len);
    const double last = std::min(std::floor(static_cast<double>(to) / len), first + kMaxEventCyclesPerFrame);
    for (double k = first; k <= last; k += 1) {
        const float base = static_cast<float>(k * len);
        const float lo = std::max(from - base, 0.0f);
        const float hi = std::min(to - base, len);
        if (lo > hi) continue;
        const bool withStart = k == first ? includeFrom : true;
        const bool reversed = mode == WrapMode::PingPong && std::fmod(k, 2.0) != 0;
        if (reversed)
            backward(len - lo, len - hi, withStart);
        else
            forward(lo, hi, withStart);
    }
}

void AnimatedComponent::runEvents() {
    if (m_pendingEvents.empty()) return;
    // Clip events run game code: what it moves is not a pose.
    Transform::setAnimationWrites(false);
    struct Resume {
        ~Resume() { Transform::setAnimationWrites(true); }
    } resume;
    std::vector<std::string> events;
    events.swap(m_pendingEvents);
    for (const std::string& op : events) {
        // Operations may add components to the object: walk a copy of the list.
        std::vector<Behaviour*> targets;
        for (const auto& c : gameObject().components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isDestroyed() && b->hasOp(op)) targets.push_back(b);
        if (targets.empty()) {
            if (firstReport("event", op))
                logWarning("{}: clip event '{}' found no behaviour with that operation", describe(), op);
            continue;
        }
        for (Behaviour* b : targets) {
            // Events run inside the engine's Animate phase: an exception ends this call only.
            try {
                b->call(op);
            } catch (const std::exception& e) {
                logError("{}: clip event '{}' threw: {}", describe(), op, e.what());
            } catch (...) {
                logError("{}: clip event '{}' threw an unknown exception", describe(), op);
            }
        }
    }
}

// ---- AnimationSystem --------------------------------------------------------------------------

AnimationSystem::AnimationSystem(Engine& engine) : m_engine(engine) {
    engine.subsystem<DetailLevels>().setCatchUpSource(
        [this](Vec3 from, Vec3 to, float reach) { return catchUp(from, to, reach); });
}

bool AnimationSystem::catchUp(Vec3 from, Vec3 to, float reach) {
    bool wrote = false;
    const Vec3 along = to - from;
    const float length2 = glm::dot(along, along);
    for (const Ref<AnimatedComponent>& ref : m_offScreen) {
        AnimatedComponent* p = ref.get();
        if (!p || !p->m_heldOffScreen || p->isDestroyed()) continue;
        const Vec3 at = p->transform().position();
        const float t = length2 > 0 ? std::clamp(glm::dot(at - from, along) / length2, 0.0f, 1.0f) : 0.0f;
        const Vec3 gap = at - (from + along * t);
        // NaN positions are caught up too.
        if (glm::dot(gap, gap) > reach * reach) continue;
        p->catchUpPose();
        wrote = true;
    }
    return wrote;
}

void AnimationSystem::join(AnimatedComponent& player) {
    Entry entry{Ref<AnimatedComponent>(player), player.sequence()};
    if (m_inPass) {
        m_joined.push_back(entry);
        return;
    }
    auto it = std::upper_bound(m_players.begin(), m_players.end(), entry.sequence,
                               [](uint64_t s, const Entry& e) { return s < e.sequence; });
    m_players.insert(it, entry);
}

void AnimationSystem::mergeJoined() {
    std::vector<Entry> joined;
    joined.swap(m_joined);
    for (const Entry& e : joined)
        if (AnimatedComponent* p = e.player.get()) join(*p);
}

void AnimationSystem::onPhase(FramePhase phase, float seconds) {
    if (phase != FramePhase::Animate) return;
    m_inPass = true;
    m_counts = {};
    // Rays during the pass (from clip events) still find what the last pass held.
    m_offScreenNext.clear();
    Transform::setAnimationWrites(true);
    struct Done {
        ~Done() { Transform::setAnimationWrites(false); }
    } done;
    DetailLevels* detail = m_engine.findSubsystem<DetailLevels>();
    const float margin = detail ? detail->settings().offScreenMargin : 0.0f;
    size_t gone = 0;
    // Players that wake during the pass (an event that builds an object) wait in m_joined, so the
    // list does not change under this loop; players destroyed during it are skipped.
    for (const Entry& e : m_players) {
        AnimatedComponent* p = e.player.get();
        if (!p) {
            ++gone;
            continue;
        }
        if (p->isDestroyed() || !p->isActiveAndEnabled()) continue;
        const bool due = p->m_poseCountdown == 0;
        // Off screen, no pose is written; the player is looked at again next frame.
        const bool shown = !due || !detail || detail->isOnScreen(p->transform().position(), margin);
        p->m_poseDue = due && shown;
        p->m_poseWritten = false;
        if (!due) --p->m_poseCountdown;
        p->animate(seconds);
        if (!due) {
            ++m_counts.held;
            continue;
        }
        if (!shown) {
            ++m_counts.held;
            ++m_counts.offScreen;
            // A frame in which nothing played keeps what an earlier frame held.
            if (!p->m_poseWritten && !p->mixer().scratch().empty()) {
                p->mixer().held() = p->mixer().scratch();
                p->m_heldOffScreen = true;
            }
            if (p->m_heldOffScreen) m_offScreenNext.emplace_back(*p);
            continue;
        }
        ++m_counts.posed;
        // Back on screen in a frame that wrote nothing: the pose held meanwhile is the real one.
        p->catchUpPose();
        // How long the next poses may wait, from where the player is now. A player that moves to a
        // new interval starts at a place in it of its own, so that far herds spread over frames.
        const int every = detail ? detail->updateInterval(p->transform().position()) : 1;
        if (every <= 1) {
            p->m_poseCountdown = 0;
        } else {
            const auto interval = static_cast<uint8_t>(std::min(every, 64));
            p->m_poseCountdown = interval == p->m_poseInterval ? static_cast<uint8_t>(interval - 1)
                                                               : static_cast<uint8_t>(e.sequence % interval);
        }
        p->m_poseInterval = static_cast<uint8_t>(std::min(every, 64));
    }
    m_inPass = false;
    m_offScreen.swap(m_offScreenNext);
    if (gone > 0)
        m_players.erase(std::remove_if(m_players.begin(), m_players.end(), [](const Entry& e) { return !e.player; }),
                        m_players.end());
    if (!m_joined.empty()) mergeJoined();
}

int AnimationSystem::playerCount() const {
    int n = 0;
    for (const Entry& e : m_players) n += e.player ? 1 : 0;
    return n + static_cast<int>(m_joined.size());
}

} // namespace engine
