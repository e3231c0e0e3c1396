#pragma once
// Particle systems: rain, blood, dust, muzzle flash. Particles live in world space, advance on the
// game clock (or the real clock when `unscaledTime` is set) in the frame's render phase, and are
// drawn as camera-facing quads, optionally stretched along their velocity (rain streaks).
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class RenderWorld;

enum class ParticleShape {
    Point,  // from the object's position
    Sphere, // from inside a sphere of `radius`, flying outwards
    Cone,   // from a disc of `radius`, within `coneAngle` of the object's forward
    Box,    // from inside a box of `boxSize` around the object, flying along the object's forward
};
enum class ParticleBlend { Alpha, Additive };

struct ParticleBurst {
    float time = 0; // seconds after play
    int count = 10;
};

struct ParticleSystemDesc {
    int maxParticles = 1000;     // [Limit: 1..100000]; emission beyond it is dropped
    float duration = 5;          // seconds of one cycle
    bool looping = true;         // cycles again after `duration`; otherwise emission ends there
    bool playOnAwake = true;
    bool emission = true;        // the emission module's switch: rate and bursts
    float rateOverTime = 10;     // particles per second. [Limit: >= 0]
    std::vector<ParticleBurst> bursts{};
    float startLifetime = 2;     // seconds. [Limit: > 0]
    float lifetimeVariation = 0; // 0..1: lifetimes spread down to (1 - variation) x startLifetime
    float startSpeed = 5;        // metres per second
    float speedVariation = 0;    // 0..1, as lifetimeVariation
    float startSize = 0.2f;      // metres across
    float endSize = 1;           // size multiplier reached at the end of life
    Color startColor{};
    Color endColor{1, 1, 1, 0};  // colour over life runs from startColor to endColor
    float gravity = 0;           // multiple of 9.81 m/s^2 downwards
    ParticleShape shape = ParticleShape::Cone;
    float coneAngle = 25;        // degrees
    float radius = 0.1f;         // metres
    Vec3 boxSize{1};             // metres
    ParticleBlend blend = ParticleBlend::Alpha;
    float stretch = 0;           // seconds of velocity a particle is stretched along; 0: square
    bool unscaledTime = false;   // advance on the real clock
    uint32_t seed = 0;           // 0: seeded from the engine's random source when enabled
    // Effect: an extra touch (motes, sparkle) that only the highest quality level draws; it
    // still simulates, so it shows in full when the level is raised. Essential: always drawn.
    bool effect = false;
};

struct Particle {
    Vec3 position{0};
    Vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float size = 1; // metres at birth
};

class ParticleSystem final : public Component {
public:
    explicit ParticleSystem(ParticleSystemDesc desc = {});

    // Starts (or restarts the cycle of) emission. Existing particles live on.
    void play();
    // Ends emission; with `clear`, removes the living particles too.
    void stop(bool clear = false);
    bool isPlaying() const { return m_playing; }
    // Alive: playing or still showing particles.
    bool isAlive() const { return m_playing || !m_particles.empty(); }
    // Emits `count` particles now, whether or not the system plays (up to maxParticles).
    void emit(int count);
    void clear() { m_particles.clear(); }

    bool emissionEnabled() const { return m_desc.emission; }
    void setEmissionEnabled(bool on) { m_desc.emission = on; }
    float rateOverTime() const { return m_desc.rateOverTime; }
    void setRateOverTime(float perSecond);
    const ParticleSystemDesc& settings() const { return m_desc; }

    int particleCount() const { return static_cast<int>(m_particles.size()); }
    const std::vector<Particle>& particles() const { return m_particles; }
    Color colorOf(const Particle& p) const;
    float sizeOf(const Particle& p) const;

    // Advances by `seconds` (the render world calls this once per frame).
    void simulate(float seconds);

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    void spawn(int count);
    ParticleSystemDesc m_desc;
    std::vector<Particle> m_particles;
    std::mt19937 m_random;
    bool m_seeded = false;
    bool m_playing = false;
    float m_cycleTime = 0;
    float m_emitCarry = 0;
    size_t m_nextBurst = 0;
    RenderWorld* m_world = nullptr;
};

} // namespace engine
