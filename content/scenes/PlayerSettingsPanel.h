#pragma once
// The player-settings panel of the menu: look, scope, crosshair, window, frame rate, volumes and
// the keys of every action, opened from the settings panel.
#include "content/scenes/Widgets.h"

namespace content {

// Adds the "CONTROLS" button to `settingsPanel` and the panel it opens under `root`.
void buildPlayerSettings(Scene& scene, Transform* root, GameObject& settingsPanel);

} // namespace content
