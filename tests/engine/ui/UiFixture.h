#pragma once
// A headless engine with one canvas at the reference resolution, helpers to build widgets, and
// helpers that drive them through the real input path (platform events, then frames).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "support/LogCapture.h"
#include "engine/ui/Ui.h"

namespace uitest {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;

using testing_support::LogCapture;

class UiFixture : public ::testing::Test {
protected:
    UiFixture() { canvas = &makeCanvas("Canvas", {}); }

    void step(int frames = 1) { engine.run(frames, kFrame); }

    GameObject& makeCanvas(std::string name, CanvasDesc desc) {
        GameObject& o = engine.activeScene().createObject(std::move(name));
        o.addComponent<Canvas>(desc);
        return o;
    }
    // An object with a UiRect under `parent` (the fixture's canvas by default).
    GameObject& makeWidget(std::string name, UiRectDesc rect, GameObject* parent = nullptr) {
        GameObject& o = engine.activeScene().createObject(std::move(name), &(parent ? parent : canvas)->transform());
        o.addComponent<UiRect>(rect);
        return o;
    }
    // A button with a background image; its clicks are counted in `clicks` and listed in `clickOrder`.
    Button& makeButton(const std::string& name, UiRectDesc rect, GameObject* parent = nullptr) {
        GameObject& o = makeWidget(name, rect, parent);
        o.addComponent<Image>();
        Button& b = o.addComponent<Button>();
        b.onClick.add([this, name] {
            ++clicks[name];
            clickOrder.push_back(name);
        });
        return b;
    }

    // Touch helpers: each pushes one platform event and runs one frame.
    void down(int64_t id, Vec2 p) {
        input.pushTouchDown(id, p);
        step();
    }
    void move(int64_t id, Vec2 p) {
        input.pushTouchMove(id, p);
        step();
    }
    void up(int64_t id, Vec2 p) {
        input.pushTouchUp(id, p);
        step();
    }
    Vec2 centreOf(const GameObject& o) {
        auto c = ui.screenCentre(o);
        EXPECT_TRUE(c.has_value()) << o.path();
        return c.value_or(Vec2{-1});
    }
    // A press and release at the widget's centre, through the input path (lands in two frames).
    void click(const GameObject& o) {
        ASSERT_TRUE(ui.clickWidget(o));
        step(2);
    }

    LogCapture log;
    Engine engine;
    Input& input = engine.subsystem<Input>();
    UiSystem& ui = engine.subsystem<UiSystem>();
    GameObject* canvas = nullptr;
    std::map<std::string, int> clicks;
    std::vector<std::string> clickOrder;
};

} // namespace uitest
