// The marks a hit leaves: the burst moves out to the hide and sprays outwards, a stain rides on
// the part the bullet went into, a pool spreads on the ground under the wound; without meshes the
// burst still plays and nothing else is made.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics/Terrain.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"
#include "game/animals/BloodMarks.h"
#include "support/LogCapture.h"

namespace {
using namespace engine;

struct Animal {
    GameObject* root = nullptr;
    GameObject* body = nullptr;
    GameObject* leg = nullptr;
    GameObject* zone = nullptr;
};

// A torso (a capsule 2 m long along z, radius 0.4, 1 m up) with a leg hanging from it, and a
// hit-zone box inside the torso, as the hunt builds them.
Animal buildAnimal(Scene& scene) {
    Animal a;
    a.root = &scene.createObject("Deer0");
    a.body = &scene.createObject("Body", &a.root->transform());
    a.body->transform().setLocalPosition({0, 1, 0});
    MeshBuilder torso(true);
    torso.capsule(0.4f, 2, 10, place({0, 0, 0}, {90, 0, 0}));
    a.body->addComponent<MeshRenderer>(MeshRendererDesc{.mesh = torso.build("torso"), .material = std::make_shared<Material>()});
    a.leg = &scene.createObject("LegFL", &a.body->transform());
    a.leg->transform().setLocalPosition({0.2f, -0.1f, 0.6f});
    MeshBuilder leg(true);
    leg.capsule(0.08f, 0.9f, 6, place({0, -0.45f, 0}));
    a.leg->addComponent<MeshRenderer>(MeshRendererDesc{.mesh = leg.build("leg"), .material = std::make_shared<Material>()});
    a.zone = &scene.createObject("BodyZone", &a.body->transform());
    return a;
}

GameObject& burst(Scene& scene, Transform& parent, Vec3 worldPoint, bool withMeshes) {
    GameObject& blood = scene.createObject("Blood", &parent);
    blood.transform().setPosition(worldPoint);
    blood.addComponent<ParticleSystem>(ParticleSystemDesc{.looping = false, .playOnAwake = false, .rateOverTime = 0,
                                                          .bursts = {{0, 20}}, .startLifetime = 1});
    auto& marks = blood.addComponent<game::BloodMarks>();
    if (withMeshes) {
        MeshBuilder b;
        b.sphere(0.5f, 3, 6, place({0, 0, 0}, {}, {1, 0.1f, 1}));
        marks.stainMesh = marks.poolMesh = b.build("blot");
        marks.material = std::make_shared<Material>();
    }
    return blood;
}

TEST(BloodMarks, AWoundOnAHitZoneStainsItsPartAtTheHideAndPoolsOnTheGround) {
    Engine engine;
    Scene& scene = engine.activeScene();
    Terrain& ground = createTerrain(scene, {.size = {40, 40}, .resolution = 9, .heights = {}});
    ground.transform().setPosition({-20, 0, -20});
    Animal a = buildAnimal(scene);
    // Hit on the zone's face, inside the drawn hide (0.3 m out on the torso's left side).
    GameObject& blood = burst(scene, a.zone->transform(), {-0.3f, 1.0f, 0.1f}, true);
    engine.run(1, 1 / 60.0f);
    const auto& marks = *blood.getComponent<game::BloodMarks>();
    ASSERT_NE(marks.stain(), nullptr);
    EXPECT_EQ(marks.stain()->transform().parent(), &a.body->transform());
    // Moved out to the hide (radius 0.4) and turned to face out of it.
    EXPECT_NEAR(blood.transform().position().x, -0.4f, 0.03f);
    EXPECT_LT(blood.transform().forward().x, -0.9f);
    EXPECT_NEAR(marks.stain()->transform().position().x, -0.4f, 0.03f);
    EXPECT_GT(blood.getComponent<ParticleSystem>()->particleCount(), 0);
    // The pool lies on the ground under the wound and spreads to its size.
    ASSERT_NE(marks.pool(), nullptr);
    EXPECT_NEAR(marks.pool()->transform().position().y, 0, 0.05f);
    const float first = marks.pool()->transform().localScale().x;
    engine.run(120, 1 / 60.0f);
    EXPECT_GT(marks.pool()->transform().localScale().x, 3 * first);
    EXPECT_NEAR(marks.pool()->transform().localScale().x, 0.7f, 0.01f);
    // The stain turns with the body as it rolls over.
    const Vec3 before = marks.stain()->transform().position();
    a.body->transform().setLocalEulerAngles({0, 0, 90});
    EXPECT_GT(glm::length(marks.stain()->transform().position() - before), 0.3f);
}

// A burst on the animal itself (the bullet's own hit) goes to the drawn part nearest the wound,
// the body rather than the top of a leg sunk in it; markers (drawn without shadows) never.
TEST(BloodMarks, ABurstOnTheAnimalFindsTheNearestPart) {
    Engine engine;
    Scene& scene = engine.activeScene();
    Animal a = buildAnimal(scene);
    GameObject& marker = scene.createObject("Marker", &a.root->transform());
    MeshBuilder cone;
    cone.cone(0.5f, 1);
    marker.addComponent<MeshRenderer>(MeshRendererDesc{.mesh = cone.build("marker"), .material = std::make_shared<Material>(), .castShadows = false});
    marker.transform().setLocalPosition({0.2f, 0.9f, 0.6f});
    GameObject& onBody = burst(scene, a.root->transform(), {0.2f, 0.9f, 0.6f}, true);
    GameObject& onLeg = burst(scene, a.root->transform(), {0.2f, 0.3f, 0.6f}, true);
    engine.run(1, 1 / 60.0f);
    EXPECT_EQ(onBody.getComponent<game::BloodMarks>()->stain()->transform().parent(), &a.body->transform());
    EXPECT_EQ(onLeg.getComponent<game::BloodMarks>()->stain()->transform().parent(), &a.leg->transform());
    // No terrain: no pool, and no complaint.
    EXPECT_EQ(onBody.getComponent<game::BloodMarks>()->pool(), nullptr);
}

TEST(BloodMarks, WithoutMeshesTheBurstStillPlaysAndSaysWhy) {
    Engine engine;
    testing_support::LogCapture log;
    Animal a = buildAnimal(engine.activeScene());
    GameObject& blood = burst(engine.activeScene(), a.zone->transform(), {0, 1.4f, 0}, false);
    engine.run(1, 1 / 60.0f);
    EXPECT_GT(blood.getComponent<ParticleSystem>()->particleCount(), 0);
    EXPECT_EQ(blood.getComponent<game::BloodMarks>()->stain(), nullptr);
    EXPECT_TRUE(log.contains("no meshes or material"));
}

} // namespace
