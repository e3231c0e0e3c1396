#pragma once
// Animation: clips that move the named parts of a model, the clip player (Animation), the
// trigger-driven state machine (Animator) and the AnimationSystem that samples them each frame.
//
//   auto walk = engine::makeGaitClip({.name = "Walk"});              // engine/anim/ProceduralClips.h
//   auto& anim = deer.addComponent<engine::Animation>(engine::AnimationDesc{.clips = {idle, walk}});
//   anim.crossFade("Walk", 0.3f);                                    // eases from Idle into Walk
//   anim.state("Death")->setWrapMode(engine::WrapMode::ClampForever);
//
// Clock: animation runs on the GAME clock. In each frame's Animate phase (after lateUpdate) every
// playing state advances by the frame's game time d = real time x time scale, then the pose is
// written to the parts; a clip played during a frame (or between frames) has time d once that
// frame is done, so a Once clip of length L stops after L seconds of game time. Time scale 0 (a
// paused game, the bullet camera's flight) freezes every animal and rifle; nothing is skipped or
// caught up when the clock restarts. No part of the game needs animation on the real clock.
//
// Parts: a clip's track names a part by its path below the animated object ("Body/Neck/Head"; ""
// is the object itself). A player finds each part the first time a playing clip needs it and keeps
// it; a part that is destroyed is looked up again by path (a new part of that name takes over),
// and a part that cannot be found is skipped with one warning naming the object, clip and path.
// The part's local pose when it is first found is its rest pose: relative tracks are offsets from
// it, and blends whose weights add up to less than 1 take the rest from it.
//
// Blending: states with weight > 0 are mixed per channel (position and scale averaged, rotations
// slerped) in proportion to their weights; weights above 1 in total are normalised; a total below
// 1 leaves the remainder to the rest pose. Channels no playing clip drives are left alone, and
// stopping a clip leaves its parts where they were.
//
// Events: a clip may name operations at times; when a playing (not fading-out) state's time passes
// one, every Behaviour on the animated object that registered that operation runs it, after the
// pose of that frame has been written. An operation no behaviour has is logged once.
//
// Detail: a player far from every camera (DetailLevels) writes its pose every 2nd to 8th frame
// only; its time, fades, transitions and events still advance every frame, and a frame that
// starts a state or ends a Once clip writes its pose as always. The parts are always where the
// pose was last written, so what is drawn and what a shot hits agree.
// A player off screen (outside every camera's view by more than DetailSettings::offScreenMargin)
// writes no pose at all, and writes the pose of its latest frame the moment that matters: on the
// first frame it is on screen again, before a ray passes within that margin of it
// (DetailLevels::catchUp, which physics calls), and before anything that would lose that pose (a
// clip added or removed, a new controller, disabling). So a shot at an animal behind the camera
// meets its real pose.
//
// Errors: unknown clip, state, trigger and parameter names are logged once per component and
// name, and the call does nothing else. Game-thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

namespace anim_detail {
class PoseMixer;
struct ClipSample;
} // namespace anim_detail

// ---------------------------------------------------------------------------------------------
// Clips

// What a state does when its time runs past the clip's length.
enum class WrapMode : uint8_t {
    Once,         // stops at the end: the end pose is written on that frame, isPlaying turns false
    Loop,         // starts again from 0
    PingPong,     // runs back to 0, then forward again, without end
    ClampForever, // holds the end pose; the state keeps playing (isPlaying stays true) until stopped
};

// How a key moves to the next key of its channel.
enum class Interpolation : uint8_t {
    Linear, // straight line (rotations: slerp along the short arc)
    Step,   // holds its value until the next key
    Smooth, // eases in and out (smoothstep of the linear fraction)
};

struct Vec3Key {
    float time = 0; // clip seconds, >= 0
    Vec3 value{0};
    Interpolation toNext = Interpolation::Linear;
};

struct QuatKey {
    float time = 0; // clip seconds, >= 0
    Quat value{1, 0, 0, 0};
    Interpolation toNext = Interpolation::Linear;
};

// The curves of one part. An empty channel is not driven.
struct PartTrack {
    std::string path{};            // below the animated object: "Body/Neck/Head"; "" the object itself
    bool relativeToRest = false; // values are offsets from the rest pose: position added, rotation
                                 // applied after the rest rotation, scale multiplied
    std::vector<Vec3Key> position{}; // local position, metres
    std::vector<QuatKey> rotation{}; // local rotation
    std::vector<Vec3Key> scale{};    // local scale
};

// One channel value per driven channel, as stored in the clip (offsets for relative tracks).
struct PartPose {
    std::optional<Vec3> position{};
    std::optional<Quat> rotation{};
    std::optional<Vec3> scale{};
};

