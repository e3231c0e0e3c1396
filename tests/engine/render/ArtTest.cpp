// The procedural art: model hierarchies and their clips, hit zones, rifles, bullet, pickup,
// grounds, plants, sprites, effects and the showcase scene, all headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "content/art/Art.h"
#include "engine/anim/Anim.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Render.h"
#include "support/LogCapture.h"

namespace {
using namespace engine;

const art::Species kAllSpecies[] = {art::Species::Deer, art::Species::Bison, art::Species::Raptor, art::Species::Rex,
                                    art::Species::Triceratops};

TEST(ArtAnimals, EverySpeciesHasTheNamedPartsStandingOnTheGround) {
    Engine engine;
    const char* paths[] = {"Body", "Body/Neck", "Body/Neck/Head", "Body/LegFL", "Body/LegFR",
                           "Body/LegBL", "Body/LegBR", "Body/Tail"};
    for (art::Species s : kAllSpecies) {
        GameObject& model = art::buildAnimal(engine.activeScene(), s);
        EXPECT_EQ(model.name(), "Model");
        for (const char* p : paths) {
            Transform* part = model.transform().find(p);
            ASSERT_NE(part, nullptr) << art::speciesName(s) << " " << p;
            EXPECT_NE(part->gameObject().getComponent<MeshRenderer>(), nullptr) << p;
        }
        // The feet reach the ground (y = 0) and nothing sinks far below it; the model faces +z
        // (the head is ahead of the tail).
        Bounds all = model.transform().find("Body")->gameObject().getComponent<MeshRenderer>()->worldBounds();
        for (MeshRenderer* r : model.getComponentsInChildren<MeshRenderer>()) all.encapsulate(r->worldBounds());
        EXPECT_NEAR(all.min().y, 0, 0.08f) << art::speciesName(s);
        const Bounds body = model.transform().find("Body")->gameObject().getComponent<MeshRenderer>()->worldBounds();
        EXPECT_NEAR(body.max().y, art::animalSize(s).height, art::animalSize(s).height * 0.3f) << art::speciesName(s);
        EXPECT_GT(model.transform().find("Body/Neck/Head")->position().z, model.transform().find("Body/Tail")->position().z);
    }
}

TEST(ArtAnimals, CopiesShareTheirPartMeshes) {
    Engine engine;
    GameObject& a = art::buildAnimal(engine.activeScene(), art::Species::Deer);
    GameObject& b = art::buildAnimal(engine.activeScene(), art::Species::Deer);
    GameObject& c = art::buildAnimal(engine.activeScene(), art::Species::Bison);
    auto meshOf = [](GameObject& m) { return m.transform().find("Body")->gameObject().getComponent<MeshRenderer>()->mesh(); };
    EXPECT_EQ(meshOf(a), meshOf(b));
    EXPECT_NE(meshOf(a), meshOf(c));
    EXPECT_EQ(meshOf(a)->name(), "Deer body");
}

TEST(ArtAnimals, EveryClipPlaysOnEverySpeciesAndMovesItsParts) {
    for (art::Species s : kAllSpecies) {
        Engine engine;
        testing_support::LogCapture log;
        GameObject& model = art::buildAnimal(engine.activeScene(), s);
        const auto clips = art::animalClips(s);
        std::set<std::string> names;
        std::vector<ClipPtr> list;
        for (const auto& clip : clips) {
            names.insert(clip->name());
            list.push_back(clip);
        }
        EXPECT_EQ(names, (std::set<std::string>{"Idle", "Eat", "Walk", "Run", "Death", "Attack"}));
        Animation& anim = model.addComponent<Animation>(AnimationDesc{.clips = list, .playAutomatically = false});
        Transform* legs[] = {model.transform().find("Body/LegFL"), model.transform().find("Body/LegBR")};
        Transform* body = model.transform().find("Body");
        const Quat legRest = legs[0]->localRotation();
        const Vec3 bodyRest = body->localPosition();
        const Quat bodyRestRotation = body->localRotation();
        // Walking swings the legs; dying rolls and sinks the body.
        anim.play("Walk");
        engine.run(15, 1 / 60.0f);
        EXPECT_GT(std::abs(glm::dot(legs[0]->localRotation(), legRest) - 1), 1e-5f) << art::speciesName(s);
        anim.play("Death");
        engine.run(120, 1 / 60.0f);
        EXPECT_LT(body->localPosition().y, bodyRest.y - 0.1f * art::animalSize(s).bodyY) << art::speciesName(s);
        EXPECT_LT(std::abs(glm::dot(body->localRotation(), bodyRestRotation)), 0.99f);
        for (const char* clip : {"Idle", "Eat", "Run", "Attack"}) {
            EXPECT_TRUE(anim.play(clip));
            engine.run(10, 1 / 60.0f);
        }
        // No clip names a part the model lacks.
        EXPECT_EQ(log.lines.size(), 0u) << (log.lines.empty() ? "" : log.lines.front().text);
    }
}

TEST(ArtAnimals, HitZonesSitOnRealPartsWithTheShootingTags) {
    Engine engine;
    for (art::Species s : kAllSpecies) {
        GameObject& model = art::buildAnimal(engine.activeScene(), s);
        std::set<std::string> tags;
        for (const art::HitZone& z : art::hitZones(s)) {
            tags.insert(z.tag);
            Transform* part = model.transform().find(z.part);
            ASSERT_NE(part, nullptr) << z.part;
            EXPECT_GT(z.size.x * z.size.y * z.size.z, 0);
            // A zone lies inside its part's drawn box, grown by a little.
            Bounds b = part->gameObject().getComponent<MeshRenderer>()->mesh()->bounds();
            b.extents += Vec3(0.15f * art::animalSize(s).bodyY);
            EXPECT_TRUE(b.contains(z.centre)) << art::speciesName(s) << " " << z.tag;
        }
        EXPECT_EQ(tags, (std::set<std::string>{"Head", "Target", "Heart", "Lungs", "Brain"}));
    }
    EXPECT_TRUE(art::animalSize(art::Species::Raptor).predator && art::animalSize(art::Species::Raptor).biped);
    EXPECT_FALSE(art::animalSize(art::Species::Triceratops).predator);
}

TEST(ArtGear, TenRiflesToldApartByShapeWithTheirParts) {
    Engine engine;
    std::set<std::string> names;
    std::set<std::vector<float>> silhouettes;
    for (int i = 0; i < art::kRifleCount; ++i) {
        GameObject& rifle = art::buildRifle(engine.activeScene(), i);
        names.insert(std::string(art::rifleName(i)));
        for (const char* p : {"Body", "Body/Bolt", "Body/Magazine", "Body/Scope", "Body/Muzzle", "Body/Barrel"})
            EXPECT_NE(rifle.transform().find(p), nullptr) << i << " " << p;
        // The muzzle is at the barrel's end, ahead along +z.
        const Bounds barrel = rifle.transform().find("Body/Barrel")->gameObject().getComponent<MeshRenderer>()->mesh()->bounds();
        EXPECT_NEAR(rifle.transform().find("Body/Muzzle")->localPosition().z, barrel.max().z, 0.04f);
        // Shape: barrel length, stock and scope sizes and the triangle counts of the parts.
        std::vector<float> key;
        for (const char* p : {"Body", "Body/Barrel", "Body/Scope", "Body/Magazine"}) {
            const MeshPtr& m = rifle.transform().find(p)->gameObject().getComponent<MeshRenderer>()->mesh();
            key.push_back(float(m->triangleCount()));
            key.push_back(std::round(m->bounds().size().z * 100));
            key.push_back(std::round(m->bounds().size().y * 100));
        }
        silhouettes.insert(key);
    }
    EXPECT_EQ(names.size(), 10u);
    EXPECT_EQ(silhouettes.size(), 10u);
    EXPECT_EQ(art::rifleName(10), "");
    const auto clips = art::rifleClips();
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0]->name(), "Fire");
    EXPECT_EQ(clips[1]->name(), "Reload");
}

