#pragma once
// Every time its object is enabled, switches OnOBJ on after Delay seconds of game time (the wait
// holds while the game clock is stopped). Disabling the object or the component first cancels the
// wait; enabling it again starts a new one.
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace game {

class DelayEnableAds : public engine::Behaviour {
public:
    DelayEnableAds();

    float Delay = 0;                   // seconds of game time, >= 0
    engine::Ref<engine::GameObject> OnOBJ;

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    engine::Routine enableLater();
};

} // namespace game
