#pragma once
// The blood of a hit: the "Blood" prefab that the shooting code puts on an animal at the hit point.
#include "engine/core/Engine.h"

namespace content {

// A short burst of drops (lighter at low quality, with streaking droplets above it), then a wound
// on the part that was hit and a pool spreading on the ground below; the burst's object goes after
// 3 s, the marks stay.
engine::GameObject& buildBlood(engine::Scene& scene, engine::Transform* parent);

} // namespace content
