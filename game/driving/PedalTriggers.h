#pragma once
// A game controller's pedals for the pickup: while the pickup is driven, the right trigger is the
// throttle and the left trigger pulls back (the "Vertical" axis the controller reads is the right
// trigger less the left), and the controller's top face button is the view button (held or
// tapped). While neither trigger is pressed the axis is left to the keys and the stick.
#include "engine/core/Behaviour.h"

namespace game {

class car;

class PedalTriggers : public engine::Behaviour {
public:
    engine::Ref<car> vehicle; // scene-set
    float deadZone = 0.05f;   // trigger travel that counts as released

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void update() override;
    void onDisable() override;

private:
    bool m_writing = false;
    bool m_viewHeld = false;
};

} // namespace game
