#pragma once
// Destroys its object once it has lived destroyTime game seconds: blood, dust, muzzle smoke.
#include "engine/core/Behaviour.h"

namespace game {

class destroyAfter : public engine::Behaviour {
public:
    float destroyTime = 5; // game seconds; 0 destroys the object in its first frame
    float timer = 0;       // game seconds lived so far

protected:
    void update() override;
};

} // namespace game
