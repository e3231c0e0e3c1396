#pragma once
// Glides its camera between the children of `parent` (in child order) with next and previous
// buttons; every step starts slowly again and arrives within `time2reach` seconds (see GlideRig).
#include "game/driving/GlideRig.h"

namespace game {

class CamLerp : public GlideRig {
public:
    CamLerp();

    engine::Ref<engine::GameObject> parent; // scene-set: its children are the viewpoints

    void OnNext();
    void OnPrevious();
    void GetCount(int NUM) { num = NUM; }
    engine::Transform* GetNextPosition();

    int viewpointCount() const override;
    engine::Transform* viewpoint(int n) const override;
    void checkReferences(engine::ReferenceCheck& check) const override;
};

} // namespace game
