// Procedural clips: their shape (names, wrap modes, parts, rest at the ends, closed loops) and
// what they do to a model made of named parts.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "AnimTestModel.h"
#include "engine/anim/ProceduralClips.h"
#include "support/LogCapture.h"

using namespace engine;
using anim_test::angleBetween;
using anim_test::kFrame;

namespace {

const Quat kIdentity(1, 0, 0, 0);

// The offset a relative track holds at `t`, as a rotation angle (degrees) and a position length.
float turnAt(const AnimationClip& clip, const std::string& part, float t) {
    const PartPose p = clip.sample(part, t);
    return p.rotation ? angleBetween(*p.rotation, kIdentity) : 0;
}
float moveAt(const AnimationClip& clip, const std::string& part, float t) {
    const PartPose p = clip.sample(part, t);
    return p.position ? glm::length(*p.position) : 0;
}

struct ShapeCase {
    const char* label;
    std::function<std::shared_ptr<AnimationClip>()> make;
    const char* name;
    WrapMode mode;
    float length;
    std::vector<std::string> parts; // tracks it must have
    bool restAtEnds;                // Once clips start and end at rest; loops close
};

TEST(ProceduralClipsTest, ShapesOfEveryBuilder) {
    const ShapeCase cases[] = {
        {"fire", [] { return makeRifleFireClip(); }, "Fire", WrapMode::Once, 0.35f, {"Body", "Bolt"}, true},
        {"reload", [] { return makeRifleReloadClip(); }, "Reload", WrapMode::Once, 1.4f, {"Body", "Magazine", "Bolt"}, true},
        {"walk", [] { return makeWalkClip(); }, "Walk", WrapMode::Loop, 1.0f,
         {"LegFL", "LegFR", "LegBL", "LegBR", "Body", "Neck"}, false},
        {"run", [] { return makeRunClip({}, "Run"); }, "Run", WrapMode::Loop, 0.5f,
         {"LegFL", "LegFR", "LegBL", "LegBR", "Body", "Neck"}, false},
        {"idle", [] { return makeIdleClip(); }, "Idle", WrapMode::Loop, 4, {"Body", "Neck", "Head", "LegFL", "LegBR"}, false},
        {"eat", [] { return makeEatClip(); }, "Eat", WrapMode::Loop, 2, {"Neck", "Head", "LegFR"}, false},
        {"death", [] { return makeDeathClip(); }, "Death", WrapMode::ClampForever, 1.2f, {"Body", "Neck", "LegFL", "LegBR"}, false},
        {"attack", [] { return makeAttackClip(); }, "Attack", WrapMode::Once, 0.8f, {"Neck", "Head", "Body"}, true},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.label);
        auto clip = c.make();
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name(), c.name);
        EXPECT_EQ(clip->wrapMode(), c.mode);
        EXPECT_FLOAT_EQ(clip->length(), c.length);
        for (const std::string& part : c.parts) {
            const PartTrack* t = clip->track(part);
            ASSERT_NE(t, nullptr) << part;
            EXPECT_TRUE(t->relativeToRest) << part;
        }
        EXPECT_EQ(clip->track(""), nullptr); // never the animated object itself
        for (const PartTrack& t : clip->tracks()) {
            const float len = clip->length();
            if (c.restAtEnds) {
                EXPECT_LT(turnAt(*clip, t.path, 0), 1e-3f) << t.path;
                EXPECT_LT(turnAt(*clip, t.path, len), 1e-3f) << t.path;
                EXPECT_LT(moveAt(*clip, t.path, len), 1e-6f) << t.path;
            }
            if (c.mode == WrapMode::Loop) { // the loop closes without a jump
                EXPECT_LT(angleBetween(clip->sample(t.path, 0).rotation.value_or(kIdentity),
                                       clip->sample(t.path, len).rotation.value_or(kIdentity)),
                          1e-2f)
                    << t.path;
                EXPECT_LT(glm::length(clip->sample(t.path, 0).position.value_or(Vec3(0)) -
                                      clip->sample(t.path, len).position.value_or(Vec3(0))),
                          1e-5f)
                    << t.path;
            }
        }
    }
}

