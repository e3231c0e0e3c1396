// The hunt's HUD stays legible over any ground: a capture of each environment's hunt, drawn by the
// real renderer offscreen, and the contrast between the crosshair, the timer and the bullet count
// and what is drawn right around them (WCAG relative luminance), at least 4.5:1 for text and 3:1
// for the crosshair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenCapture.h"

#include "engine/platform/Capture.h"
#include "engine/ui/Ui.h"

namespace {
using namespace engine;
using screen_capture::contrast;
using screen_capture::Picture;

constexpr int kWidth = 1280, kHeight = 720;

float luminance(const uint8_t* p) { return screen_capture::luminanceOf(p); }

// The contrast of a bright mark (text or icon) inside `r` against what is drawn right around
// it: the median luminance of the pixels 2 to 3 pixels away from the mark's pixels.
float markContrast(const Picture& shot, const Rect& r, float markAbove = 0.6f) {
    const int x0 = int(r.min.x), y0 = int(r.min.y), x1 = int(r.max().x), y1 = int(r.max().y);
    std::vector<float> mark, around;
    auto isMark = [&](int x, int y) { return luminance(shot.at(x, y)) >= markAbove; };
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (isMark(x, y)) {
                mark.push_back(luminance(shot.at(x, y)));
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
            if (near && !touching) around.push_back(luminance(shot.at(x, y)));
        }
    if (mark.size() < 10 || around.size() < 10) return 0;
    return contrast(Picture::median(mark), Picture::median(around));
}

struct Case {
    const char* scene;
    int level;
};

class HudLegibilityTest : public screen_capture::ScreenTest<Case> {
protected:
    HudLegibilityTest() : ScreenTest("ws-hud") {}
};

TEST_P(HudLegibilityTest, CrosshairTimerAndBulletCountReadOverTheGround) {
    const Case c = GetParam();
    screen_capture::GameAtScreen game(folder, c.level);
    ASSERT_TRUE(game.load(c.scene, {float(kWidth), float(kHeight)}));
    Engine& engine = *game.engine;
    const auto png = folder / "hud.png";
    // A tap on the ground skips the flight to the stand, then play; level 1 first shows its 5 s
    // preview, during which the first taps find nothing to press.
    std::vector<std::string> taps(c.level == 1 ? 15 : 0, "PreviewCard");
    taps.insert(taps.end(), {"TouchControl", "PlayButton"});
    const int frames = 10 + 20 * static_cast<int>(taps.size()) + 20;
    ASSERT_TRUE(captureFrames(engine, {.file = png, .frames = frames, .taps = taps}));

    const Picture shot = Picture::load(png);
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
        const float ratio = markContrast(shot, laid->rect);
        EXPECT_GE(ratio, m.least) << m.widget << " in " << c.scene << " (level " << c.level << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Environments, HudLegibilityTest,
                         ::testing::Values(Case{"DemoScene", 1}, Case{"DemoScene 1", 22}, Case{"DemoScene 2", 45}),
                         [](const auto& param) { return std::string("Level") + std::to_string(param.param.level); });

} // namespace
