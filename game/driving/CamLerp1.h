#pragma once
// CamLerp with a cycling GetCount: each call targets the next of the first three viewpoints
// (0, 1, 2, 0, ...), without restarting the glide.
#include "game/driving/GlideRig.h"

namespace game {

class CamLerp1 : public GlideRig {
public:
    CamLerp1();

    engine::Ref<engine::GameObject> parent; // scene-set: its children are the viewpoints

    void OnNext();
    void OnPrevious();
    void GetCount();
    engine::Transform* GetNextPosition();

    int viewpointCount() const override;
    engine::Transform* viewpoint(int n) const override;
    void checkReferences(engine::ReferenceCheck& check) const override;
};

} // namespace game
