#pragma once
// The hunt's animals share their clips and animator controllers: one set per species (and, for a
// controller, per kind of animal), made the first time an animal of it is built and kept for the
// life of the process. A herd of a thousand then reads one set of keys and one state machine
// instead of a thousand copies of each. Shared clips are read only: a scene that adds events to
// an animal clip makes its own with art::animalClip.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "content/HuntLayout.h"
#include "content/art/Animals.h"
#include "engine/anim/Anim.h"

namespace content {

// art::animalClip's clip, made once per species, name and part prefix.
engine::ClipPtr sharedAnimalClip(art::Species species, std::string_view name, const std::string& prefix);

// The controller `make` builds, made once per kind, species and part prefix.
std::shared_ptr<const engine::AnimatorController> sharedAnimalController(
    AnimalKind kind, art::Species species, const std::string& prefix,
    const std::function<std::shared_ptr<engine::AnimatorController>()>& make);

} // namespace content
