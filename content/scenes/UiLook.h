#pragma once
// The interface's visual language laid over the built menus and hunt screens: icons beside the
// captions and read-outs, the type faces, modal dialogs (one at a time, an opaque card on a
// dimmed screen that dims the header too), the designed result and failure screens, the round
// scope with black bars, and anchoring to the window's edges.
//
// Each builder runs once, at the end of its scene's build, over the widgets already made; it
// finds them by name, so the scene code that wires them stays as it is.
#include <string>

#include "content/scenes/Widgets.h"

namespace game {
class GameMainMenu;
} // namespace game

namespace content {

// Sets an icon into a fixed-size button: at the left of the caption, or above it for a tile
// (`stacked`). The caption keeps its text and moves aside.
void addButtonIcon(Scene& scene, GameObject& button, std::string sprite, bool stacked = false);

// Turns a full-screen panel into a modal: the panel becomes the dimmed screen (60% black, still
// catching every press), and its widgets move onto a centred opaque card of `cardSize` reference
// units. Returns the card.
GameObject& makeModal(Scene& scene, GameObject& panel, Vec2 cardSize);

// Every slider under `root` in the interface's look: a thin rounded track on a dark plate, the
// fill in the primary colour and a light handle; read-out bars (no handle) as rounded grooves.
void styleSliders(Transform* root);

// The menu scene: header across the top, logo, icons on the main actions, the centred row of
// small buttons, the settings switches' faces, modals for the quality dialog, the shop's "not
// enough coins" message and the small dialogs, above the header.
void dressMenu(Scene& scene, Transform* root, game::GameMainMenu& menu);

// The hunt scene: icons on the read-outs, the round scope, modal cards for the briefing, pause,
// interludes, result and failure screens.
void dressHunt(Scene& scene, Transform* root);

} // namespace content