struct AnimationEvent {
    float time = 0;  // clip seconds
    std::string op{};  // a Behaviour operation name on the animated object
};

struct AnimationClipDesc {
    std::string name{};               // required; the name players know the clip by
    float length = 0;                 // seconds; 0: the time of the latest key or event
    WrapMode wrapMode = WrapMode::Once; // the default of the states that play the clip
};

// A named set of part tracks. Built once (content does it at scene build), then shared read-only
// by every player that plays it: hold it as std::shared_ptr<const AnimationClip>. Changing a clip
// while it is shared is allowed only between frames.
class AnimationClip {
public:
    explicit AnimationClip(AnimationClipDesc desc);
    static std::shared_ptr<AnimationClip> create(AnimationClipDesc desc) {
        return std::make_shared<AnimationClip>(std::move(desc));
    }

    const std::string& name() const { return m_name; }
    float length() const; // seconds, >= 0
    WrapMode wrapMode() const { return m_wrapMode; }
    void setWrapMode(WrapMode mode) { m_wrapMode = mode; }

    // Keys. Times are clip seconds; a negative or non-finite time or value is logged and dropped.
    // Keys are kept sorted; a key at the time of an existing key of its channel replaces it.
    // Each returns the clip, so keys chain.
    AnimationClip& positionKey(std::string_view path, float time, Vec3 value, Interpolation toNext = Interpolation::Linear);
    AnimationClip& rotationKey(std::string_view path, float time, Quat value, Interpolation toNext = Interpolation::Linear);
    // A rotation key from Euler angles in degrees (quatFromEulerDegrees).
    AnimationClip& eulerKey(std::string_view path, float time, Vec3 degrees, Interpolation toNext = Interpolation::Linear);
    AnimationClip& scaleKey(std::string_view path, float time, Vec3 value, Interpolation toNext = Interpolation::Linear);
    // Marks a part's track as offsets from the rest pose (see PartTrack::relativeToRest).
    AnimationClip& setRelative(std::string_view path, bool relative = true);
    // An operation to run when playing time passes `time` (see the header comment).
    AnimationClip& event(float time, std::string op);

    const std::vector<PartTrack>& tracks() const { return m_tracks; }
    const PartTrack* track(std::string_view path) const; // nullptr when the clip has none
    const std::vector<AnimationEvent>& events() const { return m_events; } // sorted by time

    // The clip time shown at playing time `time` under `mode`: Once and ClampForever clamp to
    // 0..length, Loop wraps, PingPong bounces. 0 for a clip of length 0.
    float localTime(float time, WrapMode mode) const;
    // Channel values at clip time `localTime` (clamped to the keys at either end).
    static Vec3 sample(const std::vector<Vec3Key>& keys, float localTime); // keys not empty
    static Quat sample(const std::vector<QuatKey>& keys, float localTime); // keys not empty
    PartPose sample(std::string_view path, float localTime) const;

private:
    PartTrack& trackFor(std::string_view path);
    bool checkKey(std::string_view path, float time, bool finite) const;

    std::string m_name{};
    float m_fixedLength;
    float m_lastKeyTime = 0;
    WrapMode m_wrapMode;
    std::vector<PartTrack> m_tracks{};
    std::vector<AnimationEvent> m_events{};
};

using ClipPtr = std::shared_ptr<const AnimationClip>;

// ---------------------------------------------------------------------------------------------
// Common base of the two players: registration with the AnimationSystem, part lookup, events.

class AnimatedComponent : public Component {
public:
    ~AnimatedComponent() override;
    // Creation order of players; the AnimationSystem samples in this order.
    uint64_t sequence() const { return m_sequence; }
    // "engine::Animation on 'Deer/Model'", for messages.
    std::string describe() const;

protected:
    AnimatedComponent();
    void awake() override; // joins the AnimationSystem
    void onDisable() override; // a pose held off screen is written first

    // Advances by `seconds` of game time and writes the pose. Called in the Animate phase while the
    // component is active and enabled.
    virtual void animate(float seconds) = 0;

