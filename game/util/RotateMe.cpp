/*
 * Scales Speed by the frame time: 90 gives a quarter turn per game second.
 */
#include "game/util/RotateMe.h"

#include "engine/core/Engine.h"

namespace game {

void RotateMe::update() {
    transform().rotate({Speed * engine().clock().deltaTime(), 0, 0});
}

} // namespace game
