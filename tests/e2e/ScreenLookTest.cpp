// Every screen of the game drawn by the real renderer offscreen (Mesa) at 1280 x 720, 800 x 600,
// 1920 x 1080 and 2400 x 1080, and checked for what a machine can measure: nothing drawn outside
// the window, no widget lying over a button that is meant to be pressed, no two pressable buttons
// overlapping, captions and texts at 4.5:1 contrast against what is right behind them (icons
// 3:1), and the scope's clear lens round. The pictures stay in the build folder (tests/e2e/screens/) for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "ScreenCapture.h"

#include "engine/input/Input.h"
#include "engine/platform/Capture.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/services/RecordingServices.h"
#include "engine/services/Services.h"
#include "engine/ui/Ui.h"
#include "tools/sim/HuntDriver.h"

namespace {
using namespace engine;
using screen_capture::luminanceOf;
using screen_capture::Picture;

// The contrast of a text or an icon in `r` against what lies right behind it. The mark is the
// glyphs' or the icon's cores: the pixels farthest out on the side of its own colour. The
// background of a text is the median of its box (a text covers a small part of it); that of an
// icon the median of a band 2 to 5 pixels around its box.
float markContrast(const Picture& shot, const Rect& r, bool markIsLighter, bool aroundTheBox) {
    std::vector<float> inside, band;
    const int x0 = int(r.min.x), y0 = int(r.min.y), x1 = int(r.max().x), y1 = int(r.max().y);
    for (int y = y0 - 5; y < y1 + 5; ++y)
        for (int x = x0 - 5; x < x1 + 5; ++x) {
            const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
            const bool near = !in && x >= x0 - 5 && x < x1 + 5 && (x < x0 - 1 || x >= x1 + 1 || y < y0 - 1 || y >= y1 + 1);
            if (in) inside.push_back(luminanceOf(shot.at(x, y)));
            else if (near) band.push_back(luminanceOf(shot.at(x, y)));
        }
    if (inside.size() < 50) return 0;
    const float background = aroundTheBox ? Picture::median(band) : Picture::median(inside);
    std::sort(inside.begin(), inside.end());
    const size_t k = inside.size() * 3 / 1000;
    const float mark = markIsLighter ? inside[inside.size() - 1 - k] : inside[k];
    return screen_capture::contrast(mark, background);
}

struct Screen {
    const char* name;
    const char* scene;
    int level;
    // Widgets pressed one after another (each press lands before the next is made).
    std::vector<std::string> taps;
    // After the presses and shots: play on until this widget is on screen (at most 30 s).
    const char* waitFor = nullptr;
    bool scope = false;
    int settle = 10; // frames before the first press
    // Then heart shots at the level's first animals, aimed and fired as a player does.
    int kills = 0;
    // After the shots: each of these waited for (at most 30 s), then pressed.
    std::vector<std::string> pressWhenShown{};
    // Frames once `waitFor` is on screen: the kill camera's flash or the result's counting coins
    // are over.
    int after = 40;
};

// gtest names a case by its screen, not by the bytes of the struct.
void PrintTo(const Screen& s, std::ostream* out) { *out << s.name; }

std::string caseName(const Screen& s, Vec2 size) { return fmt::format("{}-{}x{}", s.name, int(size.x), int(size.y)); }

class ScreenLookTest : public screen_capture::ScreenTest<std::tuple<Screen, Vec2>> {
protected:
    ScreenLookTest() : ScreenTest("ws-look") {}
};

GameObject* findActive(Engine& engine, std::string_view name) {
    for (GameObject* g : engine.activeScene().allObjects())
        if (g->name() == name && g->activeInHierarchy()) return g;
    return nullptr;
}

bool isUnder(const GameObject& o, const GameObject& ancestor) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

TEST_P(ScreenLookTest, ReadsAndFitsTheWindow) {
    const auto& [screen, size] = GetParam();
    const int width = int(size.x), height = int(size.y);
    screen_capture::GameAtScreen game(folder, screen.level);
    Engine& engine = *game.engine;
    // The ad network's own screens are not ours to lay out: the recording fakes show none.
    [[maybe_unused]] RecordingServices services = engine.subsystem<Services>().installRecordingFakes();
    ASSERT_TRUE(game.load(screen.scene, size));

    // The play that leads to the screen runs headless; only the last frames are drawn.
    RenderWorld& world = engine.subsystem<RenderWorld>();
    world.forceQualityLevel(1);
    UiSystem& ui = engine.subsystem<UiSystem>();
    std::unique_ptr<Window> window;
    std::unique_ptr<GlRenderer> renderer;
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            if (window) window->pollEvents(engine);
            engine.step(1 / 30.0f);
            if (window && i < n - 1) window->swap();
        }
    };
    frames(screen.settle);
    for (const std::string& tap : screen.taps) {
        GameObject* target = findActive(engine, tap);
        if (!target) {
            // Level 1's preview card takes a few presses' time to come up and go; "reload" names
            // nothing: it waits while the rifle reloads.
            frames(20);
            continue;
        }
        ui.clickWidget(*target);
        frames(20);
    }
    if (screen.kills > 0) {
        sim::HuntDriver driver(engine, {.frameSeconds = 1 / 30.0f, .screen = size});
        GameObject* levels = findActive(engine, "Levels");
        ASSERT_NE(levels, nullptr);
        Transform* group = levels->transform().find("Level" + std::to_string(screen.level));
        ASSERT_NE(group, nullptr);
        ASSERT_GE(group->childCount(), screen.kills);
        for (int i = 0; i < screen.kills; ++i) {
            Ref<GameObject> animal(group->child(i)->gameObject());
            const auto heart = [animal]() -> std::optional<Vec3> {
                Transform* t = animal ? animal->transform().find("Model/Body/HeartZone") : nullptr;
                return t ? std::optional<Vec3>(t->position()) : std::nullopt;
            };
            ASSERT_TRUE(driver.setZoom(3.5f));
            ASSERT_TRUE(driver.aim(heart, 2, 20)) << "animal " << i;
            ASSERT_TRUE(driver.tapNamed("FireButton"));
            for (int f = 0; f < 600 && engine.clock().timeScale() == 0; ++f) driver.frames(1); // the bullet camera
            if (i + 1 < screen.kills) driver.seconds(2.2f);
        }
        EXPECT_EQ(game::GameManager::Instance().KillTotal(), screen.kills) << "the shots missed";
    }
    const auto waitUntilShown = [&](const std::string& name) {
        for (int waited = 0; waited < 900 && !findActive(engine, name); ++waited) frames(1);
        return findActive(engine, name);
    };
    for (const std::string& name : screen.pressWhenShown) {
        GameObject* target = waitUntilShown(name);
        ASSERT_NE(target, nullptr) << name << " never came";
        ui.clickWidget(*target);
        frames(20);
    }
    if (screen.waitFor) {
        ASSERT_NE(waitUntilShown(screen.waitFor), nullptr) << screen.waitFor << " never came";
        frames(screen.after);
    }
    if (screen.scope) {
        GameObject* slider = findActive(engine, "ZoomSlider");
        ASSERT_NE(slider, nullptr);
        slider->getComponent<Slider>()->setValue(3);
        frames(10);
    }
    window = Window::create({.title = "look", .width = width, .height = height, .resizable = false, .highDpi = false,
                             .vsync = false, .hidden = true});
    ASSERT_NE(window, nullptr);
    renderer = GlRenderer::create();
    ASSERT_NE(renderer, nullptr);
    world.setBackend(renderer.get());
    ASSERT_TRUE(engine.subsystem<WidgetDrawer>().init());
    frames(3);
    Picture shot{width, height, readFramebuffer(window->drawableWidth(), window->drawableHeight())};
    const auto shots = std::filesystem::current_path() / "screens";
    std::filesystem::create_directories(shots);
    const auto file = shots / (caseName(screen, size) + ".png");
    ASSERT_TRUE(writePng(file, width, height, shot.rgba));
    window->swap();

    // ---- nothing outside the window ---------------------------------------------------------
    const std::vector<DrawItem> items = ui.drawList();
    for (const DrawItem& item : items) {
        const Rect& r = item.rect;
        if (r.size.x <= 0 || r.size.y <= 0) continue;
        EXPECT_TRUE(r.min.x >= -1 && r.min.y >= -1 && r.max().x <= size.x + 1 && r.max().y <= size.y + 1)
            << file << ": " << item.source->gameObject().path() << " leaves the window";
    }

    // ---- the buttons one may press: reachable, not overlapping ------------------------------
    // The topmost modal (a panel whose card catches presses) holds the screen's live buttons.
    std::vector<GameObject*> buttons;
    for (Button* b : engine.findObjectsOfType<Button>())
        if (b->interactable() && b->isActiveAndEnabled() && layoutOf(b->gameObject())) buttons.push_back(&b->gameObject());
    std::vector<std::pair<Rect, GameObject*>> live;
    for (GameObject* b : buttons) {
        const Rect r = layoutOf(*b)->rect;
        if (r.size.x < 4 || r.size.y < 4) continue;
        GameObject* top = ui.hitTest(r.centre());
        if (top && isUnder(*top, *b)) {
            live.emplace_back(r, b);
            continue;
        }
        // Not reachable: it must lie under a whole-screen blocker (a modal's dimmed screen, a
        // screen's panel), never under a stray widget.
        ASSERT_NE(top, nullptr) << b->path();
        const auto topRect = layoutOf(*top)->rect;
        const bool blocker = topRect.size.x >= size.x - 1 && topRect.size.y >= size.y - 1;
        bool onCard = false;
        for (const Transform* t = &top->transform(); t; t = t->parent()) onCard |= t->gameObject().name() == "Card";
        EXPECT_TRUE(blocker || onCard) << file << ": " << top->path() << " lies over the button " << b->path();
    }
    for (size_t i = 0; i < live.size(); ++i)
        for (size_t j = i + 1; j < live.size(); ++j) {
            // A close button set on its own card's corner is meant to overlap it.
            const GameObject *ga = live[i].second, *gb = live[j].second;
            if (isUnder(*ga, *gb) || isUnder(*gb, *ga)) continue;
            const Rect &a = live[i].first, &b = live[j].first;
            const float ox = std::min(a.max().x, b.max().x) - std::max(a.min.x, b.min.x);
            const float oy = std::min(a.max().y, b.max().y) - std::max(a.min.y, b.min.y);
            EXPECT_FALSE(ox > 2 && oy > 2) << file << ": the buttons " << ga->path() << " at " << a.min.x << "," << a.min.y
                                           << " and " << gb->path() << " at " << b.min.x << "," << b.min.y << " overlap";
        }

    // ---- contrast of the texts and icons one can see -----------------------------------------
    int checkedTexts = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        const bool text = item.kind == DrawItem::Kind::Text && !item.text.empty();
        const bool iconItem = item.kind == DrawItem::Kind::Image && item.source->gameObject().name() == "Icon";
        if (!(text || iconItem) || item.color.a < 0.9f) continue;
        // Covered by something drawn later (a modal's dim or card): not what the player reads now.
        bool covered = false;
        for (size_t j = i + 1; j < items.size() && !covered; ++j)
            covered = items[j].kind == DrawItem::Kind::Image && items[j].color.a > 0.3f && items[j].rect.contains(item.rect.centre()) &&
                      items[j].rect.size.x * items[j].rect.size.y > item.rect.size.x * item.rect.size.y * 1.5f &&
                      !isUnder(item.source->gameObject(), items[j].source->gameObject());
        if (covered) continue;
        // A text over the moving 3D view with no plate of its own is the hunt's business (the HUD
        // test checks those); here every text sits on the interface's own plates.
        Rect r = item.rect;
        if (text) {
            // The text's first line, where its alignment puts it: the box may be much taller.
            const float h = std::min(r.size.y, item.fontSize * 1.3f);
            const int row = static_cast<int>(item.align) / 3; // 0 top, 1 middle, 2 bottom
            r.min.y += row == 0 ? 0.0f : row == 1 ? (r.size.y - h) * 0.5f : r.size.y - h;
            r.size.y = h;
        }
        // A text that is not a button's own caption lies clear of every button one may press.
        if (text) {
            bool onButton = false;
            for (const Transform* t = &item.source->gameObject().transform(); t && !onButton; t = t->parent())
                onButton = t->gameObject().getComponent<Button>() != nullptr;
            if (!onButton)
                for (const auto& [b, button] : live) {
                    const float ox = std::min(r.max().x, b.max().x) - std::max(r.min.x, b.min.x);
                    const float oy = std::min(r.max().y, b.max().y) - std::max(r.min.y, b.min.y);
                    EXPECT_FALSE(ox > 3 && oy > 3) << file << ": the text " << item.source->gameObject().path() << " \""
                                                   << item.text << "\" runs over the button " << button->path();
                }
        }
        // A mark is lighter or darker than what is behind it: whichever side it stands out on.
        const float ratio = std::max(markContrast(shot, r, true, !text), markContrast(shot, r, false, !text));
        const float least = text ? 4.5f : 3.0f;
        EXPECT_GE(ratio, least) << file << ": " << item.source->gameObject().path() << " \"" << item.text << "\"";
        checkedTexts += text ? 1 : 0;
    }
    EXPECT_GT(checkedTexts, 0) << file << ": no text on screen";

    // ---- the scope's lens is round ---------------------------------------------------------
    if (screen.scope) {
        // The lens is drawn square, as tall as the window, centred; the bars fill the rest.
        const DrawItem* lens = nullptr;
        float barArea = 0;
        for (const DrawItem& item : items) {
            if (item.source->gameObject().name() != "ScopeOverlay") continue;
            if (item.sprite == "scope") lens = &item;
            else barArea += item.rect.size.x * item.rect.size.y;
        }
        ASSERT_NE(lens, nullptr) << file;
        EXPECT_NEAR(lens->rect.size.x, lens->rect.size.y, 1) << file << ": the lens is stretched";
        EXPECT_NEAR(lens->rect.size.y, size.y, 1) << file;
        EXPECT_NEAR(lens->rect.centre().x, size.x / 2, 1) << file;
        EXPECT_NEAR(barArea + lens->rect.size.x * lens->rect.size.y, size.x * size.y, size.x * 2) << file << ": bars missing";
        // On screen: black at the sides, black just outside the circle on the square's diagonal,
        // the view inside it.
        const auto black = [&](float x, float y) { return luminanceOf(shot.at(int(x), int(y))) < 0.002f; };
        const Vec2 c = lens->rect.centre();
        const float side = lens->rect.size.y;
        EXPECT_TRUE(black(3, c.y)) << file << ": no bar at the left";
        EXPECT_TRUE(black(size.x - 4, c.y)) << file << ": no bar at the right";
        EXPECT_TRUE(black(c.x - side * 0.34f, c.y - side * 0.34f)) << file << ": the lens is not round";
        EXPECT_FALSE(black(c.x - side * 0.2f, c.y - side * 0.2f)) << file << ": nothing seen through the lens";
        EXPECT_FALSE(black(c.x + side * 0.2f, c.y + side * 0.2f)) << file << ": nothing seen through the lens";
    }
    engine.subsystem<WidgetDrawer>().shutdown();
    world.setBackend(nullptr);
}

