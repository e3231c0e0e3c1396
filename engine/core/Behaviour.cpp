/*
 * Keeps a component's operations and routines in lists searched by name, and hands all timing to
 * the engine's scheduler. Derived classes fill the lists through registerOp and registerRoutine;
 * call, invoke and startRoutine look a name up and log an error when it is missing. A timer stores
 * the name rather than the function, so it goes back through call when it falls due. noteWiredOp
 * compares a wiring with the operations registered so far and checkWiring reports the misses
 * later, so operations must be registered before they are wired.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

Behaviour::~Behaviour() = default;

// One name can hold both a plain and an index form. Registering a form again replaces just that
// form, so "Open" registered plain and then with an int is one entry with both functions set.
void Behaviour::registerOp(std::string name, std::function<void()> op) {
    for (Op& o : m_ops)
        if (o.name == name) {
            o.plain = std::move(op);
            return;
        }
    m_ops.push_back({std::move(name), std::move(op), {}});
}

void Behaviour::registerOp(std::string name, std::function<void(int)> op) {
    for (Op& o : m_ops)
        if (o.name == name) {
            o.withInt = std::move(op);
            return;
        }
    m_ops.push_back({std::move(name), {}, std::move(op)});
}

void Behaviour::registerRoutine(std::string name, std::function<Routine()> factory) {
    for (RoutineFactory& f : m_routineFactories)
        if (f.name == name) {
            f.make = std::move(factory);
            return;
        }
    m_routineFactories.push_back({std::move(name), std::move(factory)});
}

const Behaviour::Op* Behaviour::findOp(std::string_view name) const {
    for (const Op& o : m_ops)
        if (o.name == name) return &o;
    return nullptr;
}

void Behaviour::reportUnknown(std::string_view what, std::string_view name) const {
    logError("{} on {}: no {} named \"{}\"", typeName(), gameObject().path(), what, name);
}

bool Behaviour::hasOp(std::string_view op) const { return findOp(op) != nullptr; }

bool Behaviour::hasOp(std::string_view op, bool takesIndex) const {
    const Op* o = findOp(op);
    // An entry exists as soon as either form is registered, so the function asked for is tested
    // too.
    return o && (takesIndex ? static_cast<bool>(o->withInt) : static_cast<bool>(o->plain));
}

void Behaviour::noteWiredOp(std::string_view op, bool takesIndex) {
    if (hasOp(op, takesIndex)) return;
    // The form is part of the text: a missing plain "Open" and a missing "Open"(index) are two
    // problems, while the same miss from several buttons is kept once.
    std::string entry = takesIndex ? fmt::format("\"{}\"(index)", op) : fmt::format("\"{}\"", op);
    for (const std::string& known : m_unknownWiredOps)
        if (known == entry) return;
    m_unknownWiredOps.push_back(std::move(entry));
}

void Behaviour::checkWiring(ReferenceCheck& check) const {
    for (const std::string& op : m_unknownWiredOps) check.report(*this, fmt::format("has no operation {} that is wired to it", op));
}

bool Behaviour::call(std::string_view op) {
    const Op* o = findOp(op);
    if (!o || !o->plain) {
        reportUnknown("operation", op);
        return false;
    }
    auto fn = o->plain; // the operation may register others and move the list
    fn();
    return true;
}

bool Behaviour::call(std::string_view op, int argument) {
    const Op* o = findOp(op);
    if (!o || !o->withInt) {
        reportUnknown("operation taking an index", op);
        return false;
    }
    auto fn = o->withInt;
    fn(argument);
    return true;
}

void Behaviour::invoke(std::string_view op, float delay) {
    const Op* o = findOp(op);
    if (!o || !o->plain) {
        reportUnknown("timer call", op);
        return;
    }
    std::string name(op);
    // The lookup above catches a bad name at once. When due, call looks it up again, so an
    // operation re-registered in the meantime runs its new function. The trailing 0 is the period:
    // no repeat.
    engine().scheduler().schedule(*this, name, [this, name] { call(name); }, delay, 0);
}

void Behaviour::invokeRepeating(std::string_view op, float first, float period) {
    const Op* o = findOp(op);
    if (!o || !o->plain) {
        reportUnknown("timer call", op);
        return;
    }
    // Written as a negated test so that a NaN period is caught along with 0 and negative ones.
    if (!(period > 0)) {
        logError("{} on {}: repeating timer call \"{}\" needs a period above 0 (got {}); it runs once",
                 typeName(), gameObject().path(), op, period);
        invoke(op, first);
        return;
    }
    std::string name(op);
    engine().scheduler().schedule(*this, name, [this, name] { call(name); }, first, period);
}

void Behaviour::cancelInvoke(std::string_view op) { engine().scheduler().cancel(*this, op); }
void Behaviour::cancelInvoke() { engine().scheduler().cancelAll(*this); }
bool Behaviour::isInvoking(std::string_view op) const { return engine().scheduler().isScheduled(*this, op); }
bool Behaviour::isInvoking() const { return engine().scheduler().hasAny(*this); }

RoutineId Behaviour::startRoutine(std::string_view name) {
    for (const RoutineFactory& f : m_routineFactories)
        if (f.name == name) return startRoutine(f.make(), std::string(name));
    reportUnknown("routine", name);
    return {};
}

RoutineId Behaviour::startRoutine(Routine routine, std::string name) {
    // The behaviour's own enabled flag is not tested here, so a disabled behaviour on an active
    // object can still start routines.
    if (!gameObject().activeInHierarchy() || isDestroyed()) {
        logWarning("{} on {}: routine \"{}\" not started: the object is inactive", typeName(),
                   gameObject().path(), name);
        return {};
    }
    return engine().scheduler().start(*this, std::move(name), std::move(routine));
}

void Behaviour::stopRoutine(std::string_view name) { engine().scheduler().stop(*this, name); }
void Behaviour::stopRoutine(RoutineId id) { engine().scheduler().stop(id); }
void Behaviour::stopAllRoutines() { engine().scheduler().stopAll(*this); }
bool Behaviour::isRunning(RoutineId id) const { return engine().scheduler().isRunning(id); }
int Behaviour::runningRoutineCount() const { return engine().scheduler().runningCount(*this); }

void Behaviour::onObjectDeactivated() { stopAllRoutines(); }

void Behaviour::onBeforeDelete() {
    // Timer callbacks hold a plain pointer to this behaviour, so they must be dropped before its
    // memory goes.
    engine().scheduler().cancelAll(*this);
    engine().scheduler().stopAll(*this);
}

} // namespace engine
