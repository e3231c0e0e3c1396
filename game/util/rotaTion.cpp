/*
 * Scales the turn by the frame's game time, so the speed does not depend on the frame rate: axis
 * (0, 1, 0) at Speed 20 turns 10 degrees in half a second.
 */
#include "game/util/rotaTion.h"

#include "engine/core/Engine.h"

namespace game {

void rotaTion::update() {
    transform().rotate(RotaeAxis * (engine().clock().deltaTime() * Speed));
}

} // namespace game