    anim_detail::PoseMixer& mixer() { return *m_mixer; }
    // Writes the mix of `samples` (the mixer's scratch, as a player fills it each frame) to the parts.
    void applyPose(std::span<const anim_detail::ClipSample> samples);
    // Writes the pose an off-screen frame held back, if any (see Detail above).
    void catchUpPose();
    // False on the frames a far player keeps its last pose (see Detail above): only the writing
    // of the pose may be skipped then.
    bool poseDue() const { return m_poseDue; }
    // True the first time a (kind, name) pair is reported by this component: log only then.
    bool firstReport(std::string_view kind, std::string_view name) const;
    // Queues the events of `clip` passed when a state went from `from` to `to` (playing seconds,
    // to >= from); `includeFrom` also takes an event exactly at `from` (a state's first advance).
    void collectEvents(const AnimationClip& clip, float from, float to, WrapMode mode, bool includeFrom);
    // Runs the queued events (after the pose is written).
    void runEvents();
    // Derived constructors call this last: from then on the component is on its object.
    void constructed() { m_attached = true; }

private:
    friend class AnimationSystem;
    uint64_t m_sequence;
    std::unique_ptr<anim_detail::PoseMixer> m_mixer;
    mutable std::vector<std::string> m_reported;
    std::vector<std::string> m_pendingEvents{};
    bool m_attached = false;
    bool m_poseDue = true;
    bool m_poseWritten = false;   // by the latest animate()
    bool m_heldOffScreen = false; // the latest animate()'s pose waits in the mixer's scratch
    uint8_t m_poseCountdown = 0; // frames left before the next pose is written
    uint8_t m_poseInterval = 1;  // frames between poses, as last chosen
};

// ---------------------------------------------------------------------------------------------
// Animation: the clip player

class Animation;

// One clip on one Animation. Valid while the clip stays on the component.
class AnimationState {
public:
    const std::string& name() const { return m_name; }
    const AnimationClip& clip() const { return *m_clip; }
    float length() const { return m_clip->length(); }

    bool isPlaying() const { return m_playing; }
    // Playing seconds since the state started (grows past the length for Loop, PingPong and
    // ClampForever; back to 0 when stopped).
    float time() const { return m_time; }
    void setTime(float seconds);
    // time / length (0 for a clip of length 0).
    float normalizedTime() const;
    void setNormalizedTime(float fraction);
    // Multiplier of the game time; 1 normal, 0 holds, negative plays backwards. Default 1.
    float speed() const { return m_speed; }
    void setSpeed(float speed);
    // Blend weight 0..1. Play sets 1; cross-fades move it. Setting it ends the state's fade.
    float weight() const { return m_weight; }
    void setWeight(float weight);
    // Defaults to the clip's wrap mode.
    WrapMode wrapMode() const { return m_wrapMode; }
    void setWrapMode(WrapMode mode) { m_wrapMode = mode; }

private:
    friend class Animation;
    std::string m_name{};
    ClipPtr m_clip;
    std::vector<int> m_bindings{}; // part index per clip track
    float m_time = 0;
    float m_speed = 1;
    float m_weight = 0;
    float m_targetWeight = 0;
    float m_fadeRate = 0; // weight per second
    bool m_fading = false;
    bool m_playing = false;
    bool m_firstAdvance = false;
    WrapMode m_wrapMode = WrapMode::Once;
};

struct AnimationDesc {
    std::vector<ClipPtr> clips{};   // added under their own names
    std::string defaultClip{};      // "" the first clip
    bool playAutomatically = true;  // at start, play the default clip unless a clip already plays
};

class Animation final : public AnimatedComponent {
public:
    explicit Animation(AnimationDesc desc = {});
    ~Animation() override;

    // Adds a clip under its own name or `name`; a clip of that name already here is replaced (its
    // state stops). A null clip is logged and ignored.
    void addClip(ClipPtr clip);
    void addClip(ClipPtr clip, std::string name);
    void removeClip(std::string_view name);
    bool hasClip(std::string_view name) const;
    int clipCount() const { return static_cast<int>(m_states.size()); }
    // The clip's length in seconds; 0 (and a log line) for an unknown name.
    float clipLength(std::string_view name) const;

    // Plays the clip at full weight and stops every other one, at once. A state already playing
    // is not rewound (call rewind() for that). False for an unknown name.
    bool play(std::string_view name);
    bool play(); // the default clip
    // Fades the clip in to weight 1 and every other playing clip out to 0 over `fadeSeconds` of
    // game time (weights move 1 / fadeSeconds per second; faded-out clips stop). A clip already
    // playing is not rewound and keeps its fade, so calling this every frame is fine. Fades of 0
    // or less act as play(). False for an unknown name.
    bool crossFade(std::string_view name, float fadeSeconds = 0.3f);
    // Stops (and rewinds) every clip, or one. Parts keep their current pose.
    void stop();
    void stop(std::string_view name);
    // Sets playing time back to 0, of every clip or one.
    void rewind();
    void rewind(std::string_view name);

