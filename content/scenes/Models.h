#pragma once
// Procedural models of the hunt: animals made of named parts (so clips can move them), rifles,
// the bullet, effects and scenery.
//
// Animal parts, below the model root: "Body" (the pivot that carries everything and rolls over at
// death), "Body/Neck", "Body/Neck/Head", "Body/LegFL", "Body/LegFR", "Body/LegBL", "Body/LegBR",
// "Body/Tail". The model root stands on the ground at the animal's feet, facing +z.
#include <memory>
#include <string>

#include "content/HuntLayout.h"
#include "engine/core/Engine.h"
#include "engine/render/Mesh.h"

namespace content {

struct AnimalShape {
    float length;      // body, metres
    float height;      // shoulder height
    float legLength;
    float neckLength;
    float headSize;
    engine::Vec4 color;
    engine::Vec4 accent;
    bool antlers = false;
    bool biped = false; // dinosaurs: strong back legs, small front ones
};
AnimalShape animalShape(AnimalKind kind);

// The part paths every animal model has.
namespace parts {
inline constexpr const char* kBody = "Body";
inline constexpr const char* kNeck = "Body/Neck";
inline constexpr const char* kHead = "Body/Neck/Head";
inline constexpr const char* kLegFL = "Body/LegFL";
inline constexpr const char* kLegFR = "Body/LegFR";
inline constexpr const char* kLegBL = "Body/LegBL";
inline constexpr const char* kLegBR = "Body/LegBR";
} // namespace parts

// Builds the model under `parent` (named "Model") and returns its root.
engine::GameObject& buildAnimalModel(engine::Scene& scene, engine::Transform* parent, AnimalKind kind);

// Rifle `index` (0..9), told apart by barrel length, stock and scope. Parts: "Body" (the model,
// kicked by the fire clip), "Body/Bolt", "Body/Magazine", and "Body/Muzzle" at the barrel's end.
engine::GameObject& buildRifleModel(engine::Scene& scene, engine::Transform* parent, int index);

// Shared materials and meshes for scenery.
engine::MaterialPtr litMaterial(const std::string& name, engine::Color color);
engine::MaterialPtr unlitMaterial(const std::string& name, engine::Color color);

} // namespace content
