// The SDL2 platform: window, GL context, events into Input, focus pause, fullscreen, PNG files.
// Runs on SDL's offscreen video driver with Mesa's software renderer: no display needed.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "support/TestFolder.h"

#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/gl/GlRenderer.h"
#include "support/LogCapture.h"

namespace {
using namespace engine;

// Each test gets its own engine and hidden window. Tests queue SDL events and then run a frame, so
// events take the same path through pollEvents as real ones.
class WindowTest : public ::testing::Test {
protected:
    // The last argument 0 keeps a driver already set in the environment. This runs before the
    // first window is created, since SDL reads the variable when its video part starts.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
    void SetUp() override {
        window = Window::create({.width = 320, .height = 200, .vsync = false, .hidden = true});
        ASSERT_NE(window, nullptr);
        // Drained here so that they cannot mix with the events a test pushes. The step then
        // completes one frame, so tests start with the window's size already passed on.
        window->pollEvents(engine); // start-up events (shown, focus)
        engine.step(1 / 60.0f);
    }
    Input& input() { return engine.subsystem<Input>(); }
    // Finds the window through the GL context that is current on this thread, so it works only
    // after SetUp has created one.
    Uint32 windowId() { return SDL_GetWindowID(SDL_GL_GetCurrentWindow()); }
    // SDL copies the event into its queue, so callers may change and push the same struct again. A
    // result of 0 means an event filter dropped it. A failed ASSERT here leaves only this helper;
    // the test itself goes on.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // Polling comes first, so that the step already sees the events queued before it.
    void frame() {
        window->pollEvents(engine);
        engine.step(1 / 60.0f);
    }
    void pushWindowEvent(Uint8 kind) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId();
        e.window.event = kind;
        push(e);
    }
    void pushKey(SDL_Scancode code, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = code;
        push(e);
    }
    Engine engine;
    // Declared after the engine and so destroyed before it.
    std::unique_ptr<Window> window;
};

TEST_F(WindowTest, OpensAnOpenGl33ContextAndReportsItsSize) {
    EXPECT_EQ(window->drawableWidth(), 320);
    EXPECT_EQ(window->drawableHeight(), 200);
    EXPECT_EQ(engine.subsystem<RenderWorld>().screenWidth(), 320);
    // The size reaches both the render world and the input during SetUp's frame.
    EXPECT_EQ(input().screenSize(), Vec2(320, 200));
    auto renderer = GlRenderer::create();
    EXPECT_NE(renderer, nullptr);
}

TEST_F(WindowTest, TheMouseIsTheFirstFinger) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = windowId();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.x = 30;
    e.button.y = 40;
    push(e);
    frame();
    ASSERT_EQ(input().touchCount(), 1);
    EXPECT_EQ(input().touches()[0].fingerId, 0);
    EXPECT_TRUE(input().touches()[0].fromMouse);
    // The hidden window's drawable is as large as the window, 320 by 200, so the position comes
    // through unscaled.
    EXPECT_EQ(input().touches()[0].position, Vec2(30, 40));
    EXPECT_TRUE(input().mouseButton(MouseButton::Left));
}

TEST_F(WindowTest, TouchEventsBecomeTouchesInDrawablePixels) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 77;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    push(e);
    // Only the id and x change; y stays 0.25, and the first finger's event is already copied into
    // the queue.
    e.tfinger.fingerId = 78;
    e.tfinger.x = 0.1f;
    push(e);
    frame();
    ASSERT_EQ(input().touchCount(), 2);
    // SDL gives finger positions as fractions of the window: 0.5 * 320 = 160 and 0.25 * 200 = 50.
    EXPECT_EQ(input().touches()[0].position, Vec2(160, 50));
    EXPECT_FALSE(input().touches()[0].fromMouse);
    e.type = SDL_FINGERUP;
    e.tfinger.fingerId = 77;
    push(e);
    frame();
    // A lifted finger is still listed in the frame that sees it lift, so game code can react to
    // the end of a touch.
    EXPECT_EQ(input().touches()[0].phase, TouchPhase::Ended);
}

