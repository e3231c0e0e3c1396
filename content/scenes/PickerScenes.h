#pragma once
// The hunter's pickers: "main-styled", a carousel of the three hunters with Previous, Next and
// Pick, and "main-styled-selected-char", the picked hunter on a turning showcase with Back. Both
// have a MENU button back to the main menu. The hunter picked last is the one the hunts show.
// BROWSE in "main-styled" opens "main", the plain carousel of the same hunters.
#include "engine/core/Engine.h"

namespace content {

inline constexpr const char* kPickerScene = "main-styled";
inline constexpr const char* kPickedScene = "main-styled-selected-char";
inline constexpr const char* kBrowseScene = "main"; // the plain carousel: look the hunters over, pick nothing

// The prefab name of hunter `index` ("HunterRanger", ...).
std::string hunterPrefab(int index);

// Registers the hunters' prefabs and the two scenes (after the game's other scenes).
void registerPickerScenes(engine::Engine& engine);

} // namespace content
