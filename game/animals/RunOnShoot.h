#pragma once
// A scenery animal whose DeerDeath() (a scene binding) plays its clip Death1 and counts a body
// kill, once.
#include "engine/anim/Anim.h"
#include "engine/core/Behaviour.h"

namespace game {

class RunOnShoot : public engine::Behaviour {
public:
    RunOnShoot();

    engine::Ref<engine::Animation> Anim; // its own object's when empty at start
    engine::ClipPtr Death1;

    void DeerDeath();

    static constexpr float kFadeSeconds = 0.3f;

protected:
    void start() override;

private:
    bool m_dead = false;
};

} // namespace game