TEST(ProceduralClipsTest, GaitsMoveTheLegsInTheirPattern) {
    // Trot: diagonal pairs together, the other pair opposite.
    auto trot = makeGaitClip({.name = "Trot", .gait = Gait::Trot, .swingDegrees = 20});
    for (float t : {0.1f, 0.25f, 0.6f}) {
        const Quat fl = *trot->sample("LegFL", t).rotation;
        EXPECT_LT(angleBetween(fl, *trot->sample("LegBR", t).rotation), 0.01f) << t;
        EXPECT_LT(angleBetween(fl, glm::inverse(*trot->sample("LegFR", t).rotation)), 0.01f) << t;
    }
    // A quarter stride in, the front-left leg is at its full swing.
    EXPECT_NEAR(turnAt(*trot, "LegFL", 0.25f), 20, 0.05f);

    // Walk: four different phases, so at no time do all legs share a pose.
    auto walk = makeWalkClip();
    const float a = turnAt(*walk, "LegBL", 0.25f), b = turnAt(*walk, "LegFL", 0.25f);
    EXPECT_NEAR(a, 20, 0.05f);
    EXPECT_NEAR(b, 0, 0.05f);

    // Gallop: the front pair nearly together, the back pair half a stride later.
    auto run = makeRunClip();
    EXPECT_LT(angleBetween(*run->sample("LegFL", 0.125f).rotation, glm::inverse(*run->sample("LegBL", 0.125f).rotation)),
              0.05f);
}

TEST(ProceduralClipsTest, CustomPartNamesAndPartsLeftOut) {
    QuadrupedParts rex{.body = "Torso", .neck = "Torso/Neck", .head = "Torso/Neck/Jaw", .legFL = "ArmL", .legFR = "ArmR",
                       .legBL = "LegL", .legBR = "LegR"};
    auto attack = makeAttackClip({.parts = rex});
    EXPECT_NE(attack->track("Torso/Neck/Jaw"), nullptr);
    EXPECT_EQ(attack->track("Head"), nullptr);
    auto walk = makeWalkClip(rex);
    EXPECT_NE(walk->track("ArmL"), nullptr);

    auto fire = makeRifleFireClip({.name = "Gun3_Fire", .bolt = ""});
    EXPECT_EQ(fire->name(), "Gun3_Fire");
    EXPECT_EQ(fire->tracks().size(), 1u);
    auto reload = makeRifleReloadClip({.name = "Gun3_Reload", .magazine = "Mag"});
    EXPECT_NE(reload->track("Mag"), nullptr);
    EXPECT_EQ(reload->track("Magazine"), nullptr);
}

TEST(ProceduralClipsTest, BadNumbersAreLoggedAndReplacedByDefaults) {
    testing_support::LogCapture log;
    auto fire = makeRifleFireClip({.length = 0});
    EXPECT_FLOAT_EQ(fire->length(), 0.35f);
    auto walk = makeGaitClip({.name = "W", .cycleSeconds = -1, .swingDegrees = std::numeric_limits<float>::infinity(), .keysPerCycle = 2});
    EXPECT_FLOAT_EQ(walk->length(), 1);
    EXPECT_NEAR(turnAt(*walk, "LegBL", 0.25f), 20, 0.5f);
    EXPECT_EQ(log.errorCount(), 4);
    EXPECT_TRUE(log.contains("'W'"));
    EXPECT_TRUE(log.contains("keysPerCycle"));
}

class ProceduralModelTest : public ::testing::Test {
protected:
    // The test model keeps the neck and legs under Body.
    const QuadrupedParts parts{.neck = "Body/Neck", .head = "Body/Neck/Head", .legFL = "Body/LegFL",
                               .legFR = "Body/LegFR", .legBL = "Body/LegBL", .legBR = "Body/LegBR"};
    testing_support::LogCapture log;
    Engine engine;
    anim_test::Model model = anim_test::buildModel(engine);
};

