/*
 * Defers the switching on by name: the constructor registers OnObjects as an operation, and start
 * asks for that name after Time seconds.
 */
#include "game/util/startAfterTime.h"

#include "engine/core/Log.h"

namespace game {

startAfterTime::startAfterTime() {
    // The string must stay the same as the one start passes to invoke.
    registerOp("OnObjects", [this] { OnObjects(); });
}

void startAfterTime::start() {
    invoke("OnObjects", Time);
}

void startAfterTime::OnObjects() {
    int missing = 0;
    for (const auto& effect : effects) {
        // A missing entry is only counted, so the effects after it are still switched on.
        if (engine::GameObject* o = effect.get()) o->setActive(true);
        else ++missing;
    }
    if (missing > 0)
        engine::logWarning("startAfterTime on '{}': {} of {} effects are missing and were skipped", gameObject().path(), missing,
                           effects.size());
}

} // namespace game
