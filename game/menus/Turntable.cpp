/*
 * Turns by speed times real frame time: 25 degrees per second makes a full turn in 14.4 seconds.
 */
#include "game/menus/Turntable.h"

#include "engine/core/Engine.h"

namespace game {

void Turntable::update() { transform().rotate({0, degreesPerSecond * engine().clock().unscaledDeltaTime(), 0}); }

} // namespace game
