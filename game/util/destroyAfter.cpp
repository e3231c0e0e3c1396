/*
 * Adds up frame time and destroys the object at the first update that reaches destroyTime.
 */
#include "game/util/destroyAfter.h"

#include "engine/core/Engine.h"

namespace game {

void destroyAfter::update() {
    timer += engine().clock().deltaTime();
    if (timer >= destroyTime) gameObject().destroy();
}

} // namespace game
