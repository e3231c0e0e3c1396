#pragma once
// The action camera's physical bullet: flies along its own forward axis on the game clock. A
// collision with an animal (tag "Enemy", or a tag containing "Opponent") counts the kill, slows
// the clock and ends the action sequence; with DestroyOnHit it also stops on "Finish" objects and
// on the object named "Terrain" without counting anything.
//
// The template needs a collider on a dynamic Rigidbody without gravity (collisions are reported
// only where a dynamic body takes part); the bullet is moved through its transform.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/physics/Physics.h"

namespace game {

class BulletTravel : public engine::Behaviour {
public:
    // Set in the template.
    std::string BloodPAaarticles;  // prefab: blood at the contact point with an animal
    float DestroyTimeScale = 0.2f; // time scale on contact with an animal
    float BulletSpeed = 10;        // units per game second along the bullet's forward axis
    float Distance = 0;            // from the start point, updated every fixed step
    float DestroyTime = 0;         // game seconds of life left
    bool isLastPartActive = false; // from contact with an animal until the final part's timer ends
    bool DestroyOnHit = true;      // stops on "Finish" objects and on the terrain
    float fromDistance = 0;        // selects the action camera's last-step threshold

    void onCollisionEnter(const engine::Collision& collision) override;

protected:
    void start() override;
    void update() override;
    void fixedUpdate() override;

private:
    engine::Vec3 Startingpoint{0};
};

} // namespace game
