// The hunting grounds as a player sees them, in captures drawn by the real renderer offscreen:
// a shot animal bleeds (a burst, a wound and a pool on the ground) and falls to lie on its side;
// the ground is shaded and varied (snow is never flat white). One hunt per environment, played
// through the real input path. The PNGs stay in the build folder's captures/world.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "support/TestFolder.h"

#include "content/Scenes.h"
#include "content/art/Art.h"
#include "content/sound/Sounds.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/platform/Capture.h"
#include "engine/prefs/PrefStore.h"
#include "engine/physics/Terrain.h"
#include "engine/render/Render.h"
#include "engine/services/Services.h"
#include "game/animals/BloodMarks.h"
#include "game/state/GameManager.h"
#include "game/state/GameReset.h"
#include "game/state/SavedKeys.h"
#include "tools/sim/HuntDriver.h"

namespace {
using namespace engine;

constexpr int kWidth = 1280, kHeight = 720;

float linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const {
        return &rgba[(size_t(std::clamp(y, 0, height - 1)) * width + std::clamp(x, 0, width - 1)) * 4];
    }
    float luminance(int x, int y) const {
        const uint8_t* p = at(x, y);
        return 0.2126f * linear(p[0] / 255.0f) + 0.7152f * linear(p[1] / 255.0f) + 0.0722f * linear(p[2] / 255.0f);
    }
    // Blood: a strong, dark-to-mid red (no hide, sand or red rock of the grounds is that red).
    bool isBlood(int x, int y) const {
        const uint8_t* p = at(x, y);
        return p[0] > 70 && p[0] > 2.2f * p[1] && p[0] > 2.2f * p[2];
    }
    int bloodPixels(Vec2 centre, int radius) const {
        int n = 0;
        for (int y = int(centre.y) - radius; y <= int(centre.y) + radius; ++y)
            for (int x = int(centre.x) - radius; x <= int(centre.x) + radius; ++x)
                if (x >= 0 && y >= 0 && x < width && y < height && isBlood(x, y)) ++n;
        return n;
    }
};

Picture load(const std::filesystem::path& png) {
    Picture p;
    int n = 0;
    unsigned char* data = stbi_load(png.string().c_str(), &p.width, &p.height, &n, 4);
    if (!data) return p;
    p.rgba.assign(data, data + size_t(p.width) * size_t(p.height) * 4);
    stbi_image_free(data);
    return p;
}

// Bounds of everything a model draws, in world space.
Bounds drawnBounds(GameObject& model) {
    std::vector<MeshRenderer*> parts = model.getComponentsInChildren<MeshRenderer>();
    Bounds all = parts.front()->worldBounds();
    for (MeshRenderer* r : parts) all.encapsulate(r->worldBounds());
    return all;
}

struct Ground {
    const char* scene;
    int level;
    const char* name;
};

