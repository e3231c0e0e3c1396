#include "game/hunt/OutOfBullets.h"

#include <algorithm>

#include "game/hunt/gameHandler.h"
#include "game/state/GameManager.h"

namespace game {

void OutOfBullets::update() {
    gameHandler* handler = gameHandler::_instancee.get();
    const GameManager& gm = GameManager::Instance();
    const bool out = handler && gameHandler::ObjDone && !handler->isComleted && !handler->bulletsFailed &&
                     !gm.GameStoped && gm.BulletsCounter > gm.TotalBullets && gm.KillTotal() < gm.TotalDeerToKill;
    if (!out) {
        m_heldFor = 0;
        return;
    }
    m_heldFor += engine().clock().deltaTime();
    if (m_heldFor < std::clamp(Grace, 0.0f, 10.0f)) return;
    m_heldFor = 0;
    handler->bulletsFailed = true;
    if (handler->FLAG != 0) {
        handler->SHowLevelFail();
        return;
    }
    // The offer is open: the countdown waits for the player's choice (taking the bullets starts
    // the clock again).
    engine().clock().setTimeScale(0);
}

} // namespace game