TEST_F(ProceduralModelTest, DeathRollsTheBodyOntoItsSideAndHoldsIt) {
    const Quat bodyRest = model.body->transform().localRotation();
    auto& anim = model.root->addComponent<Animation>(AnimationDesc{
        .clips = {makeIdleClip({.parts = parts}), makeWalkClip(parts), makeDeathClip({.parts = parts, .sink = 0.3f})},
        .playAutomatically = false});
    anim.play("Walk");
    engine.run(8, kFrame);
    anim.play("Death");
    engine.run(40, kFrame); // 5 s: long past the clip's 1.2 s
    EXPECT_TRUE(anim.isPlaying("Death"));
    const Transform& body = model.body->transform();
    EXPECT_LT(angleBetween(body.localRotation(), bodyRest * glm::angleAxis(glm::radians(90.0f), kForward)), 0.5f);
    EXPECT_NEAR(body.localPosition().y, 1 - 0.3f, 1e-4f);
    EXPECT_NEAR(body.localPosition().z, 0, 1e-4f);
    // The object itself stays where the game put it.
    EXPECT_EQ(model.root->transform().localPosition(), Vec3(0));
    EXPECT_EQ(log.lines.size(), 0u); // every part of the default names is there
}

TEST_F(ProceduralModelTest, EatLowersTheNeckAndIdleBringsItBack) {
    const Quat neckRest = model.neck->transform().localRotation();
    auto& anim = model.root->addComponent<Animation>(
        AnimationDesc{.clips = {makeIdleClip({.parts = parts}), makeEatClip({.parts = parts})}, .defaultClip = "Idle"});
    engine.step(kFrame);
    anim.crossFade("Eat", 0.25f);
    engine.run(8, kFrame); // 1 s into Eat: the head is down
    EXPECT_NEAR(angleBetween(model.neck->transform().localRotation(), neckRest), 60, 0.5f);
    // The neck dips forward: its front (+z) points below the horizontal.
    const Vec3 front = model.neck->transform().localRotation() * kForward;
    EXPECT_LT(front.y, -0.8f);

    anim.crossFade("Idle", 0.25f);
    engine.run(2, kFrame);
    EXPECT_FALSE(anim.isPlaying("Eat"));
    anim.state("Idle")->setTime(0);
    engine.step(0);
    EXPECT_LT(angleBetween(model.neck->transform().localRotation(), neckRest), 0.5f);
}

TEST_F(ProceduralModelTest, RifleRecoilKicksBackAndSettles) {
    GameObject& rifle = engine.activeScene().createObject("Rifle");
    GameObject& body = engine.activeScene().createObject("Body", &rifle.transform());
    GameObject& bolt = engine.activeScene().createObject("Bolt", &body.transform());
    bolt.transform().setLocalPosition({0, 0.05f, 0.1f});
    auto& anim = rifle.addComponent<Animation>(AnimationDesc{
        .clips = {makeRifleFireClip({.name = "Gun3_Fire"}), makeRifleReloadClip({.name = "Gun3_Reload"})},
        .playAutomatically = false});
    anim.play("Gun3_Fire");
    engine.step(0.04f); // the kick's peak
    EXPECT_NEAR(body.transform().localPosition().z, -0.05f, 1e-4f);
    EXPECT_NEAR(angleBetween(body.transform().localRotation(), kIdentity), 6, 0.05f);
    EXPECT_GT((body.transform().localRotation() * kForward).y, 0); // the muzzle climbs
    engine.run(3, kFrame);
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_NEAR(glm::length(body.transform().localPosition()), 0, 1e-6f);
    EXPECT_NEAR(bolt.transform().localPosition().z, 0.1f, 1e-6f);

    anim.play("Gun3_Reload");
    engine.run(5, kFrame); // this rifle has no magazine part: logged once, the rest moves
    EXPECT_TRUE(log.contains("'Magazine'"));
    EXPECT_GT(angleBetween(body.transform().localRotation(), kIdentity), 20);
    engine.run(8, kFrame);
    EXPECT_FALSE(anim.isPlaying("Gun3_Reload"));
}

} // namespace
