#pragma once
// A crowd for the frame benchmark: herd animals walking square routes around the middle of the
// running hunt scene, built the way the scene builds its own herds.
#include <cstdint>

#include "engine/core/Engine.h"

namespace sim {

void addPatrollingHerd(engine::Engine& engine, int count, uint32_t seed = 1);

} // namespace sim