// The shop turns each rifle in front of the player: its stock, barrel and scope are smooth shells
// (rounded, bevelled, ringed), not the boxes that read as blocky up close, and stay low-poly.
TEST(ArtGear, RiflesAreSmoothShellsNotBoxes) {
    Engine engine;
    for (int i = 0; i < art::kRifleCount; ++i) {
        GameObject& rifle = art::buildRifle(engine.activeScene(), i);
        int triangles = 0;
        for (MeshRenderer* r : rifle.getComponentsInChildren<MeshRenderer>()) triangles += r->mesh()->triangleCount();
        EXPECT_GE(triangles, 600) << i;
        EXPECT_LE(triangles, 3000) << i;
        for (const char* p : {"Body", "Body/Barrel", "Body/Scope"}) {
            const Mesh& m = *rifle.transform().find(p)->gameObject().getComponent<MeshRenderer>()->mesh();
            // A box's faces all face straight along the axes; the flat ends of a shell are a small
            // part of its surface.
            const auto& v = m.vertices();
            const auto& idx = m.indices();
            float area = 0, flat = 0;
            for (size_t t = 0; t + 2 < idx.size(); t += 3) {
                const MeshVertex &a = v[idx[t]], &b = v[idx[t + 1]], &c = v[idx[t + 2]];
                const float da = 0.5f * glm::length(glm::cross(b.position - a.position, c.position - a.position));
                area += da;
                bool axis = true;
                for (const MeshVertex* x : {&a, &b, &c}) {
                    const Vec3 n = glm::abs(x->normal);
                    axis = axis && std::max({n.x, n.y, n.z}) > 0.9999f;
                }
                if (axis) flat += da;
            }
            EXPECT_LT(flat, 0.25f * area) << i << " " << p;
        }
    }
}