TEST_F(WindowTest, KeysAndControllerDriveTheNamedAxesAndButtons) {
    pushKey(SDL_SCANCODE_A, true);
    frame();
    EXPECT_TRUE(input().key(Key::A));
    EXPECT_FLOAT_EQ(input().axisRaw(Input::kHorizontal), -1);
    // Only queued here; the next frame handles it together with the controller events.
    pushKey(SDL_SCANCODE_A, false);

    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    // SDL's stick axis grows downwards, so the sign is turned round: the lowest value must come
    // out as exactly +1 on the vertical axis.
    e.caxis.value = -32768; // stick pushed away: up
    push(e);
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    e.cbutton.state = SDL_PRESSED;
    push(e);
    // The type and pressed state carry over from the event above, so A and B are both down in the
    // same frame.
    e.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    push(e);
    frame();
    EXPECT_FLOAT_EQ(input().axisRaw(Input::kVertical), 1);
    EXPECT_TRUE(input().button(Input::kJump));
    EXPECT_TRUE(input().backPressed());

    e.type = SDL_CONTROLLERBUTTONUP;
    // The button field still says B, so this releases B and leaves A held.
    e.cbutton.state = SDL_RELEASED;
    push(e);
    frame();
    EXPECT_FALSE(input().backPressed());
    // The keyboard's back key is Escape.
    pushKey(SDL_SCANCODE_ESCAPE, true);
    frame();
    EXPECT_TRUE(input().backPressed());
}

TEST_F(WindowTest, LosingFocusPausesTheGameAndReleasesInput) {
    // The fixed frame time makes each step 0.02 s long however fast the test runs, which is what
    // lets the clock be compared below.
    FrameLoop loop(*window, engine, {.fixedFrameTime = 0.02f, .pausedWait = 0});
    ASSERT_TRUE(loop.runFrame());
    pushKey(SDL_SCANCODE_W, true);
    ASSERT_TRUE(loop.runFrame());
    EXPECT_TRUE(input().key(Key::W));
    const double before = engine.clock().time();
    const uint64_t frames = engine.clock().frameCount();

    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(loop.runFrame());
    ASSERT_TRUE(loop.runFrame());
    EXPECT_TRUE(window->isPaused());
    // Two loop passes while paused: both return true, as a pause does not end the loop, yet
    // neither steps the engine.
    EXPECT_EQ(engine.clock().frameCount(), frames);
    EXPECT_EQ(engine.clock().time(), before);

    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(loop.runFrame());
    EXPECT_FALSE(window->isPaused());
    EXPECT_EQ(engine.clock().frameCount(), frames + 1);
    // One step's worth of time and no more: the time spent paused is not caught up.
    EXPECT_NEAR(engine.clock().time(), before + 0.02, 1e-6);
    // The key held when focus went is up now.
    EXPECT_FALSE(input().key(Key::W));
}

// A phone's lifecycle: the game leaves for the background and comes back. Focus can return
// before the app is back in the foreground; it must not resume the game early.
TEST_F(WindowTest, TheBackgroundPausesLikeLostFocusAndTheForegroundResumes) {
    FrameLoop loop(*window, engine, {.fixedFrameTime = 0.02f, .pausedWait = 0});
    pushKey(SDL_SCANCODE_W, true);
    ASSERT_TRUE(loop.runFrame());
    EXPECT_TRUE(input().key(Key::W));
    const uint64_t frames = engine.clock().frameCount();

    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    push(e);
    ASSERT_TRUE(loop.runFrame());
    EXPECT_TRUE(window->isInBackground());
    EXPECT_TRUE(window->isPaused());
    // The background and the focus are separate reasons to pause; this clears one while the other
    // still holds.
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(loop.runFrame());
    EXPECT_TRUE(window->isPaused()) << "focus came back, the app did not";
    EXPECT_EQ(engine.clock().frameCount(), frames);

    e.type = SDL_APP_DIDENTERFOREGROUND;
    push(e);
    // No second focus event is needed, because focus had already returned while in the background.
    ASSERT_TRUE(loop.runFrame());
    EXPECT_FALSE(window->isInBackground());
    EXPECT_FALSE(window->isPaused());
    EXPECT_EQ(engine.clock().frameCount(), frames + 1);
    EXPECT_FALSE(input().key(Key::W)) << "keys held when the game left are released";
    EXPECT_FALSE(window->takeContextReset()) << "the context survived; nothing to make again";
}

TEST_F(WindowTest, LowMemoryReachesEverySubsystemAndTerminatingCloses) {
    // Asking the engine for the type creates the spy, which is why it has a constructor taking the
    // engine. No window code knows of it, so a count of 1 shows that the warning goes to all
    // subsystems.
    struct Spy final : Subsystem {
        explicit Spy(Engine&) {}
        int warnings = 0;
        void onLowMemory() override { ++warnings; }
    };
    Spy& spy = engine.subsystem<Spy>();
    SDL_Event e{};
    e.type = SDL_APP_LOWMEMORY;
    push(e);
    frame();
    EXPECT_EQ(spy.warnings, 1);
    e.type = SDL_APP_TERMINATING;
    push(e);
    frame();
    EXPECT_TRUE(window->shouldClose());
}

