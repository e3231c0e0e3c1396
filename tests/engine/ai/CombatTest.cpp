// Combat agents and floating combat text, driven by stepping frames.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/ai/Combat.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Builds objects in a real engine, strikes combat agents or shows floating texts, and checks hit
// points, recorded events, live texts and log lines. Agents answer damage() at once, so the agent
// checks need no frames until an object has to be destroyed some time after its death. The
// floating text fixture derives from the agent fixture and takes its subsystem from the inherited
// engine. A log capture is created just before the calls whose messages a test looks at, so that
// earlier output stays out of it.
constexpr float kFrame = 0.1f;

class CombatTest : public ::testing::Test {
protected:
    Engine engine;
    // The scene keeps the object and the test gets a plain reference, so that reference must not
    // be used once the object has been destroyed.
    GameObject& object(std::string name, Vec3 at = Vec3(0)) {
        GameObject& o = engine.activeScene().createObject(std::move(name));
        o.transform().setPosition(at);
        return o;
    }
};

TEST_F(CombatTest, DamageLowersHitPointsAndDiesOnceAtZero) {
    GameObject& raptor = object("Raptor", {0, 0, 10});
    GameObject& rifle = object("Rifle", {0, 0, 0});
    auto& agent = raptor.addComponent<CombatAgent>(CombatAgentDesc{.hitPoints = 300});
    std::vector<DamageEvent> blows, deaths;
    agent.addDamageListener([&](const DamageEvent& e) { blows.push_back(e); });
    agent.addDeathListener([&](const DamageEvent& e) { deaths.push_back(e); });

    // 300 - 120 leaves 180. The attacker goes in as a transform, but the event refers to its game
    // object.
    agent.damage(120, TargetType::Player, &rifle.transform(), 400, false);
    EXPECT_EQ(agent.hitPoints(), 180);
    EXPECT_FALSE(agent.isDead());
    ASSERT_EQ(blows.size(), 1u);
    EXPECT_EQ(blows[0].attacker.get(), &rifle);
    EXPECT_EQ(blows[0].attackerType, TargetType::Player);
    // The impulse pushes away from the rifle with the ragdoll force.
    EXPECT_NEAR(blows[0].impulse.z, 400, 1e-3);
    // The length equals the z part alone, so nothing is left for x and y: the push runs straight
    // along +z, from the rifle at z = 0 to the raptor at z = 10.
    EXPECT_NEAR(glm::length(blows[0].impulse), 400, 1e-3);
    EXPECT_TRUE(deaths.empty());

    // Only 180 points are left. Hit points stop at 0, while the event keeps the full 1000 that was
    // dealt.
    agent.damage(1000, TargetType::Player, &rifle.transform(), 400, true);
    EXPECT_EQ(agent.hitPoints(), 0);
    EXPECT_TRUE(agent.isDead());
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_TRUE(deaths[0].killed);
    EXPECT_TRUE(deaths[0].critical);
    EXPECT_EQ(deaths[0].amount, 1000);

    // A dead agent takes no more blows.
    agent.damage(50, TargetType::Player, nullptr, 0, false);
    // The fatal blow reached the damage listener as well as the death listener, so two blows and
    // one death are on record. The third call adds to neither list and not to damageCount().
    EXPECT_EQ(blows.size(), 2u);
    EXPECT_EQ(deaths.size(), 1u);
    EXPECT_EQ(agent.damageCount(), 2);
}