std::vector<std::string> preview(int level) {
    // A tap on the ground skips the flight to the stand; level 1 first shows its preview card.
    std::vector<std::string> taps(level == 1 ? 15 : 0, "PreviewCard");
    taps.push_back("TouchControl");
    return taps;
}
std::vector<std::string> then(std::vector<std::string> a, std::initializer_list<std::string> b) {
    a.insert(a.end(), b);
    return a;
}

// Into level 2's hunt and every bullet fired at nothing; a rifle takes three presses' time to
// reload.
std::vector<std::string> outOfBullets() {
    std::vector<std::string> taps = then(preview(2), {"PlayButton"});
    for (int shot = 0; shot < 8; ++shot) taps.insert(taps.end(), {"FireButton", "reload", "reload", "reload"});
    return taps;
}

const Screen kScreens[] = {
    {"start", "Start", 1, {}, nullptr, false, 0}, // the loading screen, before the menu comes
    {"menu", "mainMenu", 1, {}},
    {"levels-forest", "mainMenu", 1, {"Play"}},
    {"levels-snow", "mainMenu", 1, {"Play", "EnvSNOW"}},
    {"levels-desert", "mainMenu", 1, {"Play", "EnvDESERT"}},
    {"shop", "mainMenu", 1, {"Shop"}},
    {"settings", "mainMenu", 1, {"Settings"}},
    {"quality", "mainMenu", 1, {"Settings", "QualityButton"}},
    {"briefing", "DemoScene 1", 22, preview(22)},
    {"hunt-forest", "DemoScene", 2, then(preview(2), {"PlayButton"})},
    {"hunt-snow", "DemoScene 1", 22, then(preview(22), {"PlayButton"})},
    {"hunt-desert", "DemoScene 2", 45, then(preview(45), {"PlayButton"})},
    {"scope", "DemoScene", 2, then(preview(2), {"PlayButton"}), nullptr, true},
    {"pause", "DemoScene", 2, then(preview(2), {"PlayButton", "PauseButton"})},
    // Heart shots at both animals: the last one's kill camera.
    {"kill-camera", "DemoScene", 2, then(preview(2), {"PlayButton"}), "KillCam", false, 10, 2, {}, 24},
    // Both animals of the level shot: the result screen.
    {"result", "DemoScene", 2, then(preview(2), {"PlayButton"}), "LevelComplete", false, 10, 2, {"Continue"}},
    // Every bullet fired at nothing: the offer of more; declined, the failure screen.
    {"more-bullets", "DemoScene", 2, outOfBullets(), "GetMoreBullets"},
    {"failure", "DemoScene", 2, then(outOfBullets(), {"Decline"}), "LevelFail"},
};

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLookTest,
                         ::testing::Combine(::testing::ValuesIn(kScreens), ::testing::Values(Vec2{1280, 720}, Vec2{800, 600}, Vec2{1920, 1080}, Vec2{2400, 1080})),
                         [](const auto& param) {
                             std::string name = caseName(std::get<0>(param.param), std::get<1>(param.param));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
