#pragma once
// The switch between the two control modes of a driving scene: the rifleman on foot and the
// driver of the pickup. ShiftControles toggles the mode kept in GameManager::IsSniperControls
// (true while driving): going to driving hides the rifleman, frees the pickup's body and turns its
// controller on; going back places the rifleman at PlayerPsition, freezes the pickup where it
// stopped and turns its controller off. Each way, one control set is shown and the other hidden.
#include <vector>

#include "engine/core/Behaviour.h"

namespace game {

class PlayersControles : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    PlayersControles();

    // Scene-set.
    std::vector<ObjectRef> PickUpControles; // shown while driving
    ObjectRef PickUp;                       // carries the Rigidbody and the `car`
    std::vector<ObjectRef> SniperControles; // shown while on foot
    ObjectRef Sniper;                       // not used by the switch
    ObjectRef PlayerPsition;                // where the rifleman steps out
    ObjectRef Player;                       // the rifleman rig

    void ShiftControles();

    void checkReferences(engine::ReferenceCheck& check) const override;
};

} // namespace game
