// The game binary's offscreen capture (wildscope --screenshot FILE --frames N), checked against
// where the cameras put things. The same frames are replayed headless in this process (the game
// is deterministic for a seed), and the pixels of the PNG are read where the replay's camera
// projects the ground, an animal and the crosshair.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/GlApi.h"
#include "support/TestFolder.h"
#include "content/Scenes.h"
#include "content/art/Art.h"
#include "content/sound/Sounds.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/physics/Terrain.h"
#include "engine/platform/Capture.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"

namespace {
using namespace engine;

constexpr int kWidth = 1280, kHeight = 720;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    struct Pixel {
        int r, g, b;
    };
    Pixel at(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Share of the pixels in a (2r+1) square that pass the test.
    template <class F> float share(Vec2 c, int r, F&& test) const {
        int n = 0, hits = 0;
        for (int y = int(c.y) - r; y <= int(c.y) + r; ++y)
            for (int x = int(c.x) - r; x <= int(c.x) + r; ++x, ++n) hits += test(at(x, y)) ? 1 : 0;
        return float(hits) / float(n);
    }
};

bool isSky(Picture::Pixel p) { return p.b > p.r + 25 && p.b > 120; }
bool isGrass(Picture::Pixel p) { return p.g > p.r + 10 && p.g > p.b + 10; }
bool isWarm(Picture::Pixel p) { return p.r > p.g + 8 && p.r > p.b + 25; } // fur, hide
bool isWhite(Picture::Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; }

// Runs the binary; returns the picture (empty when it failed, with the log in `log`).
Picture runCapture(const std::string& args, const std::filesystem::path& png, std::string& log) {
    const auto logFile = png.string() + ".log";
    const std::string command = "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null " + std::string(WS_WILDSCOPE_BINARY) +
                                (testsupport::testsUseGles() ? " --gles" : "") +
                                " --screenshot " + png.string() + " " + args + " > " + logFile + " 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(logFile);
    std::stringstream text;
    text << in.rdbuf();
    log = text.str();
    Picture p;
    if (status != 0) return p;
    int n = 0;
    unsigned char* data = stbi_load(png.string().c_str(), &p.width, &p.height, &n, 4);
    if (!data) return p;
    p.rgba.assign(data, data + size_t(p.width) * size_t(p.height) * 4);
    stbi_image_free(data);
    return p;
}

// The same engine set-up as the binary's capture, run headless.
struct Replay {
    std::unique_ptr<PrefStore> prefs = makeMemoryPrefStore();
    std::filesystem::path folder;
    std::unique_ptr<Engine> engine;
    Replay(const std::string& scene, const CaptureDesc& capture, const std::filesystem::path& tmp) : folder(tmp / "replay") {
        engine = std::make_unique<Engine>(EngineDesc{.dataFolder = folder, .randomSeed = 1, .prefs = prefs.get()});
        EXPECT_TRUE(content::registerGame(*engine));
        art::registerArt(*engine);
        sound::registerSounds(engine->subsystem<AudioSystem>().clips());
        engine->subsystem<RenderWorld>().setScreenSize(kWidth, kHeight);
        engine->subsystem<Input>().setScreenSize({float(kWidth), float(kHeight)});
        EXPECT_TRUE(engine->loadScene(scene, true));
        for (int i = 0; i < capture.frames; ++i) {
            applyCaptureTaps(*engine, capture, i);
            engine->step(capture.frameTime);
        }
    }
    // The camera whose picture is on top: the last full view of the frame.
    Camera* viewCamera() {
        Camera* top = nullptr;
        for (Camera* c : engine->subsystem<RenderWorld>().camerasByDepth())
            if (c->clear() != CameraClear::DepthOnly) top = c;
        return top;
    }
};

// Animals are "Model" objects with the named parts; the nearest one in view.
Transform* nearestAnimalBody(Engine& engine, const Camera& cam) {
    Transform* best = nullptr;
    float bestZ = 1e9f;
    for (GameObject* o : engine.activeScene().allObjects()) {
        if (o->name() != "Model" || !o->activeInHierarchy() || !o->transform().find("Body/Neck/Head")) continue;
        Transform* body = o->transform().find("Body");
        const Vec3 v = cam.worldToViewportPoint(body->position());
        if (v.z > 1 && v.z < bestZ && v.x > 0.05f && v.x < 0.95f && v.y > 0.05f && v.y < 0.95f) {
            bestZ = v.z;
            best = body;
        }
    }
    return best;
}

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        tmp = testing_support::testFolder("wildscope-shot");
        testing_support::removeTestFolder(tmp);
        std::filesystem::create_directories(tmp);
    }
    void TearDown() override { testing_support::removeTestFolder(tmp); }
    std::filesystem::path tmp;
};

