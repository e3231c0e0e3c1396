#pragma once
// Turns its object about the world's vertical axis through `roteAround` at `angle` degrees per
// second of game time (a showcase orbit).
#include "engine/core/Behaviour.h"

namespace game {

class cameraRotate : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> roteAround; // the orbit centre
    engine::Ref<engine::GameObject> NearObject; // not used
    float angle = 90;                           // degrees per second
    float Speed = 10;                           // not used

    void checkReferences(engine::ReferenceCheck& check) const override { check.require(*this, "roteAround", roteAround); }

protected:
    void update() override;
};

} // namespace game
