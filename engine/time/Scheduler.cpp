// Timer calls and routines.
//
// Due work sits in min-heaps (timers and game-clock waits on game time, real-clock waits on real
// time) and in two lists (next-frame waits, condition waits). Entries are never removed from a
// heap when a timer is cancelled or a routine stopped: each entry carries the slot's generation
// (and for routines a wait serial), and stale entries are dropped when they surface.
// Work queued during a pass (a zero delay, a routine that waits again) never runs in that pass.
#include "engine/time/Scheduler.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Packs a handle into one map key, index in the high 32 bits and generation in the low: index 3,
// generation 2 gives 12884901890. A handle with the same index but another generation therefore
// has its own list.
uint64_t ownerKey(Handle h) { return (static_cast<uint64_t>(h.index) << 32) | h.generation; }

void eraseIndex(std::unordered_map<uint64_t, std::vector<uint32_t>>& map, Handle owner, uint32_t index) {
    auto it = map.find(ownerKey(owner));
    if (it == map.end()) return;
    auto& v = it->second;
    v.erase(std::remove(v.begin(), v.end(), index), v.end());
    // No empty list stays in the map, which is what lets hasAny answer from the key alone.
    if (v.empty()) map.erase(it);
}
} // namespace

// start() took the frames over from their Routine objects, so they are destroyed here; a promise's
// destructor takes its inner chain with it.
Scheduler::~Scheduler() {
    for (RoutineSlot& r : m_routines)
        if (r.live && r.coro) r.coro.destroy();
}

// ---- timers ------------------------------------------------------------------------------------

void Scheduler::schedule(Behaviour& owner, std::string name, std::function<void()> fn, double delay,
                         double period) {
    uint32_t index;
    if (!m_freeTimers.empty()) {
        index = m_freeTimers.back();
        m_freeTimers.pop_back();
    } else {
        index = static_cast<uint32_t>(m_timers.size());
        m_timers.push_back({});
    }
    Timer& t = m_timers[index];
    t.owner = owner.handle();
    t.name = std::move(name);
    t.fn = std::move(fn);
    t.period = std::max(0.0, period);
    t.live = true;
    ++m_liveTimers;
    m_timersByOwner[ownerKey(t.owner)].push_back(index);
    // The entry copies the slot's present generation. freeTimer raises the slot's own, so this
    // entry goes stale even if the slot is reused.
    m_timerHeap.push({m_clock.time() + std::max(0.0, delay), m_order++, index, t.generation, 0});
}

void Scheduler::freeTimer(uint32_t index) {
    Timer& t = m_timers[index];
    if (!t.live) return;
    eraseIndex(m_timersByOwner, t.owner, index);
    t.live = false;
    ++t.generation;
    t.fn = nullptr;
    t.name.clear();
    m_freeTimers.push_back(index);
    --m_liveTimers;
}

void Scheduler::cancel(const Behaviour& owner, std::string_view name) {
    auto it = m_timersByOwner.find(ownerKey(owner.handle()));
    if (it == m_timersByOwner.end()) return;
    const std::vector<uint32_t> slots = it->second; // freeTimer edits the list
    for (uint32_t i : slots)
        if (m_timers[i].name == name) freeTimer(i);
}

void Scheduler::cancelAll(const Behaviour& owner) {
    auto it = m_timersByOwner.find(ownerKey(owner.handle()));
    if (it == m_timersByOwner.end()) return;
    const std::vector<uint32_t> slots = it->second;
    for (uint32_t i : slots) freeTimer(i);
}

bool Scheduler::isScheduled(const Behaviour& owner, std::string_view name) const {
    auto it = m_timersByOwner.find(ownerKey(owner.handle()));
    if (it == m_timersByOwner.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(), [&](uint32_t i) { return m_timers[i].name == name; });
}

bool Scheduler::hasAny(const Behaviour& owner) const {
    return m_timersByOwner.count(ownerKey(owner.handle())) != 0;
}

