#pragma once
// The driving camera: it follows whichever outside view of the pickup is current (the views of
// its `car`), easing toward it so bumps and turns do not shake the picture. In the cab view (view
// 1) the pickup places the camera itself and this does nothing. It starts on the view when it is
// enabled; after that it covers the share 1 - e^(-stiffness x dt) of the way each frame.
#include "engine/core/Behaviour.h"

namespace game {

class car;

class PickupFollowCamera : public engine::Behaviour {
public:
    engine::Ref<car> vehicle; // scene-set
    float stiffness = 5;      // per second of game time

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void onEnable() override;
    void lateUpdate() override;

private:
    engine::Transform* currentView() const;
};

} // namespace game
