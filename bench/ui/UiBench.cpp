// Widget costs on a level-selection sized screen: 6 grids of 10 level buttons, each button with a
// background, a caption, a lock overlay, a highlight and a completed mark (about 330 objects).
#include <benchmark/benchmark.h>

#include "engine/ui/Ui.h"

using namespace engine;

namespace {

struct Menu {
    Engine engine;
    Input& input = engine.subsystem<Input>();
    UiSystem& ui = engine.subsystem<UiSystem>();
    std::vector<GameObject*> buttons;
    int clicks = 0;

    Menu() {
        Scene& scene = engine.activeScene();
        GameObject& canvas = scene.createObject("Canvas");
        canvas.addComponent<Canvas>();
        GameObject& panel = scene.createObject("LevelSelectionPanel", &canvas.transform());
        panel.addComponent<UiRect>(fillParent());
        panel.addComponent<Panel>();
        for (int grid = 0; grid < 6; ++grid) {
            GameObject& g = scene.createObject(fmt::format("Grid{}", grid), &panel.transform());
            g.addComponent<UiRect>(fillParent(40));
            g.setActive(grid == 5); // one grid visible at a time; the last one is on top
            for (int level = 0; level < 10; ++level) {
                GameObject& b = scene.createObject(fmt::format("Level{}", grid * 10 + level + 1), &g.transform());
                b.addComponent<UiRect>(anchoredAt({0, 0}, {60.0f + 220 * (level % 5), 100.0f + 200 * (level / 5)}, {180, 160}));
                b.addComponent<Image>(ImageDesc{.sprite = "level"});
                b.addComponent<Button>().onClick.add([this] { ++clicks; });
                for (const char* part : {"Caption", "Lock", "Hover", "Completed"}) {
                    GameObject& p = scene.createObject(part, &b.transform());
                    p.addComponent<UiRect>(fillParent(8));
                    if (part[0] == 'C' && part[1] == 'a') p.addComponent<Label>(LabelDesc{.text = "12"});
                    else p.addComponent<Image>(ImageDesc{.sprite = part, .raycastTarget = false});
                }
                if (grid == 5) buttons.push_back(&b);
            }
        }
        engine.step(1 / 60.0f);
    }
};

// One frame in which a button is clicked (press seen one frame, release the next).
void BM_FrameWithClick(benchmark::State& state) {
    Menu menu;
    size_t next = 0;
    for (auto _ : state) {
        menu.ui.clickWidget(*menu.buttons[next++ % menu.buttons.size()]);
        menu.engine.step(1 / 60.0f);
        menu.engine.step(1 / 60.0f);
    }
    if (menu.clicks != static_cast<int>(state.iterations())) state.SkipWithError("a click was lost");
    state.SetLabel("2 frames per iteration");
}
BENCHMARK(BM_FrameWithClick);

// A frame in which one finger drags (no hit test: the pressed control keeps the finger).
void BM_FrameWithDrag(benchmark::State& state) {
    Menu menu;
    menu.input.pushTouchDown(1, {100, 120});
    menu.engine.step(1 / 60.0f);
    float x = 100;
    for (auto _ : state) {
        x = x > 1000 ? 100 : x + 3;
        menu.input.pushTouchMove(1, {x, 120});
        menu.engine.step(1 / 60.0f);
    }
}
BENCHMARK(BM_FrameWithDrag);

void BM_DrawList(benchmark::State& state) {
    Menu menu;
    size_t items = 0;
    for (auto _ : state) items = menu.ui.drawList().size();
    state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_DrawList);

void BM_HitTest(benchmark::State& state) {
    Menu menu;
    float x = 0;
    for (auto _ : state) {
        x = x > 1280 ? 0 : x + 7;
        benchmark::DoNotOptimize(menu.ui.hitTest({x, 300}));
    }
}
BENCHMARK(BM_HitTest);

} // namespace
