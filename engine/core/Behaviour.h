#pragma once
// Behaviour: a component with named operations, timer calls and routines. The game's classes
// derive from it.
//
//   class gameHandler : public engine::Behaviour {
//   public:
//       gameHandler() {
//           registerOp("ShowLevelComplete", [this] { ShowLevelComplete(); });
//           registerRoutine("LoadAsync", [this] { return LoadAsync(); });
//       }
//   };
//
// Timer calls run on the game clock: they hold while the time scale is 0, keep their schedule
// when the object is deactivated, and are dropped when the behaviour is destroyed. Asking for a
// name the class has not registered logs the class and the name and does nothing else.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/time/Routine.h"

namespace engine {

// Identifies one running routine. Reads as not running once it ends or is stopped.
struct RoutineId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool isNull() const { return generation == 0; }
    bool operator==(const RoutineId&) const = default;
};

class Behaviour : public Component {
public:
    // Runs a registered operation now (scene wiring: buttons, other components).
    // Returns false, with a log line, for an unknown name.
    bool call(std::string_view op);
    bool call(std::string_view op, int argument);
    bool hasOp(std::string_view op) const;
    // With the given form: plain, or taking one integer (an index).
    bool hasOp(std::string_view op, bool takesIndex) const;

    // Scene wiring (a button's click handler made for one of this behaviour's operations): an
    // operation it lacks, in that form, is remembered and reported by the scene's reference check,
    // so a scene build catches the typo rather than the first click.
    void noteWiredOp(std::string_view op, bool takesIndex);
    void checkWiring(ReferenceCheck& check) const;

    // Timer calls, on the game clock. Delays are in seconds; negative delays count as 0.
    void invoke(std::string_view op, float delay);
    // First call after `first` seconds, then every `period` seconds (period must be > 0).
    void invokeRepeating(std::string_view op, float first, float period);
    void cancelInvoke(std::string_view op);
    void cancelInvoke();
    bool isInvoking(std::string_view op) const;
    bool isInvoking() const;

    // Routines. The first step runs at once. Starting one on an inactive object logs a warning
    // and returns a null id.
    RoutineId startRoutine(std::string_view name);         // a registered routine, stoppable by name
    RoutineId startRoutine(Routine routine, std::string name = {});
    void stopRoutine(std::string_view name);               // every running routine of that name
    void stopRoutine(RoutineId id);
    void stopAllRoutines();
    bool isRunning(RoutineId id) const;
    int runningRoutineCount() const;

protected:
    Behaviour() = default;
    ~Behaviour() override;

    void registerOp(std::string name, std::function<void()> op);
    void registerOp(std::string name, std::function<void(int)> op);
    void registerRoutine(std::string name, std::function<Routine()> factory);

    void onObjectDeactivated() override;
    void onBeforeDelete() override;

private:
    friend class Scheduler;
    struct Op {
        std::string name;
        std::function<void()> plain;
        std::function<void(int)> withInt;
    };
    struct RoutineFactory {
        std::string name;
        std::function<Routine()> make;
    };
    const Op* findOp(std::string_view name) const;
    void reportUnknown(std::string_view what, std::string_view name) const;

    std::vector<Op> m_ops;
    std::vector<RoutineFactory> m_routineFactories;
    std::vector<std::string> m_unknownWiredOps; // as reported: "\"name\"" or "\"name\"(index)"
};

} // namespace engine