class WorldLookTest : public ::testing::TestWithParam<Ground> {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("ALSOFT_DRIVERS", "null", 0);
        game::resetProcess();
        folder = testing_support::testFolder("ws-world");
        std::filesystem::create_directories(folder);
        captures = std::filesystem::path(WS_CAPTURE_DIR) / "world";
        std::filesystem::create_directories(captures);
        prefs->setInt(game::SavedKeys::FirstTime, 1);
        eng = std::make_unique<Engine>(EngineDesc{.dataFolder = folder / "data", .randomSeed = 1, .prefs = prefs.get()});
        ASSERT_TRUE(content::registerGame(*eng));
        art::registerArt(*eng);
        sound::registerSounds(eng->subsystem<AudioSystem>().clips());
        eng->subsystem<RenderWorld>().setScreenSize(kWidth, kHeight);
        eng->subsystem<Input>().setScreenSize({float(kWidth), float(kHeight)});
        eng->subsystem<RenderWorld>().setPlanWithoutBackend(true);
    }
    void TearDown() override {
        driver.reset();
        eng.reset();
        testing_support::removeTestFolder(folder);
        game::resetProcess();
    }

    sim::HuntDriver& startHunt(const Ground& g) {
        game::GameManager::Instance().CurrentLevelNumber = g.level;
        prefs->setInt(game::SavedKeys::LevelUnlock, g.level);
        EXPECT_TRUE(eng->loadScene(g.scene, true));
        driver = std::make_unique<sim::HuntDriver>(*eng);
        driver->frames(5);
        EXPECT_TRUE(driver->enterHunt());
        driver->frames(30);
        return *driver;
    }

    // Draws `frames` more frames at a quality level and reads the last one back.
    Picture capture(const std::string& name, int quality, int frames = 3) {
        const auto png = captures / (name + ".png");
        EXPECT_TRUE(captureFrames(*eng, {.file = png, .frames = frames, .qualityLevel = quality}));
        return load(png);
    }

    GameObject* firstAnimal(int level) {
        GameObject* group = eng->activeScene().find("Levels/Level" + std::to_string(level));
        if (!group || group->transform().childCount() == 0) return nullptr;
        return &group->child(0)->gameObject();
    }
    GameObject* find(std::string_view name) {
        for (GameObject* o : eng->activeScene().allObjects())
            if (o->activeInHierarchy() && o->name() == name && !o->isDestroyed()) return o;
        return nullptr;
    }

    // An observer's camera on top of every other, `distance` metres off the animal on the side
    // the shot came from (where the wound is), a little to one side and above.
    Camera& watch(GameObject& animal, Vec3 shooter, float distance) {
        GameObject& o = eng->activeScene().createObject("WorldLookCamera");
        Camera& cam = o.addComponent<Camera>(CameraDesc{.fieldOfView = 35, .nearClip = 0.1f, .farClip = 500, .depth = 50});
        const Vec3 at = animal.transform().position();
        Vec3 toShooter = shooter - at;
        toShooter.y = 0;
        toShooter = glm::length(toShooter) > 0.1f ? glm::normalize(toShooter) : animal.transform().right();
        const Vec3 side = glm::cross(kUp, toShooter);
        o.transform().setPosition(at + toShooter * distance + side * (0.35f * distance) + Vec3(0, 0.45f * distance, 0));
        o.transform().lookAt(at + Vec3(0, 0.12f * distance, 0));
        return cam;
    }
    std::optional<Vec2> pixelOf(const Camera& cam, Vec3 world) {
        const Vec3 v = cam.worldToScreenPoint(world);
        if (v.z <= 0) return std::nullopt;
        return Vec2(v.x, v.y);
    }

    std::filesystem::path folder, captures;
    std::unique_ptr<PrefStore> prefs = makeMemoryPrefStore();
    std::unique_ptr<Engine> eng;
    std::unique_ptr<sim::HuntDriver> driver;
};