void Scheduler::runDueTimers() {
    // Entries pushed from here on have an order of at least passOrder and end the loop when they
    // reach the top. Without this, a timer that schedules itself again with zero delay would keep
    // the pass going forever.
    const uint64_t passOrder = m_order;
    const double now = m_clock.time();
    while (!m_timerHeap.empty()) {
        const Due d = m_timerHeap.top();
        if (d.at > now || d.order >= passOrder) break;
        m_timerHeap.pop();
        Timer& t = m_timers[d.index];
        if (!t.live || t.generation != d.generation) continue;
        if (!resolveHandle(t.owner)) { // the behaviour is gone
            freeTimer(d.index);
            continue;
        }
        std::function<void()> fn = t.fn; // the call may cancel or reschedule this slot
        // The next due time counts from the planned one, not from now, so lateness does not add
        // up: due at 1.00 with period 0.5 and run at 1.03, the timer is queued for 1.50. A
        // one-shot gives its slot back before the call, so its callback may get that same slot for
        // a new timer.
        if (t.period > 0)
            m_timerHeap.push({d.at + t.period, m_order++, d.index, t.generation, 0});
        else
            freeTimer(d.index);
        // t is not used past this point: the callback can schedule timers and so make m_timers
        // reallocate.
        fn();
    }
}

// ---- routines ----------------------------------------------------------------------------------

RoutineId Scheduler::start(Behaviour& owner, std::string name, Routine routine) {
    if (!routine.valid()) return {};
    uint32_t index;
    if (!m_freeRoutines.empty()) {
        index = m_freeRoutines.back();
        m_freeRoutines.pop_back();
    } else {
        index = static_cast<uint32_t>(m_routines.size());
        m_routines.push_back({});
        // Generations start at 1 and freeRoutine skips 0 when they wrap, so no id given out has
        // generation 0.
        m_routines.back().generation = 1;
    }
    RoutineSlot& r = m_routines[index];
    r.owner = owner.handle();
    r.name = std::move(name);
    r.coro = routine.release();
    r.live = true;
    r.running = false;
    r.stopRequested = false;
    ++m_liveRoutines;
    m_routinesByOwner[ownerKey(r.owner)].push_back(index);
    // The id is copied before the first step, which may end the routine, free the slot or move
    // m_routines. For a routine that finished at once, the caller gets an id for which isRunning
    // is false.
    const RoutineId id{index, r.generation};
    resumeRoutine(index); // the first step runs at once
    return id;
}

void Scheduler::resumeRoutine(uint32_t index) {
    Routine::HandleType coro = m_routines[index].coro;
    m_routines[index].running = true;
    stepRoutine(coro);
    // The step may have started routines: m_routines may have moved.
    RoutineSlot& r = m_routines[index];
    r.running = false;
    // running is cleared first, as freeRoutine would otherwise just set stopRequested again and
    // keep the frame.
    if (r.stopRequested || coro.done())
        freeRoutine(index);
    else
        queueWait(index);
}

void Scheduler::queueWait(uint32_t index) {
    RoutineSlot& r = m_routines[index];
    const Wait& w = currentWait(r.coro);
    // A new serial makes any earlier queue entry of this slot stale, so one wait can resume the
    // routine just once.
    r.waitSerial = ++m_serial;
    Due d{0, m_order++, index, r.generation, r.waitSerial};
    switch (w.kind) {
    case WaitKind::GameSeconds:
        // Counted from the clock's current reading: seconds(1) awaited at game time 5.25 falls due
        // at 6.25. A negative wait counts as 0.
        d.at = m_clock.time() + std::max(0.0, w.seconds);
        m_gameWaits.push(d);
        break;
    case WaitKind::RealSeconds:
        d.at = m_clock.realTime() + std::max(0.0, w.seconds);
        m_realWaits.push(d);
        break;
    case WaitKind::Until:
        m_untilWaits.push_back(d);
        break;
    case WaitKind::NextFrame:
    case WaitKind::None: // a bare suspension: treat as one frame
        m_nextFrame.push_back(d);
        break;
    }
}

void Scheduler::freeRoutine(uint32_t index) {
    RoutineSlot& r = m_routines[index];
    if (!r.live) return;
    if (r.running) { // destroying a frame that is executing is undefined: finish the step first
        // resumeRoutine, or the condition poll in runDueRoutines, sees this flag once control
        // returns to it and frees the slot then.
        r.stopRequested = true;
        return;
    }
    eraseIndex(m_routinesByOwner, r.owner, index);
    Routine::HandleType coro = std::exchange(r.coro, {});
    r.live = false;
    if (++r.generation == 0) r.generation = 1;
    r.name.clear();
    m_freeRoutines.push_back(index);
    --m_liveRoutines;
    // Destroyed last: destructors of the routine's locals may call back into the scheduler, and by
    // now the slot's bookkeeping is complete and r is no longer used.
    if (coro) coro.destroy();
}

