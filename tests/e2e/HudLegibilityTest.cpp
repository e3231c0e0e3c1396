// The hunt's HUD stays legible over any ground: a capture of each environment's hunt, drawn by the
// real renderer offscreen, and the contrast between the crosshair, the timer and the bullet count
// and what is drawn right around them (WCAG relative luminance), at least 4.5:1 for text and 3:1
// for the crosshair.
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
#include "engine/render/RenderWorld.h"
#include "engine/ui/Ui.h"
#include "game/state/GameManager.h"
#include "game/state/GameReset.h"
#include "game/state/SavedKeys.h"

namespace {
using namespace engine;

constexpr int kWidth = 1280, kHeight = 720;

float linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float luminance(const uint8_t* p) {
    return 0.2126f * linear(p[0] / 255.0f) + 0.7152f * linear(p[1] / 255.0f) + 0.0722f * linear(p[2] / 255.0f);
}
float contrast(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(std::clamp(y, 0, height - 1)) * width + std::clamp(x, 0, width - 1)) * 4]; }

    // The contrast of a bright mark (text or icon) inside `r` against what is drawn right around
    // it: the median luminance of the pixels 2 to 3 pixels away from the mark's pixels.
    float markContrast(const Rect& r, float markAbove = 0.6f) const {
        const int x0 = int(r.min.x), y0 = int(r.min.y), x1 = int(r.max().x), y1 = int(r.max().y);
        std::vector<float> mark, around;
        auto isMark = [&](int x, int y) { return luminance(at(x, y)) >= markAbove; };
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                if (isMark(x, y)) {
                    mark.push_back(luminance(at(x, y)));
                    continue;
                }
                bool near = false, touching = false;
                for (int dy = -3; dy <= 3 && !touching; ++dy)
                    for (int dx = -3; dx <= 3; ++dx) {
                        if (!isMark(x + dx, y + dy)) continue;
                        const int d2 = dx * dx + dy * dy;
                        if (d2 <= 2) touching = true; // the mark's own anti-aliased edge
                        else if (d2 <= 10) near = true;
                    }
                if (near && !touching) around.push_back(luminance(at(x, y)));
            }
        if (mark.size() < 10 || around.size() < 10) return 0;
        auto median = [](std::vector<float> v) {
            std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
            return v[v.size() / 2];
        };
        return contrast(median(mark), median(around));
    }
};

struct Case {
    const char* scene;
    int level;
};

class HudLegibilityTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ::setenv("ALSOFT_DRIVERS", "null", 0);
        folder = testing_support::testFolder("ws-hud");
        std::filesystem::create_directories(folder);
        game::resetProcess();
    }
    void TearDown() override {
        testing_support::removeTestFolder(folder);
        game::resetProcess();
    }
    std::filesystem::path folder;
};

TEST_P(HudLegibilityTest, CrosshairTimerAndBulletCountReadOverTheGround) {
    const Case c = GetParam();
    auto prefs = makeMemoryPrefStore();
    prefs->setInt(game::SavedKeys::FirstTime, 1);
    prefs->setInt(game::SavedKeys::LevelUnlock, c.level);
    game::GameManager::Instance().CurrentLevelNumber = c.level;
    Engine engine(EngineDesc{.dataFolder = folder / "data", .randomSeed = 1, .prefs = prefs.get()});
    ASSERT_TRUE(content::registerGame(engine));
    art::registerArt(engine);
    sound::registerSounds(engine.subsystem<AudioSystem>().clips());
    engine.subsystem<RenderWorld>().setScreenSize(kWidth, kHeight);
    engine.subsystem<Input>().setScreenSize({float(kWidth), float(kHeight)});
    ASSERT_TRUE(engine.loadScene(c.scene, true));
    const auto png = folder / "hud.png";
    // A tap on the ground skips the flight to the stand, then play; level 1 first shows its 5 s
    // preview, during which the first taps find nothing to press.
    std::vector<std::string> taps(c.level == 1 ? 15 : 0, "PreviewCard");
    taps.insert(taps.end(), {"TouchControl", "PlayButton"});
    const int frames = 10 + 20 * static_cast<int>(taps.size()) + 20;
    ASSERT_TRUE(captureFrames(engine, {.file = png, .frames = frames, .taps = taps}));

    Picture shot;
    int n = 0;
    unsigned char* data = stbi_load(png.string().c_str(), &shot.width, &shot.height, &n, 4);
    ASSERT_NE(data, nullptr);
    shot.rgba.assign(data, data + size_t(shot.width) * size_t(shot.height) * 4);
    stbi_image_free(data);
    ASSERT_EQ(shot.width, kWidth);

    struct Mark {
        const char* widget;
        float least;
    };
    for (const Mark m : {Mark{"Aim", 3.0f}, Mark{"TimeText", 4.5f}, Mark{"BulletsLeft", 4.5f}}) {
        GameObject* o = nullptr;
        for (GameObject* g : engine.activeScene().allObjects())
            if (g->name() == m.widget && g->activeInHierarchy()) o = g;
        ASSERT_NE(o, nullptr) << m.widget << " is not on screen";
        const auto laid = layoutOf(*o);
        ASSERT_TRUE(laid.has_value());
        const float ratio = shot.markContrast(laid->rect);
        EXPECT_GE(ratio, m.least) << m.widget << " in " << c.scene << " (level " << c.level << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Environments, HudLegibilityTest,
                         ::testing::Values(Case{"DemoScene", 1}, Case{"DemoScene 1", 22}, Case{"DemoScene 2", 45}),
                         [](const auto& param) { return std::string("Level") + std::to_string(param.param.level); });

} // namespace
