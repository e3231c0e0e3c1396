#pragma once
// How the hunt's animal kinds look: the art species each kind uses, and shared materials.
// The models themselves come from content/art (parts "Body", "Body/Neck", "Body/Neck/Head",
// "Body/LegFL" ... below a root named "Model").
#include <string>

#include "content/HuntLayout.h"
#include "content/art/Animals.h"
#include "engine/render/Mesh.h"

namespace content {

art::Species speciesOf(AnimalKind kind, int environment);

engine::MaterialPtr litMaterial(const std::string& name, engine::Color color);
engine::MaterialPtr unlitMaterial(const std::string& name, engine::Color color);

// The child object name of a hit zone with this tag ("Head" -> "HeadZone", "Target" -> "BodyZone").
std::string zoneObjectName(const std::string& tag);

} // namespace content
