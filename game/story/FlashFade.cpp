/*
 * Works out the alpha afresh each frame from the total elapsed time: at 0.3 of 0.6 seconds it is
 * 0.85 x 0.5 = 0.425.
 */
#include "game/story/FlashFade.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace game {

void FlashFade::onEnable() { m_elapsed = 0; }

void FlashFade::update() {
    m_elapsed += engine().clock().deltaTime();
    if (engine::Image* i = image.get()) {
        engine::Color c = i->color();
        c.a = kStartAlpha * std::max(0.0f, 1 - m_elapsed / std::max(seconds, 1e-3f));
        i->setColor(c);
    }
}

} // namespace game
