#pragma once
// A trigger zone that shows a control button while a collider whose tag contains "Player" is
// inside it ("Player", "PlayerPickup", ...), and hides it when that collider leaves. Other
// colliders are ignored. Goes on the object of the trigger collider.
#include "engine/core/Behaviour.h"

namespace game {

class controleHnadler : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> ControleButton; // scene-set

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    void checkReferences(engine::ReferenceCheck& check) const override;
};

} // namespace game
