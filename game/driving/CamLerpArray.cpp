/*
 * Points the shared glide rig at one entry of an array, chosen by the saved level on enabling and
 * by the caller's number afterwards.
 */
#include "game/driving/CamLerpArray.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/state/GameManager.h"
#include "game/util/Scene.h"

namespace game {

CamLerpArray::CamLerpArray() {
    time2reach = 200;
    registerOp("GetCount", [this](int n) { GetCount(n); });
}

engine::Transform* CamLerpArray::viewpoint(int n) const {
    if (n < 0 || n >= viewpointCount() || !parent[static_cast<size_t>(n)]) return nullptr;
    return &parent[static_cast<size_t>(n)]->transform();
}

void CamLerpArray::GetCount(int no) {
    if (firstTime) {
        no = GameManager::Instance().GetLevelUnlock() - 1;
        firstTime = false;
    }
    // Only the range is checked: an empty entry is still accepted as num, and viewpoint() then
    // returns null for it.
    if (no < 0 || no >= viewpointCount()) {
        engine::logWarning("CamLerpArray on '{}': no viewpoint {} ({} viewpoints); keeping viewpoint {}", gameObject().path(), no,
                           viewpointCount(), num);
        return;
    }
    num = no;
}

void CamLerpArray::onEnable() {
    // This must come before the call below: with level 3 unlocked, GetCount(3) is then turned into
    // index 2.
    firstTime = true;
    GetCount(GameManager::Instance().GetLevelUnlock());
    show(Dinos);
}

} // namespace game