bool Scheduler::entryCurrent(const Due& d) const {
    const RoutineSlot& r = m_routines[d.index];
    return r.live && !r.stopRequested && r.generation == d.generation && r.waitSerial == d.serial;
}

void Scheduler::stop(RoutineId id) {
    if (id.isNull() || id.index >= m_routines.size()) return;
    RoutineSlot& r = m_routines[id.index];
    if (r.live && r.generation == id.generation) freeRoutine(id.index);
}

void Scheduler::stop(const Behaviour& owner, std::string_view name) {
    auto it = m_routinesByOwner.find(ownerKey(owner.handle()));
    if (it == m_routinesByOwner.end()) return;
    // Copied because freeRoutine edits this list and can erase its map entry. A routine that stops
    // itself by name is just flagged, and runs on to its next wait or its end.
    const std::vector<uint32_t> slots = it->second;
    for (uint32_t i : slots)
        if (m_routines[i].name == name) freeRoutine(i);
}

void Scheduler::stopAll(const Behaviour& owner) {
    auto it = m_routinesByOwner.find(ownerKey(owner.handle()));
    if (it == m_routinesByOwner.end()) return;
    const std::vector<uint32_t> slots = it->second;
    for (uint32_t i : slots) freeRoutine(i);
}

bool Scheduler::isRunning(RoutineId id) const {
    if (id.isNull() || id.index >= m_routines.size()) return false;
    const RoutineSlot& r = m_routines[id.index];
    return r.live && !r.stopRequested && r.generation == id.generation;
}

int Scheduler::runningCount(const Behaviour& owner) const {
    auto it = m_routinesByOwner.find(ownerKey(owner.handle()));
    if (it == m_routinesByOwner.end()) return 0;
    // A routine stopped from inside its own step stays in the list until that step ends, so it is
    // left out here.
    return static_cast<int>(std::count_if(it->second.begin(), it->second.end(),
                                           [&](uint32_t i) { return !m_routines[i].stopRequested; }));
}

void Scheduler::runDueRoutines() {
    const uint64_t passOrder = m_order;
    auto resumeIfCurrent = [&](const Due& d) {
        if (!entryCurrent(d)) return;
        if (!resolveHandle(m_routines[d.index].owner)) {
            freeRoutine(d.index);
            return;
        }
        resumeRoutine(d.index);
    };

    std::vector<Due> nextFrame;
    nextFrame.swap(m_nextFrame); // resumed routines that wait a frame again go to the new list
    for (const Due& d : nextFrame) resumeIfCurrent(d);

    auto drain = [&](MinHeap& heap, double now) {
        while (!heap.empty()) {
            const Due d = heap.top();
            // The same order limit as for timers: a routine looping on seconds(0) gets one step
            // per pass, not an endless run.
            if (d.at > now || d.order >= passOrder) break;
            heap.pop();
            resumeIfCurrent(d);
        }
    };
    drain(m_gameWaits, m_clock.time());
    drain(m_realWaits, m_clock.realTime());

    std::vector<Due> waiting;
    // Swapped out because conditions and resumed routines can add waits while the loop below runs,
    // which would upset the iteration.
    waiting.swap(m_untilWaits);
    std::vector<Due> still;
    for (const Due& d : waiting) {
        if (!entryCurrent(d)) continue;
        const Wait& w = currentWait(m_routines[d.index].coro);
        bool ready = true;
        if (w.condition) {
            // The condition may stop its own routine: keep the frame alive while it runs.
            m_routines[d.index].running = true;
            ready = w.condition();
            RoutineSlot& r = m_routines[d.index];
            r.running = false;
            if (r.stopRequested) {
                freeRoutine(d.index);
                continue;
            }
        }
        if (ready)
            resumeIfCurrent(d);
        else
            still.push_back(d);
    }
    // Appended, not assigned, since m_untilWaits may already hold waits added during the loop.
    m_untilWaits.insert(m_untilWaits.end(), still.begin(), still.end());
}

} // namespace engine
