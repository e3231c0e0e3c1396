/*
 * Runs particle systems in an engine without a window and checks counts, positions and velocities
 * after a set number of frames. Each test describes a system with add(), advances time with
 * frames() at 50 steps per second, and reads the live particles back. Seeds and the step are
 * fixed, so the tolerances allow for step rounding and not for chance.
 */
#include <gtest/gtest.h>

#include "engine/render/Render.h"

namespace {
using namespace engine;

class ParticleTest : public ::testing::Test {
protected:
    // Static, because it is called to initialise `engine` while the fixture is still being built.
    static EngineDesc seeded() {
        EngineDesc d;
        d.randomSeed = 7;
        return d;
    }
    Engine engine{seeded()};
    ParticleSystem& add(ParticleSystemDesc desc) {
        GameObject& o = engine.activeScene().createObject("Particles");
        return o.addComponent<ParticleSystem>(std::move(desc));
    }
    // Fifty frames make one second.
    void frames(int n) { engine.run(n, 1 / 50.0f); }
};

TEST_F(ParticleTest, RateEmitsSteadilyAndLifetimeEndsParticles) {
    // The cap is set far above the expected count, so that it plays no part in the result.
    ParticleSystem& rain = add({.maxParticles = 10000, .rateOverTime = 500, .startLifetime = 1});
    frames(25); // half a second
    // 25 frames are 0.5 seconds, and 0.5 * 500 = 250.
    EXPECT_NEAR(rain.particleCount(), 250, 2);
    frames(75); // two seconds: as many die as are born
    // Particles live one second, so the count settles at rate times lifetime, 500 * 1.
    EXPECT_NEAR(rain.particleCount(), 500, 5);
}

TEST_F(ParticleTest, EmissionSwitchAndRateChange) {
    ParticleSystem& rain = add({.maxParticles = 10000, .emission = false, .rateOverTime = 0, .startLifetime = 10});
    frames(10);
    EXPECT_EQ(rain.particleCount(), 0);
    // Rain starts: emission on at 500 particles per second.
    rain.setEmissionEnabled(true);
    rain.setRateOverTime(500);
    frames(50);
    EXPECT_NEAR(rain.particleCount(), 500, 2);
    // Rain stops: no new particles, the falling ones live out their lives.
    rain.setEmissionEnabled(false);
    rain.setRateOverTime(0);
    // With a lifetime of 10 seconds none of the particles dies in the next 0.2, so the count must
    // not move in either direction.
    const int before = rain.particleCount();
    frames(10);
    EXPECT_EQ(rain.particleCount(), before);
    rain.setRateOverTime(-5);
    // A negative rate is clamped to zero.
    EXPECT_EQ(rain.rateOverTime(), 0);
}

TEST_F(ParticleTest, BurstsFireOncePerCycleAndTheCapHolds) {
    ParticleSystem& blood = add({.maxParticles = 30, .duration = 1, .looping = false, .rateOverTime = 0,
                                 .bursts = {{0, 20}, {0.5f, 20}}, .startLifetime = 5});
    // At 0.2 seconds only the burst at time 0 has fired.
    frames(10);
    EXPECT_EQ(blood.particleCount(), 20);
    // This brings the time to 0.6, past the second burst. Together the bursts ask for 40
    // particles, but maxParticles is 30.
    frames(20);
    EXPECT_EQ(blood.particleCount(), 30); // the second burst is cut at the cap
    // At 1.2 seconds the cycle of one second is over, while the particles live for 5: not playing,
    // but still alive.
    frames(30);
    EXPECT_FALSE(blood.isPlaying()); // one cycle only
    EXPECT_TRUE(blood.isAlive());
    // Passing true also removes the particles that are left, which ends isAlive() at once.
    blood.stop(true);
    EXPECT_FALSE(blood.isAlive());
    // A manual emit works when the system does not play.
    blood.emit(5);
    EXPECT_EQ(blood.particleCount(), 5);
}

TEST_F(ParticleTest, GameClockStopFreezesParticlesUnlessUnscaled) {
    ParticleSystem& scaled = add({.rateOverTime = 100, .startLifetime = 10});
    ParticleSystem& unscaled = add({.rateOverTime = 100, .startLifetime = 10, .unscaledTime = true});
    frames(10);
    const int scaledBefore = scaled.particleCount();
    const int unscaledBefore = unscaled.particleCount();
    const Vec3 firstPosition = scaled.particles().front().position;
    // Stops the game clock; frames() still passes time to the engine, and the unscaled system goes
    // on with that.
    engine.clock().setTimeScale(0);
    frames(10);
    EXPECT_EQ(scaled.particleCount(), scaledBefore);
    // Exact equality: a frozen particle must not move at all.
    EXPECT_EQ(scaled.particles().front().position, firstPosition);
    EXPECT_GT(unscaled.particleCount(), unscaledBefore);
}

TEST_F(ParticleTest, ShapesAndGravityShapeTheFlight) {
    ParticleSystem& flash = add({.rateOverTime = 0, .bursts = {{0, 200}}, .startLifetime = 1, .startSpeed = 10,
                                 .shape = ParticleShape::Cone, .coneAngle = 10});
    // Set before the first frame, so the burst at time 0 already leaves in the turned direction.
    flash.transform().setEulerAngles({0, 90, 0}); // forward is +X
    frames(1);
    ASSERT_EQ(flash.particleCount(), 200);
    for (const Particle& p : flash.particles()) {
        // Within 10 degrees of +X.
        EXPECT_GE(glm::dot(glm::normalize(p.velocity), Vec3(1, 0, 0)), std::cos(glm::radians(10.0f)) - 1e-4f);
    }
    ParticleSystem& drops = add({.rateOverTime = 0, .bursts = {{0, 1}}, .startLifetime = 5, .startSpeed = 0,
                                 .gravity = 1, .shape = ParticleShape::Point});
    frames(51); // one second after the burst
    ASSERT_EQ(drops.particleCount(), 1);
    // The burst takes up the first frame and 50 steps follow, one second of fall at 9.81. The
    // tolerance is a little more than one step's gain of 0.2.
    EXPECT_NEAR(drops.particles()[0].velocity.y, -9.81f, 0.25f);
    // Colour and size over life run from start to end.
    const Particle& p = drops.particles()[0];
    // By default the alpha runs from 1 to 0 over the lifetime, so after about 1 of 5 seconds it is
    // near 0.8.
    EXPECT_NEAR(drops.colorOf(p).a, 1 - p.age / p.lifetime, 1e-5);
}

TEST_F(ParticleTest, TheSameSeedGivesTheSameParticles) {
    ParticleSystemDesc desc{.rateOverTime = 0, .bursts = {{0, 50}}, .shape = ParticleShape::Sphere, .seed = 42};
    ParticleSystem& a = add(desc);
    // Both systems live in one engine, so equal results show that each draws from its own seed and
    // not from a shared sequence.
    ParticleSystem& b = add(desc);
    frames(3);
    ASSERT_EQ(a.particleCount(), b.particleCount());
    // Compared exactly, since the same seed and the same steps must repeat the same arithmetic.
    for (int i = 0; i < a.particleCount(); ++i) EXPECT_EQ(a.particles()[i].velocity, b.particles()[i].velocity);
}

} // namespace
