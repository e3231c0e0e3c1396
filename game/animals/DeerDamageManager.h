#pragma once
// DisablingCmponent() (a scene binding) switches off every box collider on its own object.
#include "engine/anim/Anim.h"
#include "engine/core/Behaviour.h"

namespace game {

class DeerDamageManager : public engine::Behaviour {
public:
    DeerDamageManager();

    engine::Ref<engine::Animation> Anim; // its own object's when empty at start

    void DisablingCmponent();

protected:
    void start() override;
};

} // namespace game