TEST(ArtGear, BulletHasItsModelAndThePickupItsLights) {
    Engine engine;
    GameObject& bullet = art::buildBullet(engine.activeScene());
    EXPECT_EQ(bullet.name(), "Bullet");
    ASSERT_NE(bullet.transform().find("Model"), nullptr);
    EXPECT_NE(bullet.transform().find("Model")->gameObject().getComponent<MeshRenderer>(), nullptr);

    GameObject& pickup = art::buildPickup(engine.activeScene());
    for (const char* p : {"Body", "Body/SteeringWheel", "WheelFL", "WheelFR", "WheelBL", "WheelBR"})
        EXPECT_NE(pickup.transform().find(p), nullptr) << p;
    auto* left = pickup.transform().find("Body/BackLightL")->gameObject().getComponent<MeshRenderer>();
    auto* right = pickup.transform().find("Body/BackLightR")->gameObject().getComponent<MeshRenderer>();
    ASSERT_TRUE(left && right);
    EXPECT_TRUE(left->sharedMaterial()->hasProperty("_TintColor"));
    // Braking one light leaves the other as it was.
    left->material().setColor("_TintColor", {1, 1, 1, 1});
    EXPECT_FLOAT_EQ(right->material().getColor("_TintColor").a, 0.5f);
    // Wheels stand on the ground.
    const Transform* wheel = pickup.transform().find("WheelFL");
    EXPECT_NEAR(wheel->gameObject().getComponent<MeshRenderer>()->worldBounds().min().y, 0, 0.01f);
}

TEST(ArtGround, HeightsAreRepeatableAndClearingsFlat) {
    const art::GroundShape shape{.size = {200, 200}, .resolution = 65, .seed = 4,
                                 .clearings = {{.centre = {100, 100}, .radius = 20, .blend = 10, .height = 3}}};
    for (art::Biome b : {art::Biome::Forest, art::Biome::Snow, art::Biome::Desert}) {
        const auto h = art::groundHeights(b, shape);
        ASSERT_EQ(h.size(), 65u * 65u);
        EXPECT_EQ(h, art::groundHeights(b, shape));
        EXPECT_FLOAT_EQ(h[32 * 65 + 32], 3); // the centre of the clearing
        EXPECT_FLOAT_EQ(h[32 * 65 + 36], 3); // 12.5 m out, still inside
        const auto [lo, hi] = std::minmax_element(h.begin(), h.end());
        EXPECT_GT(*hi - *lo, 5) << "the ground has hills";
    }
    EXPECT_NE(art::groundHeights(art::Biome::Forest, shape), art::groundHeights(art::Biome::Desert, shape));
}

TEST(ArtGround, ColoursFollowBiomeAndSlope) {
    const Vec3 flat(0, 1, 0), steep = glm::normalize(Vec3(1, 0.3f, 0));
    const Vec4 grass = art::groundColour(art::Biome::Forest, {10, 5, 10}, flat);
    EXPECT_GT(grass.g, grass.r);
    EXPECT_GT(grass.g, grass.b);
    const Vec4 snow = art::groundColour(art::Biome::Snow, {10, 5, 10}, flat);
    EXPECT_GT(snow.r, 0.7f);
    EXPECT_GT(snow.b, 0.8f);
    const Vec4 cliff = art::groundColour(art::Biome::Snow, {10, 5, 10}, steep);
    EXPECT_LT(cliff.r, 0.5f);
    const Vec4 sand = art::groundColour(art::Biome::Desert, {10, 2, 10}, flat);
    EXPECT_GT(sand.r, sand.g);
    EXPECT_GT(sand.g, sand.b);
}

