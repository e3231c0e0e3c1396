/*
 * Applies one fixed step per update: 60 frames a second give 120 degrees.
 */
#include "game/util/RotationScript.h"

namespace game {

void RotationScript::update() {
    transform().rotate({0, 0, kDegreesPerFrame});
}

} // namespace game
