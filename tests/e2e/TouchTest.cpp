// Touch is the phones' only input: two thumbs at once (one aiming, one on the fire button), and
// screens from a wide phone to a squarer tablet. Played on the real "DemoScene" through the
// engine's input model with a fixed frame time.
#include "HuntFixture.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/Layout.h"
#include "game/shooting/PlayerLook.h"

using namespace engine;

namespace {

class TouchTest : public e2e::HuntFixture {
protected:
    TouchTest() : HuntFixture({.folder = "ws-touch", .randomSeed = 3}) {}

    void setScreen(Vec2 size) {
        eng->subsystem<Input>().setScreenSize(size);
        eng->subsystem<RenderWorld>().setScreenSize(int(size.x), int(size.y));
    }
    sim::HuntDriver& startLevel(int level, Vec2 screen = {1280, 720}) {
        setScreen(screen);
        startHunt(level, false, sim::DriverSettings{.screen = screen});
        EXPECT_TRUE(driver->enterHunt()); // past the flight to the stand (and a preview) to play
        // Past the briefing and anything else that stands before play, as a player taps.
        for (int i = 0; i < 10 && !active("FireButton"); ++i) {
            for (const char* name : {"PlayButton", "Continue", "SkipButton"}) driver->tapNamed(name);
            driver->frames(30);
        }
        driver->frames(10);
        return *driver;
    }
    float viewYaw() {
        Camera* cam = driver->viewCamera();
        if (!cam) return 0;
        const Vec3 f = cam->transform().forward();
        return std::atan2(f.x, f.z) * 57.2957795f;
    }
};

// One thumb drags to aim while the other taps fire: the shot goes off and the view keeps
// following the first thumb, neither jumping to the fire button nor stopping when it lifts.
TEST_F(TouchTest, OneFingerAimsWhileAnotherFires) {
    sim::HuntDriver& d = startLevel(2);
    Input& input = eng->subsystem<Input>();
    GameObject* fireButton = active("FireButton");
    ASSERT_NE(fireButton, nullptr);
    const auto fireRect = layoutOf(*fireButton);
    ASSERT_TRUE(fireRect.has_value());
    game::GameManager& gm = game::GameManager::Instance();
    const int shotsBefore = gm.BulletsCounter;

    // Aim at the sky first, so the shot hits nothing and no bullet camera takes the view.
    d.drag({0, -400}, 4);
    d.seconds(1.0f);
    const float yaw0 = viewYaw();

    const Vec2 start{640, 300};
    const int64_t aimFinger = 101, fireFinger = 102;
    input.pushTouchDown(aimFinger, start);
    d.frames(1);
    for (int i = 1; i <= 10; ++i) {
        input.pushTouchMove(aimFinger, start + Vec2(12.0f * float(i), 0));
        if (i == 4) input.pushTouchDown(fireFinger, fireRect->rect.centre());
        if (i == 6) input.pushTouchUp(fireFinger, fireRect->rect.centre());
        d.frames(1);
    }
    const float yawMid = viewYaw();
    for (int i = 11; i <= 20; ++i) {
        input.pushTouchMove(aimFinger, start + Vec2(12.0f * float(i), 0));
        d.frames(1);
    }
    input.pushTouchUp(aimFinger, start + Vec2(240, 0));
    d.seconds(0.5f);
    const float yawEnd = viewYaw();
    // Turned by, in degrees, across the +-180 seam.
    auto turn = [](float from, float to) { return std::remainder(to - from, 360.0f); };
    const float first = turn(yaw0, yawMid), second = turn(yawMid, yawEnd);

    EXPECT_EQ(gm.BulletsCounter, shotsBefore + 1) << "the fire button took the second finger's tap";
    EXPECT_GT(std::abs(first), 0.5f) << "the view followed the aiming finger";
    EXPECT_GT(std::abs(second), 0.5f) << "the view went on turning after the fire finger lifted";
    // Both halves of the drag moved the same way: the fire finger did not pull the view back.
    EXPECT_GT(first * second, 0.0f) << yaw0 << " " << yawMid << " " << yawEnd;
}

// The hunt's controls stay on screen, apart and large enough for a thumb on a wide phone, a
// desktop window and a tablet.
TEST_F(TouchTest, TheHuntControlsFitPhoneAndTabletScreens) {
    struct Case {
        Vec2 screen;
        const char* name;
    };
    for (Case c : {Case{{2400, 1080}, "phone 2400x1080"}, Case{{1280, 720}, "window 1280x720"},
                   Case{{2048, 1536}, "tablet 2048x1536"}}) {
        SCOPED_TRACE(c.name);
        startLevel(1, c.screen);
        std::vector<std::pair<std::string, Rect>> controls;
        for (const char* name : {"FireButton", "ZoomSlider", "PauseButton"}) {
            GameObject* o = active(name);
            if (!o) {
                ADD_FAILURE() << name << " is not on screen";
                continue;
            }
            const auto laid = layoutOf(*o);
            ASSERT_TRUE(laid.has_value()) << name;
            const Rect r = laid->rect;
            EXPECT_GE(r.min.x, 0) << name;
            EXPECT_GE(r.min.y, 0) << name;
            EXPECT_LE(r.max().x, c.screen.x + 0.5f) << name;
            EXPECT_LE(r.max().y, c.screen.y + 0.5f) << name;
            // A thumb needs 48 reference pixels (at 720 lines) in the smaller direction.
            const float minimum = 48.0f * c.screen.y / 720.0f * 0.75f;
            EXPECT_GE(std::min(r.size.x, r.size.y), minimum) << name;
            controls.emplace_back(name, r);
        }
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const Rect& a = controls[i].second;
                const Rect& b = controls[j].second;
                const bool overlap = a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
                EXPECT_FALSE(overlap) << controls[i].first << " overlaps " << controls[j].first;
            }
        TearDown();
        SetUp();
    }
}

} // namespace