TEST_F(WindowTest, F11TogglesFullscreen) {
    const bool before = window->isFullscreen();
    pushKey(SDL_SCANCODE_F11, true);
    // Press and release arrive in one frame. The state must still differ afterwards, so the
    // release does not toggle it back.
    pushKey(SDL_SCANCODE_F11, false);
    frame();
    EXPECT_NE(window->isFullscreen(), before);
    pushKey(SDL_SCANCODE_F11, true);
    frame();
    EXPECT_EQ(window->isFullscreen(), before);
}

TEST_F(WindowTest, AQuitRequestEndsTheLoop) {
    FrameLoop loop(*window, engine, {.fixedFrameTime = 0.02f});
    EXPECT_TRUE(loop.runFrame());
    SDL_Event e{};
    e.type = SDL_QUIT;
    push(e);
    const uint64_t frames = loop.framesStepped();
    // The quit is seen before the step: the loop ends without running one more frame, as the
    // unchanged count shows.
    EXPECT_FALSE(loop.runFrame());
    EXPECT_EQ(loop.framesStepped(), frames);
}

TEST_F(WindowTest, ResizingReachesInputAndTheRenderer) {
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 400, 300);
    // The pushed event carries zeros for the new size, so the 400 by 300 expected below cannot
    // come from it.
    pushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
    frame();
    EXPECT_EQ(engine.subsystem<RenderWorld>().screenWidth(), 400);
    EXPECT_EQ(engine.subsystem<RenderWorld>().screenHeight(), 300);
    EXPECT_EQ(input().screenSize(), Vec2(400, 300));
}

// The interface grows with the display's density: 96 dpi is the reference. A display that reports
// nothing usable (the offscreen driver reports nothing) is taken as 96 dpi, never as 0 or NaN.
TEST(DisplayScale, FollowsTheDensityAndFallsBackTo96Dpi) {
    // The scale is dpi / 96, so 420 gives 4.375. Densities of 10 and 5000 are finite but
    // implausible: they give 1 instead of about 0.1 and 52.
    const std::pair<float, float> cases[] = {{96, 1},   {144, 1.5f}, {192, 2},  {72, 0.75f}, {420, 4.375f},
                                             {0, 1},    {-1, 1},     {10, 1},   {5000, 1},   {std::nanf(""), 1},
                                             {INFINITY, 1}};
    for (const auto& [dpi, scale] : cases) EXPECT_FLOAT_EQ(displayScaleOfDpi(dpi), scale) << dpi << " dpi";
}

TEST_F(WindowTest, TheDisplayScaleReachesInput) {
    input().setDisplayScale(3); // what a previous window may have left
    frame();
    EXPECT_GT(window->displayScale(), 0.2f);
    EXPECT_FLOAT_EQ(input().displayScale(), window->displayScale());
    // Moving to another display reads the density again; it stays usable.
    pushWindowEvent(SDL_WINDOWEVENT_DISPLAY_CHANGED);
    frame();
    EXPECT_FLOAT_EQ(input().displayScale(), window->displayScale());
}

TEST(Png, WritesWhatItIsGivenAndRefusesBadInput) {
    const auto folder = testing_support::testFolder("wildscope-png");
    std::filesystem::remove_all(folder);
    // The folder "deep" does not exist yet, so writing must create the missing parents.
    const auto file = folder / "deep" / "shot.png";
    // Red, green, blue and a half-transparent white, four bytes each. The alpha of 128 would show
    // if transparency were dropped or multiplied into the colour.
    std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    ASSERT_TRUE(writePng(file, 2, 2, rgba));
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds, so the bytes compare
    // directly with the input.
    unsigned char* back = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_TRUE(std::equal(rgba.begin(), rgba.end(), back));
    stbi_image_free(back);

    testing_support::LogCapture log;
    // A 3 by 3 picture needs 3 * 3 * 4 = 36 bytes and gets 16, so it must be refused before
    // reading past the end.
    EXPECT_FALSE(writePng(folder / "short.png", 3, 3, rgba));
    EXPECT_TRUE(log.contains("short.png"));
    // Folders cannot be created under /proc, even by root, so this fails whoever runs the test.
    EXPECT_FALSE(writePng("/proc/wildscope/cannot.png", 2, 2, rgba));
    EXPECT_TRUE(log.contains("cannot.png"));
    // One error for each refusal, and no more.
    EXPECT_EQ(log.errorCount(), 2);
    std::filesystem::remove_all(folder);
}

} // namespace
