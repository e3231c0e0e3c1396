/*
 * Turns the enabling of its object into one FadeImg call.
 */
#include "game/story/KillCamFlash.h"

#include "game/story/CameraFaider.h"

namespace game {

void KillCamFlash::onEnable() {
    if (CameraFaider* f = faider.get()) f->FadeImg();
}

} // namespace game
