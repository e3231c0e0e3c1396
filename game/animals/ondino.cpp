/*
 * Keeps one model of a list visible by hiding all of them and then showing the chosen one.
 * Enabling the object raises firstTime, which makes the next OnSpecficDino() call take its index
 * from the saved level instead of its argument.
 */
#include "game/animals/ondino.h"

#include "engine/core/Log.h"
#include "game/state/GameManager.h"
#include "game/util/Scene.h"

namespace game {

ondino::ondino() {
    registerOp("OnSpecficDino", std::function<void(int)>([this](int no) { OnSpecficDino(no); }));
}

void ondino::onEnable() {
    firstTime = true;
    OnSpecficDino(GameManager::Instance().GetLevelUnlock());
}

void ondino::OnSpecficDino(int no) {
    GameManager& gm = GameManager::Instance();
    if (firstTime) {
        // The first call after enabling counts levels from 1; a fresh save has level 1 unlocked.
        if (gm.GetLevelUnlock() <= 0) gm.SetLevelUnlock();
        // With level 3 unlocked, num becomes 3 and Dinos[2] is shown; a later OnSpecficDino(2)
        // shows the same model with num at 2.
        num = gm.GetLevelUnlock();
        showOnly(num - 1);
        firstTime = false;
    } else {
        num = no;
        showOnly(no);
    }
}

void ondino::showOnly(int index) {
    for (const auto& dino : Dinos)
        hide(dino);
    // Everything is already hidden here, so a bad index or an empty entry leaves no model visible.
    if (index < 0 || static_cast<size_t>(index) >= Dinos.size() || !Dinos[static_cast<size_t>(index)]) {
        engine::logError("ondino on '{}': Dinos has no model at index {} ({} entries)", gameObject().path(),
                         index, Dinos.size());
        return;
    }
    show(Dinos[static_cast<size_t>(index)]);
}

} // namespace game
