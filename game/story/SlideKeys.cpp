/*
 * Calls the show's key polling once per update, if a show is set.
 */
#include "game/story/SlideKeys.h"

#include "game/story/SlideManager.h"

namespace game {

void SlideKeys::update() {
    if (SlideManager* s = show.get()) s->ListenForInput();
}

} // namespace game