    // True while any clip plays (also while the component is disabled: it only holds).
    bool isPlaying() const;
    bool isPlaying(std::string_view name) const; // false (and a log line) for an unknown name
    // A clip's state; nullptr (and a log line) for an unknown name.
    AnimationState* state(std::string_view name);
    const AnimationState* state(std::string_view name) const;

    const std::string& defaultClip() const;
    void setDefaultClip(std::string name) { m_defaultClip = std::move(name); }
    bool playAutomatically() const { return m_playAutomatically; }
    void setPlayAutomatically(bool on) { m_playAutomatically = on; }

protected:
    void start() override;
    void animate(float seconds) override;

private:
    AnimationState* find(std::string_view name) const;
    AnimationState* findOrReport(std::string_view name, const char* what) const;
    static void halt(AnimationState& s);

    std::vector<std::unique_ptr<AnimationState>> m_states{};
    std::vector<AnimationState*> m_ended{}; // scratch of animate()
    std::string m_defaultClip{};
    bool m_playAutomatically;
};

// ---------------------------------------------------------------------------------------------
// Animator: a state machine of clips driven by parameters

enum class AnimatorParameterType : uint8_t { Bool, Int, Float, Trigger };

enum class ConditionMode : uint8_t {
    If,       // a bool is true, or a trigger is set
    IfNot,    // a bool is false
    Greater,  // an int or float is above the threshold
    Less,     // an int or float is below the threshold
    Equals,   // an int equals the threshold
    NotEqual, // an int differs from the threshold
};

struct AnimatorCondition {
    std::string parameter{};
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorStateDesc {
    std::string name{};   // unique within the controller
    ClipPtr clip{};       // null: an empty state that leaves the parts alone
    float speed = 1;      // playing speed multiplier
};

struct AnimatorTransitionDesc {
    std::string from{};   // the source state, or AnimatorController::kAnyState
    std::string to{};     // the destination state
    std::vector<AnimatorCondition> conditions{}; // all must hold
    bool hasExitTime = false;  // also requires the source state to have reached exitTime
    float exitTime = 1;        // normalised time of the source state (1 = one play through), >= 0
    float duration = 0.25f;    // cross-fade, game seconds, >= 0
    bool canTransitionToSelf = false; // any-state transitions: may re-enter the current state
};

// A shared, read-only description: parameters, states and transitions. Content builds one per
// kind of model and gives it to every Animator of that kind. Bad entries (duplicate or unknown
// names, a condition that does not fit its parameter, a transition that could never wait) are
// logged and left out; the rest of the controller works.
class AnimatorController {
public:
    static constexpr std::string_view kAnyState = "*";

    explicit AnimatorController(std::string name = {});
    static std::shared_ptr<AnimatorController> create(std::string name = {}) {
        return std::make_shared<AnimatorController>(std::move(name));
    }

    const std::string& name() const { return m_name; }

    bool addBool(std::string name, bool defaultValue = false);
    bool addInt(std::string name, int defaultValue = 0);
    bool addFloat(std::string name, float defaultValue = 0);
    bool addTrigger(std::string name);
    // States; the first one added is the default until setDefaultState names another.
    bool addState(AnimatorStateDesc desc);
    bool setDefaultState(std::string_view name);
    // Transitions are tried in the order added, any-state ones before the current state's own.
    bool addTransition(AnimatorTransitionDesc desc);

    int stateCount() const { return static_cast<int>(m_states.size()); }
    int transitionCount() const { return static_cast<int>(m_transitions.size()); }
    int parameterCount() const { return static_cast<int>(m_parameters.size()); }
    bool hasState(std::string_view name) const { return stateIndex(name) >= 0; }
    bool hasParameter(std::string_view name) const { return parameterIndex(name) >= 0; }

private:
    friend class Animator;
    struct Parameter {
        std::string name{};
        AnimatorParameterType type;
        float number; // bool 0/1, int, float
    };
    struct Condition {
        int parameter;
        ConditionMode mode;
        float threshold;
    };
    struct Transition {
        int from; // -1: any state
        int to;
        std::vector<Condition> conditions{};
        bool hasExitTime;
        float exitTime;
        float duration;
        bool canTransitionToSelf;
    };
    bool addParameter(std::string name, AnimatorParameterType type, float value);
    int stateIndex(std::string_view name) const;
    int parameterIndex(std::string_view name) const;

