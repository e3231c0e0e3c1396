/*
 * Builds a state machine of animation clips and plays it on one object. The controller half checks
 * parameters, states and transitions as they are added and turns names into indexes, so parameters
 * and states must come before the transitions that use them. The player half keeps its own values,
 * state and clock beside a shared controller. Its setters store a value and ask for a scan;
 * animate() then takes at most one transition, advances time and fade, passes weighted samples on
 * for the pose and runs events last.
 */
#include <algorithm>
#include <cmath>

#include "engine/anim/Anim.h"
#include "engine/anim/PoseMixer.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
const char* typeText(AnimatorParameterType t) {
    switch (t) {
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Int: return "int";
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

// Decides which tests a parameter type allows; addTransition() refuses the rest. A trigger can be
// tested with If but not IfNot, and equality is kept to Int, so a Float needs Greater or Less.
bool fits(ConditionMode mode, AnimatorParameterType type) {
    switch (mode) {
    case ConditionMode::If: return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
    case ConditionMode::IfNot: return type == AnimatorParameterType::Bool;
    case ConditionMode::Greater:
    case ConditionMode::Less: return type == AnimatorParameterType::Int || type == AnimatorParameterType::Float;
    case ConditionMode::Equals:
    case ConditionMode::NotEqual: return type == AnimatorParameterType::Int;
    }
    return false;
}

const std::string kNoState;
} // namespace

// ---- AnimatorController -----------------------------------------------------------------------

AnimatorController::AnimatorController(std::string name) : m_name(std::move(name)) {}

// Returns -1 when nothing matches. Transitions and players store this index, so a state must keep
// its position once added.
int AnimatorController::stateIndex(std::string_view name) const {
    for (size_t i = 0; i < m_states.size(); ++i)
        if (m_states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::parameterIndex(std::string_view name) const {
    for (size_t i = 0; i < m_parameters.size(); ++i)
        if (m_parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// The four types share one float: bools and triggers hold 0 or 1, ints are converted. A duplicate
// name is refused and the first definition stays.
bool AnimatorController::addParameter(std::string name, AnimatorParameterType type, float value) {
    if (name.empty() || parameterIndex(name) >= 0) {
        logError("animator controller '{}': parameter '{}' {}; left out", m_name, name,
                 name.empty() ? "has no name" : "is already defined");
        return false;
    }
    m_parameters.push_back(Parameter{std::move(name), type, value});
    return true;
}

bool AnimatorController::addBool(std::string name, bool defaultValue) {
    return addParameter(std::move(name), AnimatorParameterType::Bool, defaultValue ? 1.0f : 0.0f);
}
bool AnimatorController::addInt(std::string name, int defaultValue) {
    return addParameter(std::move(name), AnimatorParameterType::Int, static_cast<float>(defaultValue));
}
bool AnimatorController::addFloat(std::string name, float defaultValue) {
    return addParameter(std::move(name), AnimatorParameterType::Float, defaultValue);
}
bool AnimatorController::addTrigger(std::string name) {
    return addParameter(std::move(name), AnimatorParameterType::Trigger, 0);
}

// The any-state name is refused because addTransition() reads it as a wildcard. A negative speed
// is accepted and makes the state's time run backwards. The first state added is the default until
// setDefaultState() picks another.
bool AnimatorController::addState(AnimatorStateDesc desc) {
    if (desc.name.empty() || desc.name == kAnyState || stateIndex(desc.name) >= 0) {
        logError("animator controller '{}': state '{}' {}; left out", m_name, desc.name,
                 desc.name.empty() ? "has no name" : "is already defined or reserved");
        return false;
    }
    if (!std::isfinite(desc.speed)) {
        logError("animator controller '{}': state '{}' speed {} is not a number; using 1", m_name, desc.name, desc.speed);
        desc.speed = 1;
    }
    m_states.push_back(std::move(desc));
    if (m_defaultState < 0) m_defaultState = 0;
    return true;
}

bool AnimatorController::setDefaultState(std::string_view name) {
    const int i = stateIndex(name);
    if (i < 0) {
        logError("animator controller '{}': default state '{}' is not a state", m_name, name);
        return false;
    }
    m_defaultState = i;
    return true;
}

bool AnimatorController::addTransition(AnimatorTransitionDesc desc) {
    auto reject = [&](std::string_view why) {
        logError("animator controller '{}': transition '{}' -> '{}' {}; left out", m_name, desc.from, desc.to, why);
        return false;
    };
    Transition t{};
    // -1 means any state here but is also the not-found answer of stateIndex(), so the next line
    // checks the name again to tell a wildcard from an unknown state.
    t.from = desc.from == kAnyState ? -1 : stateIndex(desc.from);
    if (desc.from != kAnyState && t.from < 0) return reject("starts at an unknown state");
    t.to = stateIndex(desc.to);
    if (t.to < 0) return reject("leads to an unknown state");
    // NaN < 0 is false, so the range test alone would let NaN through. A duration of 0 is valid
    // and makes enter() cut without a fade.
    if (!std::isfinite(desc.duration) || desc.duration < 0) return reject("has a duration that is not seconds >= 0");
    if (desc.hasExitTime && (!std::isfinite(desc.exitTime) || desc.exitTime < 0))
        return reject("has an exit time that is not >= 0");
    // With neither, conditionsHold() would be true at once and the transition would fire on the
    // first scan that reached it.
    if (!desc.hasExitTime && desc.conditions.empty()) return reject("has neither conditions nor an exit time");
    if (desc.hasExitTime && t.from < 0) return reject("waits for an exit time but starts at any state");
    for (const AnimatorCondition& c : desc.conditions) {
        const int p = parameterIndex(c.parameter);
        if (p < 0) return reject(fmt::format("tests unknown parameter '{}'", c.parameter));
        if (!fits(c.mode, m_parameters[static_cast<size_t>(p)].type))
            return reject(fmt::format("tests {} parameter '{}' in a way that does not fit it",
                                      typeText(m_parameters[static_cast<size_t>(p)].type), c.parameter));
        t.conditions.push_back(Condition{p, c.mode, c.threshold});
    }
    t.hasExitTime = desc.hasExitTime;
    t.exitTime = desc.exitTime;
    t.duration = desc.duration;
    t.canTransitionToSelf = desc.canTransitionToSelf;
    m_transitions.push_back(std::move(t));
    return true;
}

// ---- Animator ---------------------------------------------------------------------------------

Animator::Animator(AnimatorDesc desc) : m_speed(1) {
    setSpeed(desc.speed);
    setController(std::move(desc.controller));
    constructed();
}

Animator::~Animator() = default;

// Restarts playback on a new controller, or leaves the player idle for null. The parameter
// defaults are copied into m_values, so players sharing a controller can hold different values.
// With no states the current state stays -1 and animate() returns early.
void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
    catchUpPose(); // while its clips and bindings are still there
    m_controller = std::move(controller);
    m_values.clear();
    m_bindings.clear();
    m_current = -1;
    m_source = -1;
    m_time = m_sourceTime = m_fade = m_fadeSeconds = 0;
    m_scanNeeded = true;
    m_markedTransitions = 0;
    m_timedState.clear();
    if (!m_controller) return;
    for (const auto& p : m_controller->m_parameters) m_values.push_back(p.number);
    bindStates();
    m_current = m_controller->m_defaultState;
    m_firstAdvance = true;
}

void Animator::bindStates() {
    // Samples point into m_bindings, so a pose still held back has to be applied before assign()
    // replaces those lists.
    catchUpPose();
    m_bindings.assign(m_controller->m_states.size(), {});
    for (size_t i = 0; i < m_controller->m_states.size(); ++i)
        if (const ClipPtr& clip = m_controller->m_states[i].clip) mixer().bindClip(*clip, m_bindings[i]);
}

void Animator::checkReferences(ReferenceCheck& check) const { check.require(*this, "controller", m_controller != nullptr); }

void Animator::start() {
    if (!m_controller && firstReport("controller", ""))
        logWarning("{}: no controller; it animates nothing", describe());
}

void Animator::setSpeed(float speed) {
    if (!std::isfinite(speed) || speed < 0) {
        logError("{}: speed {} ignored (a multiplier >= 0)", describe(), speed);
        return;
    }
    m_speed = speed;
}

// Turns a name into an index for the setters and getters, or -1 for an unknown name or a wrong
// type. With orTrigger, getBool() can read a trigger, while setBool() on one is still ignored.
int Animator::parameterFor(std::string_view name, AnimatorParameterType type, const char* what, bool orTrigger) const {
    const int i = m_controller ? m_controller->parameterIndex(name) : -1;
    if (i < 0) {
        if (firstReport("parameter", name))
            logWarning("{}: {} names parameter '{}', which its controller{} does not have", describe(), what, name,
                       m_controller ? fmt::format(" '{}'", m_controller->name()) : std::string(" (none)"));
        return -1;
    }
    const AnimatorParameterType actual = m_controller->m_parameters[static_cast<size_t>(i)].type;
    if (actual != type && !(orTrigger && actual == AnimatorParameterType::Trigger)) {
        if (firstReport("parameter type", name))
            logWarning("{}: {} on {} parameter '{}' ignored", describe(), what, typeText(actual), name);
        return -1;
    }
    return i;
}

namespace {
// Sets a parameter's value; a change makes the next Animate phase scan the transitions.
void assign(float& slot, float value, bool& scanNeeded) {
    if (slot == value) return;
    slot = value;
    scanNeeded = true;
}
} // namespace

// A set trigger waits at 1 across frames, so one set during a cross-fade can still fire a
// transition once the fade has ended.
void Animator::setTrigger(std::string_view name) {
    if (int i = parameterFor(name, AnimatorParameterType::Trigger, "setTrigger"); i >= 0)
        assign(m_values[static_cast<size_t>(i)], 1, m_scanNeeded);
}
void Animator::resetTrigger(std::string_view name) {
    if (int i = parameterFor(name, AnimatorParameterType::Trigger, "resetTrigger"); i >= 0)
        assign(m_values[static_cast<size_t>(i)], 0, m_scanNeeded);
}
void Animator::setBool(std::string_view name, bool value) {
    if (int i = parameterFor(name, AnimatorParameterType::Bool, "setBool"); i >= 0)
        assign(m_values[static_cast<size_t>(i)], value ? 1.0f : 0.0f, m_scanNeeded);
}
void Animator::setInt(std::string_view name, int value) {
    if (int i = parameterFor(name, AnimatorParameterType::Int, "setInt"); i >= 0)
        assign(m_values[static_cast<size_t>(i)], static_cast<float>(value), m_scanNeeded);
}
void Animator::setFloat(std::string_view name, float value) {
    // NaN would also differ from itself in assign() and so ask for a scan on every call.
    if (!std::isfinite(value)) {
        logError("{}: setFloat('{}', {}) ignored", describe(), name, value);
        return;
    }
    if (int i = parameterFor(name, AnimatorParameterType::Float, "setFloat"); i >= 0)
        assign(m_values[static_cast<size_t>(i)], value, m_scanNeeded);
}
bool Animator::getBool(std::string_view name) const {
    const int i = parameterFor(name, AnimatorParameterType::Bool, "getBool", true);
    return i >= 0 && m_values[static_cast<size_t>(i)] != 0;
}
int Animator::getInt(std::string_view name) const {
    const int i = parameterFor(name, AnimatorParameterType::Int, "getInt");
    return i >= 0 ? static_cast<int>(m_values[static_cast<size_t>(i)]) : 0;
}
float Animator::getFloat(std::string_view name) const {
    const int i = parameterFor(name, AnimatorParameterType::Float, "getFloat");
    return i >= 0 ? m_values[static_cast<size_t>(i)] : 0.0f;
}

// The reference points into the controller's state list, so it must not be kept past a change of
// controller or an added state.
const std::string& Animator::currentState() const {
    if (!m_controller || m_current < 0) return kNoState;
    return m_controller->m_states[static_cast<size_t>(m_current)].name;
}

// Time in clip lengths, not wrapped: 3 s into a 2 s clip gives 1.5. Without a clip, or with one of
// length 0, the result is 0, so an exit time above 0 is not reached there.
float Animator::normalizedTimeOf(int state, float time) const {
    const ClipPtr& clip = m_controller->m_states[static_cast<size_t>(state)].clip;
    const float len = clip ? clip->length() : 0;
    return len > 0 ? time / len : 0;
}

float Animator::normalizedTime() const { return m_current >= 0 ? normalizedTimeOf(m_current, m_time) : 0; }

// Starts a state at time 0, as a cut or as a fade from the current one. Only one source is kept,
// so entering a state during a fade drops the older source.
void Animator::enter(int state, float fadeSeconds) {
    if (fadeSeconds > 0 && m_current >= 0) {
        m_source = m_current;
        m_sourceTime = m_time;
        m_fade = 0;
        // Above 0 whenever m_source is set, which animate() needs when it divides by it.
        m_fadeSeconds = fadeSeconds;
    } else {
        m_source = -1;
    }
    m_current = state;
    m_time = 0;
    m_firstAdvance = true;
    m_scanNeeded = true;
}

// Marks states with a transition that waits for an exit time. Passing time alone can make it fire,
// with no parameter change, so animate() scans these on each frame outside a fade and other states
// only on request.
void Animator::markTimedStates() {
    const AnimatorController& ctl = *m_controller;
    m_timedState.assign(ctl.m_states.size(), 0);
    for (const auto& t : ctl.m_transitions) {
        if (!t.hasExitTime) continue;
        if (t.from < 0)
            std::fill(m_timedState.begin(), m_timedState.end(), 1);
        else if (static_cast<size_t>(t.from) < m_timedState.size())
            m_timedState[static_cast<size_t>(t.from)] = 1;
    }
    m_markedTransitions = ctl.m_transitions.size();
    m_scanNeeded = true;
}

void Animator::play(std::string_view state) { crossFade(state, 0); }

// Bypasses the transitions: no condition is tested and no trigger is used up. A time that is not
// finite or not above 0 gives a cut. Naming the current state restarts it.
void Animator::crossFade(std::string_view state, float seconds) {
    const int i = m_controller ? m_controller->stateIndex(state) : -1;
    if (i < 0) {
        if (firstReport("state", state))
            logWarning("{}: play/crossFade names state '{}', which its controller does not have", describe(), state);
        return;
    }
    enter(i, std::isfinite(seconds) ? seconds : 0);
}

// Each condition must hold, then the exit time if there is one. The exit time is measured on the
// current state, so the caller must pass a transition that can start there.
bool Animator::conditionsHold(const AnimatorController::Transition& t) const {
    for (const AnimatorController::Condition& c : t.conditions) {
        const float v = m_values[static_cast<size_t>(c.parameter)];
        bool ok = false;
        switch (c.mode) {
        case ConditionMode::If: ok = v != 0; break;
        case ConditionMode::IfNot: ok = v == 0; break;
        case ConditionMode::Greater: ok = v > c.threshold; break;
        case ConditionMode::Less: ok = v < c.threshold; break;
        // The threshold is rounded to the nearest whole number, halves away from zero, so 2.5 and
        // 2.6 both match the int 3.
        case ConditionMode::Equals: ok = static_cast<int>(v) == static_cast<int>(std::lround(c.threshold)); break;
        case ConditionMode::NotEqual: ok = static_cast<int>(v) != static_cast<int>(std::lround(c.threshold)); break;
        }
        if (!ok) return false;
    }
    if (t.hasExitTime && normalizedTimeOf(m_current, m_time) < t.exitTime) return false;
    return true;
}

void Animator::animate(float seconds) {
    if (!m_controller || m_current < 0) return;
    const AnimatorController& ctl = *m_controller;
    // The shared controller may have gained states or transitions since the last frame. Both
    // tables are indexed by state below, so they are brought up to size first.
    if (m_bindings.size() != ctl.m_states.size()) bindStates();
    if (m_markedTransitions != ctl.m_transitions.size() || m_timedState.size() != ctl.m_states.size()) markTimedStates();

    // 1. Transitions: any-state ones first, then the current state's, in the order added.
    if (m_source < 0 && (m_scanNeeded || m_timedState[static_cast<size_t>(m_current)])) {
        m_scanNeeded = false; // entering a state (below) asks for the next scan
        // During a fade this block is skipped and m_scanNeeded keeps its value, so parameter
        // changes made meanwhile are tested afterwards.
        const AnimatorController::Transition* fired = nullptr;
        for (int pass = 0; pass < 2 && !fired; ++pass)
            for (const auto& t : ctl.m_transitions) {
                // Pass 0 takes the any-state transitions and pass 1 those of the current state, so
                // an any-state one wins even if it was added later.
                if (pass == 0 ? t.from != -1 : t.from != m_current) continue;
                // Without this, an any-state transition whose condition stays true would keep
                // restarting its own target. A transition written from a state to itself is not
                // held back by the flag.
                if (pass == 0 && t.to == m_current && !t.canTransitionToSelf) continue;
                if (conditionsHold(t)) {
                    fired = &t;
                    break;
                }
            }
        if (fired) {
            // Uses up only the triggers this transition tested; others stay set for a later one.
            // No scan request is needed here because enter() makes one.
            for (const auto& c : fired->conditions)
                if (ctl.m_parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
                    m_values[static_cast<size_t>(c.parameter)] = 0;
            enter(fired->to, fired->duration);
        }
    }

    // 2. Time and the cross-fade.
    const AnimatorStateDesc& cur = ctl.m_states[static_cast<size_t>(m_current)];
    const float from = m_time;
    m_time += seconds * cur.speed * m_speed;
    if (m_source >= 0) {
        m_sourceTime += seconds * ctl.m_states[static_cast<size_t>(m_source)].speed * m_speed;
        // A 0.25 s fade at 0.1 s a frame goes 0.4, 0.8, 1.2, and the third frame drops the source.
        // The speed multipliers change the clips' time but not the length of the fade.
        m_fade += seconds / m_fadeSeconds;
        if (m_fade >= 1) m_source = -1;
    }

    // 3. The pose. Once clips hold their end inside a state.
    auto wrapOf = [](const AnimationClip& clip) {
        return clip.wrapMode() == WrapMode::Once ? WrapMode::ClampForever : clip.wrapMode();
    };
    std::vector<anim_detail::ClipSample>& samples = mixer().scratch();
    samples.clear();
    // The two shares add up to 1: at a fade of 0.4 the old clip counts 0.6. A part driven by just
    // one of the clips gets the remainder from its rest pose.
    const float weight = m_source >= 0 ? m_fade : 1.0f;
    if (m_source >= 0) {
        if (const ClipPtr& clip = ctl.m_states[static_cast<size_t>(m_source)].clip)
            samples.push_back({clip.get(), &m_bindings[static_cast<size_t>(m_source)],
                               clip->localTime(m_sourceTime, wrapOf(*clip)), 1 - weight});
    }
    if (cur.clip) {
        samples.push_back({cur.clip.get(), &m_bindings[static_cast<size_t>(m_current)],
                           cur.clip->localTime(m_time, wrapOf(*cur.clip)), weight});
        // Events come from the current state's clip, not from the one fading out, and none are
        // collected while the state runs backwards. This must come before m_firstAdvance is
        // cleared.
        if (seconds * cur.speed >= 0) collectEvents(*cur.clip, from, m_time, wrapOf(*cur.clip), m_firstAdvance);
    }
    // A far player may keep its last pose, except on the frame a state starts.
    const bool starts = m_firstAdvance;
    m_firstAdvance = false;
    if (!samples.empty() && (poseDue() || starts)) applyPose(samples);
    // After this call the method no longer reads ctl, cur or the samples, so a handler that swaps
    // the controller leaves no stale reference in use here.
    runEvents();
}

} // namespace engine