TEST_P(WorldLookTest, AShotAnimalBleedsThenLiesOnItsSide) {
    const Ground g = GetParam();
    sim::HuntDriver& d = startHunt(g);
    GameObject* animal = firstAnimal(g.level);
    ASSERT_NE(animal, nullptr);
    Ref<GameObject> ref(animal);
    GameObject* model = &animal->child(0)->gameObject();
    const float standing = drawnBounds(*model).size().y;
    auto bodyZone = [ref]() -> std::optional<Vec3> {
        if (!ref) return std::nullopt;
        Transform* t = ref->transform().find("Model/Body/BodyZone");
        return t ? std::optional<Vec3>(t->position()) : std::nullopt;
    };
    d.setZoom(3.0f);
    ASSERT_TRUE(d.aim(bodyZone, 3, 25)) << "the rifle never settled on the " << g.name << " animal";
    const Vec3 shooter = d.viewCamera()->transform().position();
    ASSERT_TRUE(d.tapNamed("FireButton"));

    // The burst comes when the bullet arrives.
    GameObject* blood = nullptr;
    for (int i = 0; i < 60 * 15 && !blood; ++i) {
        d.frames(1);
        blood = find("Blood");
    }
    ASSERT_NE(blood, nullptr) << "no blood after the hit";
    const auto* marks = blood->getComponent<game::BloodMarks>();
    ASSERT_NE(marks, nullptr);
    d.frames(1); // the burst goes off in the next frame's render phase
    ASSERT_TRUE(ref);
    const Vec3 wound = blood->transform().position();
    // The wound rides on a part of the animal, the pool lies on the ground under it.
    ASSERT_TRUE(marks->stain() && marks->pool());
    EXPECT_TRUE(marks->stain()->transform().isChildOf(model->transform()));
    EXPECT_NEAR(marks->pool()->transform().position().y, eng->findObjectOfType<Terrain>()->sampleHeight(wound), 0.05f);
    const float size = drawnBounds(*model).size().x + drawnBounds(*model).size().z;
    Camera& cam = watch(*animal, shooter, std::max(3.0f, size * 1.4f));
    // Every level draws the burst, Low a lighter one.
    for (int quality : {0, 2}) {
        const Picture burst = capture(std::string(g.name) + "-blood-q" + std::to_string(quality), quality, 2);
        const auto at = pixelOf(cam, wound);
        ASSERT_TRUE(at.has_value());
        EXPECT_GT(burst.bloodPixels(*at, 60), 12) << g.name << " quality " << quality << ": no blood drawn at the wound";
    }

    // A second and a half on the animal lies on its side, the wound and the pool still red. (The
    // frames run in the capture: once a capture's window is gone, nothing may draw.)
    const Picture after = capture(std::string(g.name) + "-dead", 1, 90);
    ASSERT_TRUE(ref) << "the animal was cleared away before it had lain down";
    const Bounds lying = drawnBounds(*model);
    EXPECT_LT(lying.size().y, 0.7f * standing) << g.name << ": the dead animal still stands";
    EXPECT_LT(lying.min().y - animal->transform().position().y, 0.25f) << g.name << ": the dead animal floats";
    const auto centre = pixelOf(cam, lying.center);
    ASSERT_TRUE(centre.has_value());
    EXPECT_GT(after.bloodPixels(*centre, 200), 20) << g.name << ": no wound or pool to see on the dead animal";
}

// The ground in front of the stand, below the horizon and clear of the HUD: never one flat colour,
// never burnt out to white; and no stray stands about the map.
TEST_P(WorldLookTest, TheGroundNearTheStandIsShadedAndVaried) {
    const Ground g = GetParam();
    startHunt(g);
    // The only hunting stand standing is the one under the hunter: the other levels' stands
    // would be wooden frames scattered over the map.
    const Vec3 eye = driver->viewCamera()->transform().position();
    int stands = 0;
    for (GameObject* o : eng->activeScene().allObjects())
        if (o->name().rfind("Stand", 0) == 0 && o->getComponent<MeshRenderer>() && o->activeInHierarchy()) {
            ++stands;
            const Vec3 at = o->transform().position();
            EXPECT_LT(glm::length(Vec2(at.x - eye.x, at.z - eye.z)), 5.0f) << g.name << ": " << o->path() << " stands away from the hunter";
        }
    EXPECT_EQ(stands, 1) << g.name;
    for (int quality : {0, 1, 2}) {
        const Picture p = capture(std::string(g.name) + "-ground-q" + std::to_string(quality), quality, 3);
        ASSERT_EQ(p.width, kWidth);
        double sum = 0, sum2 = 0;
        int n = 0, white = 0;
        for (int y = int(kHeight * 0.72f); y < int(kHeight * 0.9f); ++y)
            for (int x = int(kWidth * 0.3f); x < int(kWidth * 0.7f); ++x) {
                const float l = p.luminance(x, y);
                sum += l;
                sum2 += double(l) * l;
                ++n;
                const uint8_t* c = p.at(x, y);
                white += c[0] > 242 && c[1] > 242 && c[2] > 242;
            }
        const double mean = sum / n, spread = std::sqrt(std::max(0.0, sum2 / n - mean * mean));
        EXPECT_GT(spread / std::max(mean, 1e-3), 0.03) << g.name << " quality " << quality << ": the ground is one flat colour";
        EXPECT_LT(white, n / 50) << g.name << " quality " << quality << ": the ground burns out to white";
    }
}

INSTANTIATE_TEST_SUITE_P(Environments, WorldLookTest,
                         ::testing::Values(Ground{"DemoScene", 1, "forest"}, Ground{"DemoScene 1", 22, "snow"},
                                           Ground{"DemoScene 2", 45, "desert"}),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
