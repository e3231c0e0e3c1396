#pragma once
// Desktop pieces every scene with buttons shares: the keyboard and controller focus ring.
#include "engine/core/Engine.h"

namespace content {

// Adds the focus navigator (Tab, arrows, d-pad and left stick move a visible ring over the buttons;
// Enter or A press the one it is on) on a canvas of its own above the scene's widgets.
void addFocusRing(engine::Scene& scene);

} // namespace content
