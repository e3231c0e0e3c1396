#pragma once
// Desktop pieces every scene with buttons shares: the keyboard and controller focus ring, and the
// way back out of each panel with Escape (the pause and back key) or a controller's B.
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace content {

// Adds the focus navigator (Tab, arrows, d-pad and left stick move a visible ring over the buttons;
// Enter or A press the one it is on) on a canvas of its own above the scene's widgets.
void addFocusRing(engine::Scene& scene);

// A panel's way back: the button (a path in the scene) that the back key presses while it shows,
// and the panel it leads out of ("" when the button sits inside the panel it closes).
struct BackWay {
    std::string button;
    std::string panel{};
};

// Marks each button as its panel's way back (engine::BackButton): Escape and B then go back one
// level at a time, the panel opened last first. A path that names no button is a scene error:
// the build stops with the path.
void addBackWays(engine::Scene& scene, const std::vector<BackWay>& ways);

// The menu's ways back: the shop and the level selection (their header BACK), the settings, the
// quality dialog, the controls panel, the garage, the rate-us prompt and the exit dialog. The
// main menu's own back key stays the menu's (its rate-us prompt).
void addMenuBackWays(engine::Scene& scene);

// The lodge's: its store, its rounds' locked notice, its hunt board, and the lodge itself (BACK to
// the menu) when nothing is open over it.
void addLodgeBackWays(engine::Scene& scene);

} // namespace content