TEST(ArtGround, ThePaintedMeshFacesUpAndFollowsHeightChanges) {
    Engine engine;
    Terrain& terrain = createTerrain(engine.activeScene(), TerrainDesc{.size = {50, 50}, .resolution = 11,
                                                                        .heights = art::groundHeights(art::Biome::Forest, {.size = {50, 50}, .resolution = 11})});
    auto& paint = terrain.gameObject().addComponent<art::GroundPaint>(art::Biome::Forest);
    engine.step(1 / 60.0f);
    ASSERT_NE(paint.mesh(), nullptr);
    const MeshPtr first = paint.mesh();
    const auto& v = first->vertices();
    const auto& idx = first->indices();
    EXPECT_EQ(first->triangleCount(), 10 * 10 * 2);
    for (size_t t = 0; t < idx.size(); t += 3)
        EXPECT_GT(glm::cross(v[idx[t + 2]].position - v[idx[t]].position, v[idx[t + 1]].position - v[idx[t]].position).y, 0);
    EXPECT_EQ(terrain.gameObject().getComponent<MeshRenderer>()->mesh(), first);
    EXPECT_FALSE(terrain.gameObject().getComponent<MeshRenderer>()->castShadows());
    terrain.setHeights(std::vector<float>(121, 7.0f));
    engine.step(1 / 60.0f);
    EXPECT_NE(paint.mesh(), first);
    EXPECT_FLOAT_EQ(paint.mesh()->bounds().max().y, 7);
}

TEST(ArtGround, APaintWithoutATerrainSaysSo) {
    Engine engine;
    testing_support::LogCapture log;
    GameObject& o = engine.activeScene().createObject("NotTerrain");
    o.addComponent<art::GroundPaint>();
    EXPECT_TRUE(log.contains("NotTerrain"));
    EXPECT_EQ(o.getComponent<MeshRenderer>(), nullptr);
}

TEST(ArtPlants, ScatterFillsTheGroundAndKeepsClearingsOpen) {
    Engine engine;
    Terrain& terrain = createTerrain(engine.activeScene(), TerrainDesc{.size = {200, 200}, .resolution = 33, .heights = {}});
    terrain.transform().setPosition({-100, 1, -100});
    const art::ScatterDesc desc{.biome = art::Biome::Forest, .seed = 2, .keepClear = {{.centre = {100, 100}, .radius = 30}}};
    GameObject& root = art::scatterPlants(terrain, desc);
    int total = 0;
    for (MeshInstances* m : root.getComponentsInChildren<MeshInstances>()) {
        total += m->instanceCount();
        for (const Mat4& p : m->instances()) {
            const Vec3 local(p[3]);
            EXPECT_GT(glm::length(Vec2(local.x, local.z) - Vec2(100, 100)), 30 - 1e-3f);
            EXPECT_NEAR(local.y, 0, 0.2f); // on the flat ground
        }
    }
    EXPECT_GT(total, 500);
    EXPECT_EQ(int(root.getComponentsInChildren<MeshInstances>().size()), int(art::biomePlants(art::Biome::Forest).size()));
    // Every plant mesh of every biome exists and stands on its origin.
    for (art::Biome b : {art::Biome::Forest, art::Biome::Snow, art::Biome::Desert})
        for (const art::PlantDensity& d : art::biomePlants(b)) {
            const MeshPtr& m = art::plantMesh(d.plant);
            EXPECT_GT(m->triangleCount(), 10);
            EXPECT_NEAR(m->bounds().min().y, 0, 0.12f) << m->name(); // bushes sit a little into the ground
        }
}

