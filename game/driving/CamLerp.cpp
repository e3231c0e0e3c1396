/*
 * Feeds the children of one parent object to the shared glide rig as its viewpoints, and registers
 * the stepping calls as named operations that forward to the rig.
 */
#include "game/driving/CamLerp.h"

namespace game {

CamLerp::CamLerp() {
    registerOp("OnNext", [this] { OnNext(); });
    registerOp("OnPrevious", [this] { OnPrevious(); });
    // The number goes straight into num, with no range check and no stepNext() or stepPrevious()
    // call.
    registerOp("GetCount", [this](int n) { GetCount(n); });
    registerOp("GetNextPosition", [this] { GetNextPosition(); });
}

void CamLerp::OnNext() { stepNext(); }
void CamLerp::OnPrevious() { stepPrevious(); }
engine::Transform* CamLerp::GetNextPosition() { return nextPosition(); }
int CamLerp::viewpointCount() const { return childCount(parent); }
engine::Transform* CamLerp::viewpoint(int n) const { return childViewpoint(parent, n); }
void CamLerp::checkReferences(engine::ReferenceCheck& check) const { check.require(*this, "parent", parent); }

} // namespace game
