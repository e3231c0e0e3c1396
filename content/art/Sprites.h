#pragma once
// The game's sprites, drawn in code: the hunt's crosshairs, the scope overlay, the bullet icon of
// the read-out, and round shapes for buttons. All are white (or black) shapes on transparency, so
// an image's colour tints them.
//
//   "crosshair"          64 x 64: four ticks around a gap and a centre dot
//   "crosshair-detected" 64 x 64: the ticks inside a ring (shown while an animal is aimed at)
//   "scope"              720 x 720: opaque outside a centred circle of 0.9 x the side, clear
//                        inside with a soft vignette at the rim, a fine reticle with mil-dots;
//                        drawn square (an image aspect of 1) with bars filling the rest
//   "bullet"             24 x 72: a cartridge standing up
//   "round"              128 x 128: a filled disc with a soft edge
//   "ring"               128 x 128: a circle outline
//   "fire"               128 x 128: a disc with a target mark cut out (the fire button)
//   "button"             192 x 64: a rounded rectangle
//   "zoom-handle"        64 x 64: a knob with grip lines
//   "dot"                32 x 32: a small disc
//   icons                64 x 64, white on clear: lock, tick, close, sound-on/off, graphics-high/low,
//                        coin, clock, target, home, replay, next, play, pause, star, settings, shop,
//                        garage, hunter, bullet-icon
//   "card"               96 x 96: a rounded panel (corner radius 16), drawn in nine slices of 20
//   "button-ring"        96 x 96: the outline of a rounded panel, 4 pixels wide (selection)
//   "button-<icon>"      288 x 96: the button shape with that icon set dark into its left end
//                        (the faces of the sound and graphics switches)
//   "loading-art"        640 x 360, opaque colour: the hunting ground at golden hour
#include <string_view>
#include <vector>

#include "engine/render/Sprites.h"

namespace art {

const std::vector<std::string_view>& spriteNames();
engine::SpriteImage makeSprite(std::string_view name); // empty (0 x 0) for an unknown name
// Adds every sprite above; returns how many were added.
int registerSprites(engine::SpriteRegistry& registry);

} // namespace art
