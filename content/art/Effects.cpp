/*
 * Describes the hunt's particle effects as plain data and builds the meshes for the marks blood
 * leaves. Every effect function returns a new description by value, so a caller may change its
 * copy freely; the two blood bursts share their colours. The two meshes and their material are
 * made on first use and then shared by all callers.
 */
#include "content/art/Effects.h"

#include <algorithm>
#include <cmath>

#include "engine/render/MeshShapes.h"

namespace art {

// Nothing falls until emission is switched on and a rate is set, as both start off. At 500
// particles a second and 1.4 s of life about 700 are alive at once, well under the 4000 cap.
engine::ParticleSystemDesc rainEffect() {
    return {.maxParticles = 4000, .duration = 1, .looping = true, .playOnAwake = true, .emission = false,
            .rateOverTime = 0, .startLifetime = 1.4f, .lifetimeVariation = 0.2f, .startSpeed = 16,
            .speedVariation = 0.1f, .startSize = 0.025f, .endSize = 1, .startColor = {0.75f, 0.8f, 0.9f, 0.55f},
            .endColor = {0.75f, 0.8f, 0.9f, 0.45f}, .gravity = 0.3f, .shape = engine::ParticleShape::Box,
            .boxSize = {50, 50, 1}, .stretch = 0.045f};
}

// Blood runs from #B01515 fresh to #7A0A0A as it darkens.
constexpr engine::Color kFreshBlood{0.69f, 0.08f, 0.08f, 1};
constexpr engine::Color kDarkBlood{0.48f, 0.04f, 0.04f, 1};

// Any quality below 1 counts as low and any above 1 as high, so no value is out of range. The cap
// is 8 above the burst (28 gives 36), so the burst fits whole.
engine::ParticleSystemDesc bloodEffect(int quality) {
    const int count = quality <= 0 ? 14 : quality == 1 ? 28 : 40;
    return {.maxParticles = count + 8, .duration = 1, .looping = false, .rateOverTime = 0, .bursts = {{0, count}},
            .startLifetime = 0.7f, .lifetimeVariation = 0.4f, .startSpeed = 2.2f, .speedVariation = 0.6f,
            .startSize = 0.06f, .endSize = 0.5f, .startColor = kFreshBlood,
            .endColor = {kDarkBlood.r, kDarkBlood.g, kDarkBlood.b, 0}, .gravity = 0.8f,
            .shape = engine::ParticleShape::Cone, .coneAngle = 35, .radius = 0.04f};
}

// At low quality the burst is empty, and the cap stays at 1 instead of falling to 0.
engine::ParticleSystemDesc bloodDropletsEffect(int quality) {
    const int count = quality <= 0 ? 0 : quality == 1 ? 10 : 18;
    return {.maxParticles = std::max(count, 1), .duration = 1, .looping = false, .rateOverTime = 0, .bursts = {{0, count}},
            .startLifetime = 0.55f, .lifetimeVariation = 0.3f, .startSpeed = 3.5f, .speedVariation = 0.5f,
            .startSize = 0.025f, .endSize = 0.8f, .startColor = kDarkBlood,
            .endColor = {kDarkBlood.r, kDarkBlood.g, kDarkBlood.b, 0.2f}, .gravity = 1.2f,
            .shape = engine::ParticleShape::Cone, .coneAngle = 50, .radius = 0.03f, .stretch = 0.03f};
}

namespace {

// Overlapping flat lenses: a round middle and a few smaller splashes about it.
engine::MeshPtr blot(const char* name, engine::Vec4 colour, int splashes, float reach) {
    engine::MeshBuilder b(false);
    b.sphere(0.34f, 3, 10, engine::place({0, 0, 0}, {}, {1, 0.12f, 0.85f}), colour);
    for (int i = 0; i < splashes; ++i) {
        // Odd splashes are pushed on by 0.3 of a step to break the regular ring: with 4 splashes,
        // number 1 sits at 1.3 / 4 of a turn, 117 degrees instead of 90. The unevenness comes from
        // the index alone, so the shape is the same on every run.
        const float a = 6.2831853f * (float(i) + 0.3f * float(i % 2)) / float(splashes);
        const float r = reach * (0.75f + 0.25f * float((i * 7) % 3) / 2.0f);
        const float size = 0.09f + 0.05f * float((i * 5) % 3);
        b.sphere(size, 2, 6, engine::place({std::cos(a) * r, 0, std::sin(a) * r}, {}, {1, 0.2f, 1}), colour);
    }
    return b.build(name);
}

} // namespace

engine::MeshPtr bloodStainMesh() {
    static const engine::MeshPtr mesh = blot("blood stain", {0.50f, 0.04f, 0.04f, 1}, 4, 0.3f);
    return mesh;
}

engine::MeshPtr bloodPoolMesh() {
    static const engine::MeshPtr mesh = blot("blood pool", {0.40f, 0.03f, 0.03f, 1}, 6, 0.32f);
    return mesh;
}

const engine::MaterialPtr& bloodMaterial() {
    static const engine::MaterialPtr material =
        std::make_shared<engine::Material>(engine::MaterialDesc{.name = "art/blood"});
    return material;
}

engine::ParticleSystemDesc muzzleFlashEffect() {
    return {.maxParticles = 60, .duration = 0.2f, .looping = false, .rateOverTime = 0, .bursts = {{0, 6}, {0, 24}},
            .startLifetime = 0.08f, .lifetimeVariation = 0.5f, .startSpeed = 12, .speedVariation = 0.7f,
            .startSize = 0.14f, .endSize = 0.2f, .startColor = {1, 0.85f, 0.45f, 1}, .endColor = {1, 0.4f, 0.1f, 0},
            .shape = engine::ParticleShape::Cone, .coneAngle = 12, .radius = 0.01f,
            .blend = engine::ParticleBlend::Additive, .stretch = 0.01f, .unscaledTime = true};
}

// Start and end colours differ only in alpha, so the puff thins out without changing hue.
engine::ParticleSystemDesc dustEffect() {
    return {.maxParticles = 40, .duration = 1, .looping = false, .rateOverTime = 0, .bursts = {{0, 25}},
            .startLifetime = 1.2f, .lifetimeVariation = 0.4f, .startSpeed = 1.5f, .speedVariation = 0.5f,
            .startSize = 0.25f, .endSize = 3, .startColor = {0.55f, 0.48f, 0.38f, 0.6f}, .endColor = {0.55f, 0.48f, 0.38f, 0},
            .gravity = 0.05f, .shape = engine::ParticleShape::Sphere, .radius = 0.2f};
}

} // namespace art
