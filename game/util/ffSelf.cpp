#include "game/util/ffSelf.h"

namespace game {

ffSelf::ffSelf() {
    registerRoutine("SwitchOff", [this] { return SwitchOff(); });
}

void ffSelf::onEnable() {
    // Only one wait at a time: enabling the component again restarts it.
    stopRoutine("SwitchOff");
    startRoutine("SwitchOff");
}

void ffSelf::onDisable() {
    stopRoutine("SwitchOff");
}

engine::Routine ffSelf::SwitchOff() {
    co_await engine::seconds(offtime);
    gameObject().setActive(false);
}

} // namespace game
