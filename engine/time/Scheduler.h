#pragma once
// Timer calls and routines of all behaviours of one engine. Behaviours use it through their own
// invoke/startRoutine API; the engine runs the due work once per frame (timers, then routines).
//
// Cost: waiting work sits in heaps keyed by due time, so a frame costs in proportion to what
// falls due (plus the routines waiting on a condition, which are polled each frame).
#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_map>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/time/Clock.h"
#include "engine/time/Routine.h"

namespace engine {

class Scheduler {
public:
    explicit Scheduler(const Clock& clock) : m_clock(clock) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Timers (game clock). A period of 0 means once.
    void schedule(Behaviour& owner, std::string name, std::function<void()> fn, double delay, double period);
    void cancel(const Behaviour& owner, std::string_view name);
    void cancelAll(const Behaviour& owner);
    bool isScheduled(const Behaviour& owner, std::string_view name) const;
    bool hasAny(const Behaviour& owner) const;

    // Routines. The first step runs inside start().
    RoutineId start(Behaviour& owner, std::string name, Routine routine);
    void stop(RoutineId id);
    void stop(const Behaviour& owner, std::string_view name);
    void stopAll(const Behaviour& owner);
    bool isRunning(RoutineId id) const;
    int runningCount(const Behaviour& owner) const;
    int totalRunning() const { return m_liveRoutines; }
    int totalTimers() const { return m_liveTimers; }

    // Frame phase 6.
    void runDueTimers();
    void runDueRoutines();

private:
    struct Timer {
        Handle owner;
        std::string name;
        std::function<void()> fn;
        double period = 0;
        uint32_t generation = 0;
        bool live = false;
    };
    struct RoutineSlot {
        Handle owner;
        std::string name;
        Routine::HandleType coro;
        uint32_t generation = 0;
        bool live = false;
        bool running = false; // inside a resume: destruction must wait
        bool stopRequested = false;
        uint64_t waitSerial = 0; // matches exactly one queue entry
    };
    struct Due {
        double at;
        uint64_t order; // FIFO among equal due times
        uint32_t index;
        uint32_t generation;
        uint64_t serial;
        bool operator>(const Due& o) const { return at != o.at ? at > o.at : order > o.order; }
    };
    using MinHeap = std::priority_queue<Due, std::vector<Due>, std::greater<Due>>;

    void resumeRoutine(uint32_t index);
    void queueWait(uint32_t index);
    void freeRoutine(uint32_t index);
    bool entryCurrent(const Due& d) const;
    void freeTimer(uint32_t index);

    const Clock& m_clock;
    std::vector<Timer> m_timers;
    std::vector<uint32_t> m_freeTimers;
    MinHeap m_timerHeap;
    std::vector<RoutineSlot> m_routines;
    std::vector<uint32_t> m_freeRoutines;
    MinHeap m_gameWaits;
    MinHeap m_realWaits;
    std::vector<Due> m_nextFrame;
    std::vector<Due> m_untilWaits;
    uint64_t m_order = 0;
    uint64_t m_serial = 0;
    int m_liveRoutines = 0;
    int m_liveTimers = 0;
    // Slots per owner, so per-behaviour queries cost the behaviour's own count.
    std::unordered_map<uint64_t, std::vector<uint32_t>> m_timersByOwner;
    std::unordered_map<uint64_t, std::vector<uint32_t>> m_routinesByOwner;
};

} // namespace engine