TEST_F(CombatTest, ExactlyZeroKillsAndHugeOrNegativeAmountsAreSafe) {
    auto& exact = object("A").addComponent<CombatAgent>(CombatAgentDesc{.hitPoints = 100});
    exact.damage(100, TargetType::Ai, nullptr, 0, false);
    EXPECT_TRUE(exact.isDead());
    ASSERT_TRUE(exact.lastDamage());
    EXPECT_EQ(exact.lastDamage()->impulse, Vec3(0)); // no attacker, no push

    auto& huge = object("B").addComponent<CombatAgent>(CombatAgentDesc{.hitPoints = 5});
    // 5 - INT_MAX is -2147483642, which still fits an int, and is then held at 0.
    huge.damage(INT_MAX, TargetType::Player, nullptr, 0, false);
    EXPECT_EQ(huge.hitPoints(), 0);

    testing_support::LogCapture log;
    auto& healed = object("C").addComponent<CombatAgent>(CombatAgentDesc{.hitPoints = 50});
    // A negative amount does not heal: 50 stays 50 rather than becoming 80. The second call shows
    // that the warning is not repeated.
    healed.damage(-30, TargetType::Player, nullptr, 0, false);
    healed.damage(-30, TargetType::Player, nullptr, 0, false);
    EXPECT_EQ(healed.hitPoints(), 50);
    EXPECT_FALSE(healed.isDead());
    int warnings = 0;
    // Each comparison adds 0 or 1, so this counts the matching lines.
    for (const auto& line : log.lines) warnings += line.text.find("negative damage") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

TEST_F(CombatTest, MarkerFallsBackToTheAgentAndDeathCanDestroyTheObject) {
    GameObject& raptor = object("Raptor", {3, 0, 0});
    // As a child of the raptor its local offset adds to the parent's position: {3, 0, 0} + {0, 2,
    // 0} gives the {3, 2, 0} expected below.
    GameObject& head = engine.activeScene().createObject("HitPoints", &raptor.transform());
    head.transform().setLocalPosition({0, 2, 0});
    auto& agent = raptor.addComponent<CombatAgent>(CombatAgentDesc{.hitPoints = 10, .destroyAfterDeath = 0.5f});
    EXPECT_EQ(&agent.hitPointMarker(), &raptor.transform());
    agent.setHitPointMarker(&head);
    EXPECT_EQ(agent.hitPointMarker().position(), Vec3(3, 2, 0));

    // The Ref turns false when its object is gone, which a plain reference could not show.
    Ref<GameObject> ref(raptor);
    agent.damage(10, TargetType::Player, nullptr, 0, false);
    // Three frames of 0.1 s reach 0.3 s, short of the 0.5 s delay, and three more reach 0.6 s.
    // Neither check sits on 0.5 itself, where rounding of 0.1 could tip the result.
    engine.run(3, kFrame);
    EXPECT_TRUE(ref) << "destroyed before its delay";
    engine.run(3, kFrame);
    EXPECT_FALSE(ref);
}

class FloatingTextTest : public CombatTest {
protected:
    // Base class members are constructed first, so the engine exists by the time this reference is
    // taken from it.
    FloatingCombatText& texts = engine.subsystem<FloatingCombatText>();
};

TEST_F(FloatingTextTest, FlagsChooseTheLook) {
    struct Case {
        bool critical, healing, playerHurt;
        Color color;
        float scale;
        const char* text;
    };
    // The first row is the plain look, and each later row sets one flag, so a difference in
    // colour, scale or sign belongs to that flag.
    const Case cases[] = {
        {false, false, false, {1, 1, 1, 1}, 1, "250"},
        {true, false, false, {1, 0.85f, 0, 1}, 1.5f, "250"},
        {false, true, false, {0.2f, 1, 0.2f, 1}, 1, "+250"},
        {false, false, true, {1, 0.2f, 0.2f, 1}, 1, "250"},
    };
    for (const Case& c : cases) {
        // Empties the live list but not the running total, which is why shownCount() still reaches
        // 4 after the loop.
        texts.clear();
        texts.show(250, {1, 2, 3}, c.critical, c.healing, c.playerHurt);
        ASSERT_EQ(texts.liveTexts().size(), 1u);
        const FloatingText& t = texts.liveTexts()[0];
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.color, c.color);
        EXPECT_EQ(t.scale, c.scale);
        EXPECT_EQ(t.critical, c.critical);
        EXPECT_EQ(t.healing, c.healing);
        EXPECT_EQ(t.playerTakingDamage, c.playerHurt);
        EXPECT_EQ(t.position, Vec3(1, 2, 3));
    }
    EXPECT_EQ(texts.shownCount(), 4);
}

TEST_F(FloatingTextTest, TextsAgeOnTheRealClockAndRise) {
    texts.show(100, {0, 1, 0}, false, false, false);
    engine.clock().setTimeScale(0); // the bullet camera has stopped the game clock
    engine.step(kFrame);            // shown before this frame: ages by one frame
    ASSERT_EQ(texts.liveTexts().size(), 1u);
    // The default lifetime is 1.2 s and the default rise one unit per second, so a 0.1 s frame
    // leaves 1.1 s and lifts y from 1 to 1.1.
    EXPECT_NEAR(texts.liveTexts()[0].remaining, 1.2f - kFrame, 1e-5);
    EXPECT_NEAR(texts.liveTexts()[0].position.y, 1 + kFrame, 1e-5);
    // Ten more frames bring the age to 1.1 s and leave 0.1 s, which the single step after the
    // check uses up.
    engine.run(10, kFrame);
    EXPECT_NEAR(texts.liveTexts()[0].remaining, 0.1f, 1e-4);
    engine.step(kFrame);
    EXPECT_TRUE(texts.liveTexts().empty());
    EXPECT_EQ(texts.shownCount(), 1);
}

TEST_F(FloatingTextTest, OldestMakesRoomAndBadPositionsAreRefused) {
    // With room for two, the third show() pushes out amount 1 and leaves 2 and 3, oldest first.
    texts.setSettings({.lifetime = 1, .riseSpeed = 0, .maxLive = 2});
    texts.show(1, {0, 0, 0}, false, false, false);
    texts.show(2, {0, 0, 0}, false, false, false);
    texts.show(3, {0, 0, 0}, false, false, false);
    ASSERT_EQ(texts.liveTexts().size(), 2u);
    EXPECT_EQ(texts.liveTexts()[0].amount, 2);
    EXPECT_EQ(texts.liveTexts()[1].amount, 3);

    testing_support::LogCapture log;
    texts.show(4, {NAN, 0, 0}, false, false, false);
    EXPECT_EQ(texts.liveTexts().size(), 2u);
    // The total counts the three accepted texts, including the one pushed out. The refused one is
    // not counted and did not push out a live text either.
    EXPECT_EQ(texts.shownCount(), 3);
    EXPECT_TRUE(log.contains("non-finite"));
}

TEST_F(FloatingTextTest, SceneChangeClearsTexts) {
    engine.registerScene("Other", [](SceneBuild&) {});
    texts.show(5, {0, 0, 0}, false, false, false);
    // The test steps no frame after show(), so it is the scene change and not age that empties the
    // list.
    ASSERT_TRUE(engine.loadScene("Other", true));
    EXPECT_TRUE(texts.liveTexts().empty());
}

} // namespace
