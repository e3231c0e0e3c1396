/*
 * Lays out a row of models around a current index and lets buttons move that index. spawnModels()
 * fills the list, then each drawCarousel() pass handles the buttons, draws the name and moves
 * every model part of the way to the marker that markerFor() gives it. The index belongs to the
 * caller and is changed through the reference.
 */
#include "game/driving/CharCarousel.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/Gui.h"

namespace game {

void CharCarousel::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "markerLeft2", markerLeft2);
    check.require(*this, "markerLeft", markerLeft);
    check.require(*this, "markerMiddle", markerMiddle);
    check.require(*this, "markerRight", markerRight);
    check.require(*this, "markerRight2", markerRight2);
}

// With six models and current at 2, model 0 goes to markerLeft2, 1 to markerLeft, 2 to the middle,
// 3 to markerRight, and 4 and 5 share markerRight2.
const CharCarousel::ObjectRef& CharCarousel::markerFor(int index, int current) const {
    if (index < current - 1) return markerLeft2;
    if (index == current - 1) return markerLeft;
    if (index == current) return markerMiddle;
    if (index == current + 1) return markerRight;
    return markerRight2;
}

void CharCarousel::spawnModels() {
    const engine::Vec3 start = markerRight2 ? markerRight2->transform().position() : engine::Vec3(0);
    // The list is rebuilt with one entry per template, so an index means the same in both lists.
    chars.clear();
    for (const std::string& prefab : charsPrefabs)
        chars.emplace_back(engine().instantiate(prefab, start, engine::Quat(1, 0, 0, 0)));
}

void CharCarousel::drawCarousel(int& current, bool styled) {
    engine::Engine& e = engine();
    auto& gui = e.subsystem<engine::Gui>();
    const engine::Vec2 screen = e.subsystem<engine::Input>().screenSize();
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    const int count = static_cast<int>(chars.size());
    auto rect = [](int x, int y, int width, int height) {
        return engine::Rect{{float(x), float(y)}, {float(width), float(height)}};
    };
    if (gui.button(rect(10, (h - 50) / 2, 100, 50), "Previous")) current = std::max(current - 1, 0);
    // The index stops at the last model and does not wrap. With no models it becomes -1, which the
    // range test below turns into an empty name.
    if (gui.button(rect(w - 110, (h - 50) / 2, 100, 50), "Next")) current = std::min(current + 1, count - 1);
    const std::string name =
        current >= 0 && current < count && chars[static_cast<size_t>(current)] ? chars[static_cast<size_t>(current)]->name() : "";
    if (styled) gui.label(rect((w - 200) / 2, 20, 200, 50), name, engine::TextAlign::Center);
    else gui.label(rect((w - 100) / 2, 20, 100, 50), name);
    drawExtra(w, h);

    // At 0.02 s a model 10 m from its marker moves 0.2 m in this pass. The upper limit keeps a
    // frame longer than a second from carrying it past the marker.
    const float factor = std::clamp(e.clock().deltaTime(), 0.0f, 1.0f);
    for (int i = 0; i < count; ++i) {
        engine::GameObject* model = chars[static_cast<size_t>(i)].get();
        const ObjectRef& marker = markerFor(i, current);
        // A missing model or marker skips only this entry; the others keep gliding.
        if (!model || !marker) continue;
        const engine::Vec3 from = model->transform().position();
        model->transform().setPosition(from + (marker->transform().position() - from) * factor);
    }
}

} // namespace game
