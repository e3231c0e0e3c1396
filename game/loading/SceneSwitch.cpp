/*
 * Arms a timer at start that calls the switch by its registered name, so both strings must match.
 */
#include "game/loading/SceneSwitch.h"

#include "engine/core/Engine.h"

namespace game {

SceneSwitch::SceneSwitch() {
    registerOp("Switch", [this] { Switch(); });
}

void SceneSwitch::start() {
    invoke("Switch", static_cast<float>(time));
}

void SceneSwitch::Switch() {
    engine().loadScene(1);
}

} // namespace game
