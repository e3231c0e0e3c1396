#pragma once
// Switches on every object of `effects` Time game seconds after it starts, through the timer call
// "OnObjects": effects that begin late. Missing entries are skipped with one log line.
#include <vector>

#include "engine/core/Behaviour.h"

namespace game {

class startAfterTime : public engine::Behaviour {
public:
    startAfterTime();

    std::vector<engine::Ref<engine::GameObject>> effects;
    float Time = 2; // game seconds

    void OnObjects();

protected:
    void start() override;
};

} // namespace game
