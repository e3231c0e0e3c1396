#pragma once
// The player's gear and vehicles: ten rifles told apart by shape, the bullet of the bullet camera,
// and the pickup truck.
//
// Rifles: the root ("Model") sits at the trigger; the barrel points along +z and the scope's axis
// lies kScopeHeight above the root. Parts below the root:
//   "Body"            everything that kicks when the rifle fires (the fire clip moves it)
//   "Body/Bolt"       the bolt handle (cycled by the fire and reload clips)
//   "Body/Magazine"   drops out and back in the reload clip (an internal magazine is a floor plate)
//   "Body/Scope"      the scope
//   "Body/Muzzle"     an empty object at the end of the barrel, facing along it
//
// Bullet: a root named "Bullet" with a child "Model" (the visible, spinning round), pointing +z.
//
// Pickup: the root "Pickup" faces +z with its wheels on the ground at y = 0; parts
//   "Body" (chassis, bed and cabin), "Body/SteeringWheel", "Body/BackLightL", "Body/BackLightR"
//   (each with its own material carrying "_TintColor"), "WheelFL", "WheelFR", "WheelBL",
//   "WheelBR" (at the axle centres, turning about x).
#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/ProceduralClips.h"
#include "engine/core/Object.h"

namespace art {

constexpr int kRifleCount = 10;
constexpr float kScopeHeight = 0.075f; // metres above the rifle's root

std::string_view rifleName(int index); // "" outside 0..9

// What tells the rifles apart (for tests and the shop's statistics read-out).
struct RifleShape {
    float barrelLength; // metres
    float barrelRadius;
    float scopeLength;
    float scopeRadius;
    int stock;          // 0 hunting, 1 thumbhole, 2 skeleton, 3 straight military
    int magazine;       // 0 floor plate, 1 box, 2 drum
    bool bipod;
    bool muzzleBrake;
    engine::Vec4 wood, metal;
};
RifleShape rifleShape(int index); // index clamped to 0..9

// Builds rifle `index` (clamped to 0..9) under `parent` and returns its root ("Model").
engine::GameObject& buildRifle(engine::Scene& scene, int index, engine::Transform* parent = nullptr);
// "Fire" and "Reload" for the rifle parts above.
std::vector<std::shared_ptr<engine::AnimationClip>> rifleClips();

engine::GameObject& buildBullet(engine::Scene& scene, engine::Transform* parent = nullptr);

inline constexpr engine::Vec4 kPickupPaint{0.62f, 0.12f, 0.10f, 1};
inline constexpr float kPickupWheelRadius = 0.42f; // the wheels' axles stand this high at rest

engine::GameObject& buildPickup(engine::Scene& scene, engine::Transform* parent = nullptr);
// The same with its body in another paint (meshes are shared per paint).
engine::GameObject& buildPickup(engine::Scene& scene, engine::Transform* parent, engine::Vec4 paint);

} // namespace art