    std::string m_name{};
    std::vector<Parameter> m_parameters{};
    std::vector<AnimatorStateDesc> m_states{};
    std::vector<Transition> m_transitions{};
    int m_defaultState = -1;
};

struct AnimatorDesc {
    std::shared_ptr<const AnimatorController> controller{}; // required; see checkReferences
    float speed = 1; // multiplier of every state's playing speed, >= 0
};

// Runs one controller on its object. Each Animate phase, in this order: (1) if no cross-fade is
// running, the first transition whose conditions hold starts (the trigger parameters it tests are
// consumed); (2) state times and the cross-fade advance by the game time; (3) the pose is written.
// So a trigger set during update changes the state in the same frame, and an exit time is seen
// the frame after the state reaches it. While a cross-fade runs no other transition starts.
// A clip with wrap mode Once holds its end pose in a state (its normalised time keeps growing).
// Triggers stay set until a transition consumes them or resetTrigger clears them.
class Animator final : public AnimatedComponent {
public:
    explicit Animator(AnimatorDesc desc = {});
    ~Animator() override;

    // Replaces the controller: parameters take their defaults and the default state is entered.
    void setController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* controller() const { return m_controller.get(); }

    // Parameters. An unknown name, or one of another type, is logged once and ignored; getters
    // then return false / 0.
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    void setBool(std::string_view name, bool value);
    void setInt(std::string_view name, int value);
    void setFloat(std::string_view name, float value);
    bool getBool(std::string_view name) const;   // bools, and triggers (set or not)
    int getInt(std::string_view name) const;
    float getFloat(std::string_view name) const;

    // Jumps to a state at time 0, at once or with a cross-fade of `seconds`; interrupts a running
    // cross-fade (the state it came from is dropped). An unknown state is logged once.
    void play(std::string_view state);
    void crossFade(std::string_view state, float seconds);

    // The state the machine is in, or is fading into during a cross-fade; "" with no controller.
    const std::string& currentState() const;
    bool isInState(std::string_view name) const { return currentState() == name; }
    bool isInTransition() const { return m_source >= 0; }
    float stateTime() const { return m_time; }   // playing seconds of the current state
    float normalizedTime() const;                // stateTime / clip length (0 without a clip)
    float speed() const { return m_speed; }
    void setSpeed(float speed);

    void checkReferences(ReferenceCheck& check) const override;

protected:
    void start() override;
    void animate(float seconds) override;

private:
    // The parameter's index, or -1 (logged once) when unknown or of another type.
    int parameterFor(std::string_view name, AnimatorParameterType type, const char* what, bool orTrigger = false) const;
    bool conditionsHold(const AnimatorController::Transition& t) const;
    float normalizedTimeOf(int state, float time) const;
    void enter(int state, float fadeSeconds);
    void bindStates();

    void markTimedStates();

    std::shared_ptr<const AnimatorController> m_controller;
    std::vector<float> m_values{};                // per parameter
    // The transition scan is skipped while nothing it reads has changed: no parameter, not the
    // state, and the state has no transition waiting on its exit time.
    bool m_scanNeeded = true;
    std::vector<char> m_timedState{};             // per state: a transition out of it has an exit time
    size_t m_markedTransitions = 0;
    std::vector<std::vector<int>> m_bindings{};   // per state: part index per clip track
    int m_current = -1;
    float m_time = 0;
    bool m_firstAdvance = false;
    int m_source = -1;      // the state fading out, -1 when no cross-fade runs
    float m_sourceTime = 0;
    float m_fade = 0;       // 0..1 progress of the cross-fade
    float m_fadeSeconds = 0;
    float m_speed;
};

// ---------------------------------------------------------------------------------------------
// The system

// Samples every active and enabled Animation and Animator in the Animate phase, in their creation
// order. Players join it by themselves when they wake; engine.subsystem<AnimationSystem>().
class AnimationSystem final : public Subsystem {
public:
    explicit AnimationSystem(Engine& engine);
    // Poses written in the last Animate phase, and players that kept their pose (far away).
    struct Counts {
        int posed = 0;
        int held = 0;      // far away or off screen
        int offScreen = 0; // of those held, the ones off screen
    };
    const Counts& lastCounts() const { return m_counts; }
    void onPhase(FramePhase phase, float seconds) override;
    // Players that have joined and still exist.
    int playerCount() const;

private:
    friend class AnimatedComponent;
    struct Entry {
        Ref<AnimatedComponent> player;
        uint64_t sequence;
    };
    void join(AnimatedComponent& player);
    void mergeJoined();
    bool catchUp(Vec3 from, Vec3 to, float reach);

    Engine& m_engine;
    Counts m_counts{};
    std::vector<Ref<AnimatedComponent>> m_offScreen{}; // held off screen by the last pass
    std::vector<Ref<AnimatedComponent>> m_offScreenNext{};
    std::vector<Entry> m_players{}; // by sequence
    std::vector<Entry> m_joined{};  // woken during a pass; merged after it
    bool m_inPass = false;
};

} // namespace engine