TEST_F(ScreenshotTest, TheHuntShowsGroundAnimalAndCrosshairWhereTheCamerasPutThem) {
    // A tap on the ground skips the flight to the stand; play then closes the briefing (a fresh
    // store plays the tutorial, which needs no play).
    const CaptureDesc capture{.frames = 90, .taps = {"TouchControl", "PlayButton"}};
    std::string log;
    const Picture shot = runCapture("--scene DemoScene --frames 90 --tap TouchControl --tap PlayButton", tmp / "hunt.png", log);
    ASSERT_EQ(shot.width, kWidth) << log;
    ASSERT_EQ(shot.height, kHeight);
    // The binary drew through the API this run asked for.
    EXPECT_EQ(log.find("OpenGL ES") != std::string::npos, testsupport::testsUseGles()) << log;

    Replay replay("DemoScene", capture, tmp);
    Camera* cam = replay.viewCamera();
    ASSERT_NE(cam, nullptr);

    // The ground 25 m ahead, where the terrain puts it.
    const Terrain* terrain = replay.engine->findObjectOfType<Terrain>();
    ASSERT_NE(terrain, nullptr);
    Vec3 forward = cam->transform().forward();
    forward.y = 0;
    Vec3 ground = cam->transform().position() + glm::normalize(forward) * 25.0f;
    ground.y = terrain->sampleHeight(ground);
    const Vec3 groundOnScreen = cam->worldToScreenPoint(ground);
    EXPECT_GT(shot.share(groundOnScreen, 2, isGrass), 0.8f) << groundOnScreen.x << "," << groundOnScreen.y;

    // Sky well above the horizon (the sky point 30 degrees up, left of the centre read-outs).
    const Vec3 up = cam->transform().position() +
                    glm::normalize(cam->transform().forward() + Vec3(0, 0.6f, 0) - cam->transform().right() * 0.4f) * 500.0f;
    EXPECT_GT(shot.share(cam->worldToScreenPoint(up), 2, isSky), 0.8f);

    // The nearest animal in view.
    Transform* body = nearestAnimalBody(*replay.engine, *cam);
    ASSERT_NE(body, nullptr) << "no animal in view";
    const Vec3 animal = cam->worldToScreenPoint(body->position());
    EXPECT_GT(shot.share(animal, 1, isWarm), 0.3f) << body->gameObject().path() << " at " << animal.x << "," << animal.y;
    // Off to the side of it is not the animal.
    EXPECT_LT(shot.share(animal + Vec3(40, 0, 0), 1, isWarm), 0.3f);

    // The crosshair: where its widget is laid out, its centre dot and top tick are white.
    GameObject* aim = replay.engine->find("Aim");
    ASSERT_NE(aim, nullptr);
    const auto rect = layoutOf(*aim);
    ASSERT_TRUE(rect.has_value());
    const Vec2 c = rect->rect.centre();
    EXPECT_TRUE(isWhite(shot.at(int(c.x), int(c.y)))) << c.x << "," << c.y;
    EXPECT_GT(shot.share(c - Vec2(0, rect->rect.size.y * 0.3f), 1, isWhite), 0.5f);
    EXPECT_NE(log.find("capture:"), std::string::npos);
}

TEST_F(ScreenshotTest, TheShowcaseDrawsTheDeerWhereItStands) {
    const CaptureDesc capture{.frames = 20};
    std::string log;
    const Picture shot = runCapture("--scene ArtShowcase --frames 20", tmp / "showcase.png", log);
    ASSERT_EQ(shot.width, kWidth) << log;
    Replay replay(std::string(art::kShowcaseScene), capture, tmp);
    Camera* cam = replay.viewCamera();
    ASSERT_NE(cam, nullptr);
    EXPECT_NEAR(glm::length(cam->transform().position() - art::showcase::kCamera), 0, 1e-4);
    const Vec3 deer = art::showcase::kDeer + Vec3(0, art::animalSize(art::Species::Deer).bodyY, 0);
    const Vec3 s = cam->worldToScreenPoint(deer);
    EXPECT_GT(shot.share(s, 2, isWarm), 0.4f) << s.x << "," << s.y;
    EXPECT_TRUE(isSky(shot.at(kWidth / 2, 60)));
    EXPECT_GT(shot.share({kWidth / 2.0f, kHeight * 0.75f}, 3, isGrass), 0.8f);
    EXPECT_TRUE(isWhite(shot.at(kWidth / 2, kHeight / 2)));
}

// The quality levels must look different in the hunt: low has no shadows and half the plants,
// high soft shadows and every plant. Frames used to come out byte-identical because the game's
// saved graphics choice overrode the capture's level.
TEST_F(ScreenshotTest, LowAndHighQualityHuntsLookDifferent) {
    std::string lowLog, highLog;
    const std::string args = "--scene DemoScene --frames 60 --tap PlayButton --quality ";
    const Picture low = runCapture(args + "0", tmp / "low.png", lowLog);
    const Picture high = runCapture(args + "2", tmp / "high.png", highLog);
    ASSERT_EQ(low.width, kWidth) << lowLog;
    ASSERT_EQ(high.width, kWidth) << highLog;
    int differing = 0;
    for (int y = 0; y < kHeight; y += 4)
        for (int x = 0; x < kWidth; x += 4) {
            const auto a = low.at(x, y), b = high.at(x, y);
            differing += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24 ? 1 : 0;
        }
    const int samples = (kWidth / 4) * (kHeight / 4);
    // Sky and open grass fill most of the frame and look alike on both; the plants, bushes and
    // shadows that differ cover a few per cent of it (byte-identical frames give 0).
    EXPECT_GT(differing, samples / 100) << differing << " of " << samples << " samples differ";
    // The capture line reports the triangles drawn: low draws clearly fewer.
    auto triangles = [](const std::string& log) {
        const size_t at = log.find(" draw calls, ");
        return at == std::string::npos ? -1L : std::strtol(log.c_str() + at + 13, nullptr, 10);
    };
    EXPECT_GT(triangles(lowLog), 0) << lowLog;
    EXPECT_LT(triangles(lowLog), triangles(highLog) * 3 / 4) << lowLog << highLog;
}

TEST_F(ScreenshotTest, BadOptionsAreRefusedWithUsage) {
    const std::string command = std::string(WS_WILDSCOPE_BINARY) + " --frames zero > " + (tmp / "out").string() + " 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_NE(status, 0);
    std::ifstream in(tmp / "out");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("usage: wildscope"), std::string::npos);
}

} // namespace
