#pragma once
// The hunter on foot: "Horizontal" turns him (degrees per second of game time), "Vertical" walks
// him forward or back along his heading, and his eye stays `eyeHeight` above the ground. Used in
// the levels where he starts beside the pickup and has yet to reach his stand.
#include "engine/core/Behaviour.h"
#include "engine/physics/Terrain.h"

namespace game {

class HunterWalk : public engine::Behaviour {
public:
    engine::Ref<engine::Terrain> ground; // scene-set; without it the hunter keeps his height
    float walkSpeed = 3.5f;              // m/s at full stick
    float turnSpeed = 90;                // degrees per second at full stick
    float eyeHeight = 1.6f;              // metres above the ground

    float heading = 0; // degrees about the vertical, read from the hunter when enabled

protected:
    void onEnable() override;
    void update() override;
};

} // namespace game
