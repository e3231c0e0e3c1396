#pragma once
// The animals of the hunt, as hierarchies of named parts that clips animate.
//
// Every model's root is named "Model"; it stands on the ground at the animal's feet and faces +z.
// Parts, below the root (the same paths for every species):
//   "Body"              the torso; the pivot that carries everything else and rolls at death
//   "Body/Neck"         at the front of the torso; turns to lower and raise the head
//   "Body/Neck/Head"    the head (antlers, horns and jaws belong to it)
//   "Body/LegFL", "Body/LegFR", "Body/LegBL", "Body/LegBR"
//                       front/back, left/right legs, pivoting at the hip or shoulder; on the
//                       two-legged dinosaurs the front pair are the small arms
//   "Body/Tail"         at the back of the torso
// Each part's origin is its joint, so a rotation of the part swings it about that joint. Parts
// carry a MeshRenderer with the shared Solid material; a species' part meshes are shared by all
// its copies, so a herd draws in one instanced call per part.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/ProceduralClips.h"
#include "engine/core/Object.h"

namespace art {

enum class Species {
    Deer,        // the forest's buck, with antlers
    Bison,       // the herd animal: heavy, humped, horned
    Raptor,      // the quick two-legged predator
    Rex,         // the great two-legged predator
    Triceratops, // the horned plant eater
};
constexpr int kSpeciesCount = 5;
std::string_view speciesName(Species species); // "Deer", "Bison", ...

// Sizes of a species, metres.
struct AnimalSize {
    float length;       // nose to tail
    float height;       // top of the back
    float bodyY;        // height of the "Body" pivot above the feet
    bool biped;
    bool predator;
};
AnimalSize animalSize(Species species);

// Builds the model under `parent` and returns its root ("Model").
engine::GameObject& buildAnimal(engine::Scene& scene, Species species, engine::Transform* parent = nullptr);

// The part paths above, for the clip builders, each behind `prefix` (the path from the animated
// object to the model: "" when the clips play on the model itself, "Model/" on a hunt's animal).
engine::QuadrupedParts animalParts(const std::string& prefix = "");

// The species' clips: "Idle", "Eat", "Walk", "Run", "Death" and "Attack", made for its parts and
// size (new ones on each call: a scene that adds events to a clip changes only its own; a clip may
// be played on any number of copies). Bigger animals
// stride slower; "Death" drops the animal onto its side so the torso rests on the ground, legs out,
// and holds that pose; "Attack" strikes without the neck leaving the body.
std::vector<std::shared_ptr<engine::AnimationClip>> animalClips(Species species, const std::string& prefix = "");
// One of them by name; empty for a name that is not among them.
std::shared_ptr<engine::AnimationClip> animalClip(Species species, std::string_view name, const std::string& prefix = "");

// Where the hit zones of a species sit: a box on a part, with the tag the shooting code reads
// ("Head", "Target" for the body, "Heart", "Lungs", "Brain"). Centre and size are in the part's
// local metres. The scene puts colliders there on the "PossibleTarget" layer.
struct HitZone {
    std::string tag;
    std::string part;
    engine::Vec3 centre{0};
    engine::Vec3 size{1};
};
std::vector<HitZone> hitZones(Species species);

// The main colour of a species' coat or hide (for tests that look for an animal in a picture).
engine::Vec4 coatColour(Species species);

} // namespace art
