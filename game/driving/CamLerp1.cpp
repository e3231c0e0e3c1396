/*
 * Feeds the children of one parent object to the shared glide rig, like CamLerp, but registers a
 * GetCount that takes no number and advances the target itself.
 */
#include "game/driving/CamLerp1.h"

namespace game {

CamLerp1::CamLerp1() {
    registerOp("OnNext", [this] { OnNext(); });
    registerOp("OnPrevious", [this] { OnPrevious(); });
    registerOp("GetCount", [this] { GetCount(); });
    registerOp("GetNextPosition", [this] { GetNextPosition(); });
}

void CamLerp1::OnNext() { stepNext(); }
void CamLerp1::OnPrevious() { stepPrevious(); }
// From 1 the sum is 2 and is kept; from 2 it is 3, so num returns to 0. The limit is fixed and
// does not follow viewpointCount().
void CamLerp1::GetCount() { num = num + 1 > 2 ? 0 : num + 1; }
engine::Transform* CamLerp1::GetNextPosition() { return nextPosition(); }
int CamLerp1::viewpointCount() const { return childCount(parent); }
engine::Transform* CamLerp1::viewpoint(int n) const { return childViewpoint(parent, n); }
void CamLerp1::checkReferences(engine::ReferenceCheck& check) const { check.require(*this, "parent", parent); }

} // namespace game