TEST(ArtSprites, ShapesWhereTheHuntExpectsThem) {
    SpriteRegistry registry;
    EXPECT_EQ(art::registerSprites(registry), int(art::spriteNames().size()));
    for (const char* name : {"scope", "crosshair", "crosshair-detected", "bullet", "button", "zoom-handle", "dot"})
        EXPECT_TRUE(registry.contains(name)) << name;
    auto alpha = [&](const char* name, float fx, float fy) {
        const SpriteImage* img = registry.find(name);
        const int x = std::min(int(fx * img->width), img->width - 1), y = std::min(int(fy * img->height), img->height - 1);
        return int(img->rgba[(size_t(y) * img->width + x) * 4 + 3]);
    };
    // The scope is clear in the middle of the lens and opaque at the sides.
    EXPECT_EQ(alpha("scope", 0.4f, 0.4f), 0);
    EXPECT_EQ(alpha("scope", 0.02f, 0.5f), 255);
    // The crosshair has a gap around the dot and ticks above it.
    EXPECT_EQ(alpha("crosshair", 0.5f, 0.5f), 255);
    EXPECT_EQ(alpha("crosshair", 0.5f, 0.42f), 0);
    EXPECT_EQ(alpha("crosshair", 0.5f, 0.2f), 255);
    EXPECT_EQ(alpha("crosshair", 0.2f, 0.2f), 0);
    // Icons: drawn (some cover, the corners are clear) and each its own shape.
    std::vector<std::vector<uint8_t>> seen;
    for (const char* name : {"lock", "tick", "close", "sound-on", "sound-off", "graphics-high", "graphics-low", "coin",
                             "clock", "target", "home", "replay", "next", "play", "pause", "star", "settings"}) {
        const SpriteImage* img = registry.find(name);
        ASSERT_NE(img, nullptr) << name;
        int covered = 0;
        for (size_t i = 3; i < img->rgba.size(); i += 4) covered += img->rgba[i] > 128 ? 1 : 0;
        const int pixels = img->width * img->height;
        EXPECT_GT(covered, pixels / 20) << name;
        EXPECT_LT(covered, pixels * 3 / 4) << name;
        EXPECT_EQ(alpha(name, 0.01f, 0.01f), 0) << name;
        for (const auto& other : seen) EXPECT_NE(other, img->rgba) << name << " looks like another icon";
        seen.push_back(img->rgba);
    }
    // The ones a player must tell apart at a glance.
    EXPECT_GT(alpha("sound-on", 0.8f, 0.5f), 128);  // the sound waves
    EXPECT_GT(alpha("sound-off", 0.75f, 0.5f), 128); // the cross where the waves were
    EXPECT_EQ(alpha("lock", 0.5f, 0.64f), 0);        // the keyhole
    testing_support::LogCapture log;
    EXPECT_EQ(art::makeSprite("nothing").width, 0);
    EXPECT_TRUE(log.contains("nothing"));
}

TEST(ArtEffects, RainWaitsForTheWeatherAndBloodBursts) {
    Engine engine;
    GameObject& sky = engine.activeScene().createObject("Rain");
    sky.transform().setEulerAngles({90, 0, 0});
    ParticleSystem& rain = sky.addComponent<ParticleSystem>(art::rainEffect());
    ParticleSystem& blood = engine.activeScene().createObject("Blood").addComponent<ParticleSystem>(art::bloodEffect());
    engine.run(10, 1 / 50.0f);
    EXPECT_EQ(rain.particleCount(), 0);
    EXPECT_GT(blood.particleCount(), 20);
    rain.setEmissionEnabled(true);
    rain.setRateOverTime(500);
    engine.run(25, 1 / 50.0f);
    EXPECT_NEAR(rain.particleCount(), 250, 5);
    for (const Particle& p : rain.particles()) EXPECT_LT(p.velocity.y, 0); // falling
    ParticleSystem& flash = engine.activeScene().createObject("Flash").addComponent<ParticleSystem>(art::muzzleFlashEffect());
    engine.clock().setTimeScale(0); // the bullet camera stops the game clock; the flash still plays
    engine.run(2, 1 / 50.0f);
    EXPECT_GT(flash.particleCount(), 0);
}

TEST(ArtShowcase, BuildsCleanWithEveryPieceInPlace) {
    Engine engine;
    testing_support::LogCapture log;
    art::registerArt(engine);
    ASSERT_TRUE(engine.loadScene(std::string(art::kShowcaseScene), true));
    engine.run(5, 1 / 60.0f);
    EXPECT_TRUE(engine.activeScene().checkReferences().empty());
    EXPECT_EQ(log.errorCount(), 0);
    Camera* main = Camera::main();
    ASSERT_NE(main, nullptr);
    EXPECT_NEAR(glm::length(main->transform().position() - art::showcase::kCamera), 0, 1e-4);
    for (const char* name : {"Deer", "Bison", "Raptor", "Rex", "Triceratops", "Pickup", "Terrain", "Canvas/Aim"})
        EXPECT_NE(engine.find(name), nullptr) << name;
    // The deer is in the middle of the view, in front of the camera.
    const Vec3 v = main->worldToViewportPoint(art::showcase::kDeer);
    EXPECT_NEAR(v.x, 0.5f, 0.1f);
    EXPECT_GT(v.z, 10);
    EXPECT_TRUE(engine.find("Deer")->transform().find("Model/Body")->gameObject().getComponent<MeshRenderer>()->isVisible());
    EXPECT_TRUE(engine.subsystem<RenderWorld>().sprites().contains("scope"));
}

} // namespace
