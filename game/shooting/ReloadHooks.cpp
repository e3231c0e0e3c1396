/*
 * Registers two named ops for the reload clip's events; both end in forward(), which calls the
 * same name on the play screen if one is found.
 */
#include "game/shooting/ReloadHooks.h"

#include "engine/core/Engine.h"
#include "game/hunt/PlayScreenController.h"
#include "game/menus/SoundManager.h"

namespace game {

ReloadHooks::ReloadHooks() {
    registerOp("ReloadStarted", [this] {
        SoundManager::instance().ReloadGun();
        forward("ReloadStarted");
    });
    registerOp("ReloadFinished", [this] { forward("ReloadFinished"); });
}

void ReloadHooks::forward(const char* op) {
    if (auto* screen = engine().findObjectOfType<PlayScreenController>()) screen->call(op);
}

} // namespace game
