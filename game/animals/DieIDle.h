#pragma once
// A scenery animal with a skeletal animator: while Dead, it sets the animator trigger "Dead", is
// tagged "Dead" and, when DeerDied + TotalDeerToKillByHeadShot meets the target, shows its kill
// camera (child 2) 1.8 s of game time later.
#include "engine/anim/Anim.h"
#include "engine/core/Behaviour.h"

namespace game {

class DieIDle : public engine::Behaviour {
public:
    DieIDle();

    bool Dead = false;
    engine::Ref<engine::Animator> Anim; // optional: without it only the tag and camera follow

    void Cameraa();

    static constexpr float kKillCameraDelay = 1.8f;

protected:
    void update() override;

private:
    bool m_warnedNoAnimator = false;
};

} // namespace game
