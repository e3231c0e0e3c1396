#include "content/art/Effects.h"

namespace art {

engine::ParticleSystemDesc rainEffect() {
    return {.maxParticles = 4000, .duration = 1, .looping = true, .playOnAwake = true, .emission = false,
            .rateOverTime = 0, .startLifetime = 1.4f, .lifetimeVariation = 0.2f, .startSpeed = 16,
            .speedVariation = 0.1f, .startSize = 0.025f, .endSize = 1, .startColor = {0.75f, 0.8f, 0.9f, 0.55f},
            .endColor = {0.75f, 0.8f, 0.9f, 0.45f}, .gravity = 0.3f, .shape = engine::ParticleShape::Box,
            .boxSize = {50, 50, 1}, .stretch = 0.045f};
}

engine::ParticleSystemDesc bloodEffect() {
    return {.maxParticles = 80, .duration = 1, .looping = false, .rateOverTime = 0, .bursts = {{0, 40}},
            .startLifetime = 0.9f, .lifetimeVariation = 0.4f, .startSpeed = 3.5f, .speedVariation = 0.6f,
            .startSize = 0.07f, .endSize = 0.6f, .startColor = {0.45f, 0.02f, 0.02f, 1}, .endColor = {0.3f, 0.0f, 0.0f, 0},
            .gravity = 1, .shape = engine::ParticleShape::Cone, .coneAngle = 40, .radius = 0.05f};
}

engine::ParticleSystemDesc muzzleFlashEffect() {
    return {.maxParticles = 60, .duration = 0.2f, .looping = false, .rateOverTime = 0, .bursts = {{0, 6}, {0, 24}},
            .startLifetime = 0.08f, .lifetimeVariation = 0.5f, .startSpeed = 12, .speedVariation = 0.7f,
            .startSize = 0.14f, .endSize = 0.2f, .startColor = {1, 0.85f, 0.45f, 1}, .endColor = {1, 0.4f, 0.1f, 0},
            .shape = engine::ParticleShape::Cone, .coneAngle = 12, .radius = 0.01f,
            .blend = engine::ParticleBlend::Additive, .stretch = 0.01f, .unscaledTime = true};
}

engine::ParticleSystemDesc dustEffect() {
    return {.maxParticles = 40, .duration = 1, .looping = false, .rateOverTime = 0, .bursts = {{0, 25}},
            .startLifetime = 1.2f, .lifetimeVariation = 0.4f, .startSpeed = 1.5f, .speedVariation = 0.5f,
            .startSize = 0.25f, .endSize = 3, .startColor = {0.55f, 0.48f, 0.38f, 0.6f}, .endColor = {0.55f, 0.48f, 0.38f, 0},
            .gravity = 0.05f, .shape = engine::ParticleShape::Sphere, .radius = 0.2f};
}

} // namespace art
