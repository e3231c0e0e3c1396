/*
 * Keeps a pool of particles in world space and moves it through time. A call to simulate ages and
 * moves the existing particles first and only then emits new ones, so a newborn is not advanced
 * twice in one frame. Rate emission and bursts share one cycle clock, which play resets, and both
 * create particles through spawn, as a manual emit does. Enabling registers the system with the
 * render world, which then calls simulate once per frame and reads the particles back for drawing.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Engine.h"
#include "engine/render/RenderWorld.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;
}

ParticleSystem::ParticleSystem(ParticleSystemDesc desc) : m_desc(std::move(desc)) {
    m_desc.maxParticles = std::clamp(m_desc.maxParticles, 1, 100000);
    m_desc.rateOverTime = std::max(m_desc.rateOverTime, 0.0f);
    m_desc.startLifetime = std::max(m_desc.startLifetime, 0.001f);
    // The positive floor matters to the loop in simulate: with a duration of 0 each step would be
    // 0 and the remaining time would never run out.
    m_desc.duration = std::max(m_desc.duration, 0.001f);
    m_desc.lifetimeVariation = std::clamp(m_desc.lifetimeVariation, 0.0f, 1.0f);
    m_desc.speedVariation = std::clamp(m_desc.speedVariation, 0.0f, 1.0f);
    // Bursts must be in time order because simulate walks them with the single index m_nextBurst
    // and stops at the first one not yet due.
    std::sort(m_desc.bursts.begin(), m_desc.bursts.end(),
              [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
    // A fixed seed is applied here and marked as done, so onEnable leaves it alone and the same
    // sequence repeats from run to run.
    if (m_desc.seed != 0) {
        m_random.seed(m_desc.seed);
        m_seeded = true;
    }
}

void ParticleSystem::awake() {
    if (m_desc.playOnAwake) play();
}

void ParticleSystem::onEnable() {
    if (!m_seeded) {
        m_random.seed(static_cast<uint32_t>(engine().random().range(1, 0x7fffffff)));
        m_seeded = true;
    }
    m_world = &engine().subsystem<RenderWorld>();
    m_world->add(*this);
}

void ParticleSystem::onDisable() {
    if (m_world) m_world->remove(*this);
}

void ParticleSystem::play() {
    m_playing = true;
    m_cycleTime = 0;
    m_emitCarry = 0;
    m_nextBurst = 0;
}

void ParticleSystem::stop(bool clearParticles) {
    m_playing = false;
    if (clearParticles) m_particles.clear();
}

void ParticleSystem::setRateOverTime(float perSecond) {
    m_desc.rateOverTime = std::isfinite(perSecond) ? std::max(perSecond, 0.0f) : 0.0f;
}

void ParticleSystem::emit(int count) { spawn(count); }

void ParticleSystem::spawn(int count) {
    // Only the free room is filled: with 990 of 1000 particles alive, a request for 50 makes 10.
    // Zero, negative and fully blocked requests end at the next line.
    count = std::min(count, m_desc.maxParticles - particleCount());
    if (count <= 0) return;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const Mat4 world = transform().localToWorldMatrix();
    const float coneRadians = glm::radians(std::clamp(m_desc.coneAngle, 0.0f, 180.0f));
    for (int i = 0; i < count; ++i) {
        Vec3 local(0), dir(0, 0, 1);
        const float u = unit(m_random), v = unit(m_random);
        const float phi = 2 * std::numbers::pi_v<float> * u;
        switch (m_desc.shape) {
        // Point shares the direction code with Cone, so coneAngle applies to it too; only the
        // starting offset differs.
        case ParticleShape::Point:
        case ParticleShape::Cone: {
            // Uniform over the spherical cap within the cone angle.
            const float cosTheta = 1 - v * (1 - std::cos(coneRadians));
            const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
            dir = {sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
            if (m_desc.shape == ParticleShape::Cone) {
                // The square root spreads births evenly over the disc's area; a plain random
                // factor would crowd the centre. The offset reuses phi, so a particle leans away
                // from the axis on the side where it starts.
                const float r = m_desc.radius * std::sqrt(unit(m_random));
                local = {r * std::cos(phi), r * std::sin(phi), 0};
            }
            break;
        }
        case ParticleShape::Sphere: {
            const float z = 2 * v - 1, s = std::sqrt(std::max(0.0f, 1 - z * z));
            dir = {s * std::cos(phi), s * std::sin(phi), z};
            // The cube root does the same for volume, since the share of a sphere within r grows
            // with r cubed.
            local = dir * (m_desc.radius * std::cbrt(unit(m_random)));
            break;
        }
        case ParticleShape::Box:
            local = (Vec3(u, v, unit(m_random)) - 0.5f) * m_desc.boxSize;
            break;
        }
        Particle p;
        p.position = Vec3(world * Vec4(local, 1));
        // Normalizing after the transform keeps the object's scale out of the speed, and the tiny
        // offset avoids dividing by zero when the scale flattens the direction.
        const Vec3 worldDir = glm::normalize(Vec3(world * Vec4(dir, 0)) + Vec3(1e-9f));
        p.velocity = worldDir * (m_desc.startSpeed * (1 - m_desc.speedVariation * unit(m_random)));
        p.lifetime = m_desc.startLifetime * (1 - m_desc.lifetimeVariation * unit(m_random));
        p.size = m_desc.startSize;
        m_particles.push_back(p);
    }
}

void ParticleSystem::simulate(float seconds) {
    // Written as a negation so that NaN is rejected along with zero and negative time.
    if (!(seconds > 0)) return;
    const Vec3 gravity(0, -kGravity * m_desc.gravity, 0);
    // Swap-remove: the order of particles carries no meaning.
    for (size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.age += seconds;
        if (p.age >= p.lifetime) {
            // The last particle moves into this slot and i stays put, so the moved one is still
            // aged in this pass.
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        p.velocity += gravity * seconds;
        p.position += p.velocity * seconds;
        ++i;
    }
    if (!m_playing) return;

    float remaining = seconds;
    // A long frame may cross several cycle ends; each cycle fires its own bursts.
    while (remaining > 0 && m_playing) {
        // Steps stop at the cycle end: with duration 5, clock 4.9 and a 0.3 s frame, the loop runs
        // 0.1 s and then 0.2 s of the next cycle.
        const float step = std::min(remaining, m_desc.duration - m_cycleTime);
        m_cycleTime += step;
        remaining -= step;
        if (m_desc.emission) {
            m_emitCarry += m_desc.rateOverTime * step;
            // Fractions carry over: at 10 per second and 0.016 s steps, 0.16 accumulates per frame
            // and the first particle appears in the seventh.
            const int n = static_cast<int>(m_emitCarry);
            m_emitCarry -= static_cast<float>(n);
            const size_t first = m_particles.size();
            spawn(n);
            // Spread this frame's particles over the time they were due, so a steady rate shows
            // as a steady stream rather than one clump per frame.
            const size_t made = m_particles.size() - first;
            for (size_t k = 0; k < made; ++k) {
                Particle& p = m_particles[first + k];
                // Midpoints of equal slices: four particles in a 0.1 s step get ages 0.0125,
                // 0.0375, 0.0625 and 0.0875. The cap below keeps each one short of its lifetime,
                // so it is not born expired.
                const float age = step * (float(k) + 0.5f) / float(made);
                p.age = std::min(age, p.lifetime * 0.999f);
                p.position += p.velocity * p.age;
            }
        }
        // Bursts that fall due while emission is off are skipped, not saved up.
        while (m_nextBurst < m_desc.bursts.size() && m_desc.bursts[m_nextBurst].time <= m_cycleTime) {
            if (m_desc.emission) spawn(m_desc.bursts[m_nextBurst].count);
            ++m_nextBurst;
        }
        if (m_cycleTime >= m_desc.duration) {
            if (m_desc.looping) {
                m_cycleTime = 0;
                m_nextBurst = 0;
            } else {
                m_playing = false;
            }
        }
    }
}

Color ParticleSystem::colorOf(const Particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    const Color& a = m_desc.startColor;
    const Color& b = m_desc.endColor;
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float ParticleSystem::sizeOf(const Particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // For a birth size of 0.2 and endSize 3, the size halfway through life is 0.2 x (1 + 2 x 0.5)
    // = 0.4.
    return p.size * (1 + (m_desc.endSize - 1) * t);
}

} // namespace engine
