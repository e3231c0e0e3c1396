/*
 * Launches the registered SwitchOff routine from start, not on enable, so switching the object on
 * again begins no new wait.
 */
#include "game/util/offSelf.h"

namespace game {

offSelf::offSelf() {
    registerRoutine("SwitchOff", [this] { return SwitchOff(); });
}

void offSelf::start() {
    startRoutine("SwitchOff");
}

engine::Routine offSelf::SwitchOff() {
    co_await engine::seconds(destroyTimer);
    gameObject().setActive(false);
}

} // namespace game
