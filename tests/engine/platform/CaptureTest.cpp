// An offscreen capture lends the engine a window for its frames and takes it back: afterwards the
// engine runs headless, with no drawer left holding names of a context that is gone, and a second
// capture draws its widgets as the first did.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>

#include "support/TestFolder.h"

#include "engine/input/Input.h"
#include "engine/platform/Capture.h"
#include "engine/render/Render.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/ui/Ui.h"

namespace {
using namespace engine;

// Pixels of the capture that are the label's white, not the camera's black.
int whitePixels(const std::filesystem::path& png) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(png.string().c_str(), &w, &h, &n, 4);
    if (!data) return -1;
    int white = 0;
    for (int i = 0; i < w * h; ++i) white += data[i * 4] > 200 && data[i * 4 + 1] > 200 && data[i * 4 + 2] > 200;
    stbi_image_free(data);
    return white;
}

TEST(Capture, HandsTheEngineBackHeadlessAndCapturesAgain) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const auto folder = testing_support::testFolder("ws-capture");
    std::filesystem::create_directories(folder);
    Engine engine;
    engine.subsystem<Input>().setScreenSize({320, 200});
    engine.subsystem<RenderWorld>().setScreenSize(320, 200);
    GameObject& camera = engine.activeScene().createObject("Camera");
    camera.addComponent<Camera>(CameraDesc{.clear = CameraClear::SolidColor, .background = {0, 0, 0, 1}});
    GameObject& canvas = engine.activeScene().createObject("Canvas");
    canvas.addComponent<Canvas>(CanvasDesc{.scaleMode = CanvasScaleMode::ConstantPixelSize});
    GameObject& text = engine.activeScene().createObject("Text", &canvas.transform());
    text.addComponent<UiRect>(fillParent());
    text.addComponent<Label>(LabelDesc{.text = "WILD", .fontSize = 80, .color = {1, 1, 1, 1}});
    WidgetDrawer& drawer = engine.subsystem<WidgetDrawer>();
    RenderWorld& world = engine.subsystem<RenderWorld>();

    ASSERT_TRUE(captureFrames(engine, {.file = folder / "first.png", .frames = 2, .width = 320, .height = 200}));
    const int first = whitePixels(folder / "first.png");
    EXPECT_GT(first, 200) << "the label is drawn";
    EXPECT_FALSE(drawer.isReady()) << "the drawer outlived the capture's context";

    // Headless frames after it: widgets are laid out, nothing is drawn.
    world.mutableStats().widgetDrawCalls = 0;
    engine.run(3, 1 / 60.0f);
    EXPECT_EQ(world.stats().widgetDrawCalls, 0);
    EXPECT_FALSE(engine.subsystem<UiSystem>().drawList().empty());

    ASSERT_TRUE(captureFrames(engine, {.file = folder / "second.png", .frames = 2, .width = 320, .height = 200}));
    EXPECT_EQ(whitePixels(folder / "second.png"), first) << "the second capture draws the same";
    EXPECT_FALSE(drawer.isReady());
    testing_support::removeTestFolder(folder);
}

} // namespace
