/*
 * Offers a one-step load of the first scene in build order as a named operation.
 */
#include "game/loading/MiniGameIndex.h"

#include "engine/core/Engine.h"

namespace game {

MiniGameIndex::MiniGameIndex() {
    registerOp("LoadScene", [this] { LoadScene(); });
}

void MiniGameIndex::LoadScene() {
    engine().loadScene(0);
}

} // namespace game
