// A window of any shape keeps every panel inside it: the hunt's objective panel, play screen and
// pause panel, and the menu's main, settings and controls panels, laid out at 16:9, 4:3, 5:4 and
// 21:9 and in a tall window; nothing the widgets draw lies outside the window.
#include "HuntFixture.h"

#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

class WindowFitTest : public e2e::HuntFixture, public ::testing::WithParamInterface<Vec2> {
protected:
    WindowFitTest()
        : HuntFixture({.folder = "ws-fit", .randomSeed = 3, .returningPlayer = true, .driverSettings = {.screen = GetParam()}}) {}

    // Every widget drawn now lies inside the window (a pixel of rounding allowed).
    void expectInside(const char* moment) {
        const Vec2 screen = GetParam();
        int checked = 0;
        for (const DrawItem& item : eng->subsystem<UiSystem>().drawList()) {
            const Rect& r = item.rect;
            if (r.size.x <= 0 || r.size.y <= 0) continue;
            ++checked;
            const bool inside = r.min.x >= -1 && r.min.y >= -1 && r.max().x <= screen.x + 1 && r.max().y <= screen.y + 1;
            EXPECT_TRUE(inside) << moment << ": " << (item.source ? item.source->gameObject().path() : std::string("?"))
                                << " at " << r.min.x << "," << r.min.y << " size " << r.size.x << "x" << r.size.y
                                << " in " << screen.x << "x" << screen.y;
        }
        EXPECT_GT(checked, 3) << moment;
    }
};

TEST_P(WindowFitTest, HuntPanelsStayInside) {
    game::GameManager::Instance().CurrentLevelNumber = 1;
    ASSERT_TRUE(eng->loadScene("DemoScene", true));
    driver->frames(3);
    ASSERT_TRUE(driver->toBriefing()); // past the flight to the stand and the level's preview
    expectInside("objective");
    ASSERT_TRUE(driver->tapNamed("PlayButton"));
    driver->frames(3);
    expectInside("play screen");
    ASSERT_TRUE(driver->tapNamed("PauseButton"));
    expectInside("pause");
}

TEST_P(WindowFitTest, MenuPanelsStayInside) {
    ASSERT_TRUE(openMenu());
    expectInside("main menu");
    ASSERT_TRUE(driver->tapNamed("Settings"));
    expectInside("settings");
    ASSERT_TRUE(driver->tapNamed("ControlsButton"));
    expectInside("controls");
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowFitTest,
                         ::testing::Values(Vec2{1280, 720}, Vec2{800, 600}, Vec2{1280, 1024}, Vec2{2560, 1080}, Vec2{720, 1280}, Vec2{900, 600}),
                         [](const auto& param) {
                             return std::to_string(int(param.param.x)) + "x" + std::to_string(int(param.param.y));
                         });

} // namespace
