#pragma once
// What the driver hears and reads: the engine note (pitch rising with speed, a little more under
// throttle), tyre skid while braking hard or turning sharply at speed, and the speed read-out
// ("42 km/h"). Silent while the pickup's controller is off.
#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace game {

class car;

class PickupFeedback : public engine::Behaviour {
public:
    engine::Ref<car> vehicle;                  // scene-set
    engine::Ref<engine::AudioSource> engineSound; // a looping engine clip
    engine::Ref<engine::AudioSource> skidSound;   // a looping skid clip
    engine::Ref<engine::Label> speedText;
    float skidBrakeSpeed = 12;  // km/h: braking above this skids
    float skidTurnSpeed = 35;   // km/h: steering past 60% of the lock above this skids

    // The engine pitch for a speed (km/h) and throttle (-1..1).
    static float enginePitch(float kmh, float throttle);
    bool skidding() const { return m_skidding; }

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void update() override;
    void onDisable() override;

private:
    bool m_skidding = false;
};

} // namespace game
