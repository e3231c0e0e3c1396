#pragma once
// What the animals' death components share: the kill counted from the rifle's shot flags, and the
// kill camera on child 2 of an animal.
#include "engine/core/Object.h"

namespace game::animals {

// Reads the rifle's five shot flags in zone order (head, body, heart, lungs, brain); each flag found
// set raises its kill counter in the game state by one and is cleared.
void countKillFromShotFlags();

// Child `index` of `animal`, or nullptr when it has fewer children (without the log line
// Transform::child writes for a bad index: a missing optional child is not an error).
engine::GameObject* childObject(const engine::GameObject& animal, int index);

// Child 2 exists and carries a camera.
bool hasKillCamera(const engine::GameObject& animal);

// Hides the level controller's player rig (PlayerCom1); nothing without a level controller.
void hidePlayerRig();

// Shows the animal's kill camera (child 2) and puts the player's rifle rig away; nothing when the
// animal has no child 2.
void showKillCamera(const engine::GameObject& animal);

// Switches every box, capsule and sphere collider of the animal and its parts, inactive ones too
// (a hit zone switched on later must not bring a dead animal back).
void setAllColliders(const engine::GameObject& animal, bool active);

} // namespace game::animals
