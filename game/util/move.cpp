/*
 * Steps along local z by speed times frame time: 5 over 0.02 s is 0.1 m.
 */
#include "game/util/move.h"

#include "engine/core/Engine.h"

namespace game {

void move::update() {
    transform().translate({0, 0, speed * engine().clock().deltaTime()});
}

} // namespace game
