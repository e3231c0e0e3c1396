// The weather's cycle: rain on and off at its times with the sun's settings, on the game clock.
#include "UtilFixture.h"

#include "engine/render/Lighting.h"
#include "engine/render/ParticleSystem.h"
#include "game/util/WEATHERCONTROLLER.h"

namespace util_test {
namespace {

// The sun starts at 1.1, a value that neither phase sets (0.8 in rain, 1.0 when clear), so a test
// can tell an untouched sun from one the controller has changed. Both particle systems start with
// emission off and a rate of 0.
class WeatherTest : public UtilTest {
protected:
    WeatherTest() {
        sun = &make("Sun").addComponent<Light>(LightDesc{.intensity = 1.1f});
        for (int i = 0; i < 2; ++i) {
            GameObject& r = make("Rain" + std::to_string(i));
            rains.push_back(&r.addComponent<ParticleSystem>(ParticleSystemDesc{.emission = false, .rateOverTime = 0}));
        }
        GameObject& o = make("Weather");
        weather = &o.addComponent<game::WEATHERCONTROLLER>();
        weather->rAIN = {rains[0]->gameObject(), rains[1]->gameObject()};
        weather->dIRECTIONA = *sun;
    }

    // Checks one whole phase, rain or clear. The clear phase expects a sun of 1.0, so this helper
    // fits only after the controller's first change; before it the sun still has 1.1.
    void expectRain(bool on, const char* when) {
        EXPECT_EQ(weather->raining(), on) << when;
        EXPECT_EQ(rains[0]->emissionEnabled(), on) << when;
        EXPECT_EQ(rains[1]->emissionEnabled(), on) << when;
        EXPECT_FLOAT_EQ(rains[0]->rateOverTime(), on ? 500.0f : 0.0f) << when;
        EXPECT_FLOAT_EQ(rains[1]->rateOverTime(), 0.0f) << when << ": only the main rain's rate is set";
        EXPECT_EQ(sun->shadows(), on ? ShadowMode::None : ShadowMode::Soft) << when;
        EXPECT_FLOAT_EQ(sun->intensity(), on ? 0.8f : 1.0f) << when;
    }

    // Non-owning pointers to components on objects in the fixture's scene.
    Light* sun = nullptr;
    std::vector<ParticleSystem*> rains;
    game::WEATHERCONTROLLER* weather = nullptr;
};

// At 0.02 s a frame, the first two steps are 495 and 10 frames, which puts the checks on either
// side of 10 s. The next two bring the total to 1500 frames, which is 30 s.
TEST_F(WeatherTest, ClearForTenSecondsThenRainUntilThirtyAndAgain) {
    seconds(9.9f);
    EXPECT_FALSE(weather->raining());
    EXPECT_FLOAT_EQ(sun->intensity(), 1.1f) << "the scene's own sun until the first change";
    EXPECT_FALSE(rains[0]->emissionEnabled());
    seconds(0.2f);
    expectRain(true, "at 10 s");
    seconds(19.7f);
    expectRain(true, "at 29.9 s");
    seconds(0.2f);
    expectRain(false, "the frame that reaches 30 s ends clear");
    EXPECT_LT(weather->TIMER, 0.3f) << "the cycle starts over";
    seconds(9.7f);
    expectRain(false, "at 40 s");
    seconds(0.3f);
    expectRain(true, "at 40.1 s: the second cycle's rain");
}

// The 1000 frames would add 20 s on an unscaled clock, enough to pass the 10 s start of the rain.
// The tolerance of 0.05 is two and a half frames.
TEST_F(WeatherTest, PausedClockHoldsTheCycle) {
    seconds(5);
    engine.clock().setTimeScale(0);
    frames(1000);
    EXPECT_FALSE(weather->raining());
    EXPECT_NEAR(weather->TIMER, 5, 0.05f);
}

TEST_F(WeatherTest, EndBeyondTheCycleNeverStopsTheRain) {
    weather->CHANGEtIMER2 = 40;
    seconds(10.1f);
    expectRain(true, "at 10 s");
    seconds(60);
    expectRain(true, "70 s on: the cycle restarts before 40 s");
}

TEST_F(WeatherTest, MissingRainAndSunAreSkippedWithOneLogLineEach) {
    // Inserting at index 1 moves the second rain to index 2, and the object without particles
    // lands at index 3; the log lines checked below name those positions. Index 0 stays the main
    // rain, the one whose rate is set.
    weather->rAIN.insert(weather->rAIN.begin() + 1, Ref<GameObject>{});
    weather->rAIN.push_back(make("NoParticles"));
    weather->dIRECTIONA = {};
    // 41 s covers rain, clear and the second cycle's rain, so a message repeated at each change
    // would push the count above three.
    seconds(41);
    EXPECT_TRUE(rains[0]->emissionEnabled()) << "present entries still follow the cycle";
    EXPECT_FLOAT_EQ(rains[0]->rateOverTime(), 500.0f);
    int lines = 0;
    for (const auto& l : log.lines) lines += l.text.find("WEATHERCONTROLLER") != std::string::npos;
    EXPECT_EQ(lines, 3);
    EXPECT_TRUE(log.contains("rAIN[1] is missing"));
    EXPECT_TRUE(log.contains("rAIN[3] has no particle system"));
    EXPECT_TRUE(log.contains("the sun) is missing"));
}

} // namespace
} // namespace util_test
