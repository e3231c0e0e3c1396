#pragma once
// Small builders for the widget trees of our scenes. Positions use the canvas's reference
// resolution (1280 x 720), origin top-left: anchoredAt({0, 0}, ...) is the top-left corner.
#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"

namespace content {

using engine::Color;
using engine::GameObject;
using engine::Scene;
using engine::Transform;
using engine::UiRectDesc;
using engine::Vec2;

namespace palette {
constexpr Color kPanel{0.05f, 0.07f, 0.06f, 0.85f};
constexpr Color kButton{0.82f, 0.55f, 0.16f, 1};
constexpr Color kButtonDark{0.25f, 0.3f, 0.27f, 1};
constexpr Color kText{1, 1, 1, 1};
constexpr Color kWarning{1, 0.3f, 0.2f, 1};
constexpr Color kGold{1, 0.85f, 0.3f, 1};
} // namespace palette

inline GameObject& widget(Scene& scene, Transform* parent, std::string name, UiRectDesc rect) {
    GameObject& o = scene.createObject(std::move(name), parent);
    o.addComponent<engine::UiRect>(rect);
    return o;
}

inline engine::Label& label(Scene& scene, Transform* parent, std::string name, UiRectDesc rect, std::string text,
                            float size = 28, Color color = palette::kText,
                            engine::TextAlign align = engine::TextAlign::Center) {
    GameObject& o = widget(scene, parent, std::move(name), rect);
    return o.addComponent<engine::Label>(engine::LabelDesc{.text = std::move(text), .fontSize = size, .color = color, .align = align});
}

inline engine::Image& image(Scene& scene, Transform* parent, std::string name, UiRectDesc rect, Color color,
                            std::string sprite = {}, bool raycastTarget = false) {
    GameObject& o = widget(scene, parent, std::move(name), rect);
    return o.addComponent<engine::Image>(
        engine::ImageDesc{.color = color, .sprite = std::move(sprite), .raycastTarget = raycastTarget});
}

// A full-screen panel that blocks presses to what lies under it.
inline GameObject& panel(Scene& scene, Transform* parent, std::string name, Color color = palette::kPanel,
                         bool active = false) {
    GameObject& o = widget(scene, parent, std::move(name), engine::fillParent());
    o.addComponent<engine::Panel>(engine::ImageDesc{.color = color});
    o.setActive(active);
    return o;
}

// A button with a caption; `onClick` runs on each click.
inline engine::Button& button(Scene& scene, Transform* parent, std::string name, UiRectDesc rect, std::string caption,
                              std::function<void()> onClick, Color color = palette::kButton, float textSize = 30) {
    GameObject& o = widget(scene, parent, name, rect);
    o.addComponent<engine::Image>(engine::ImageDesc{.color = color, .sprite = "button"});
    engine::Button& b = o.addComponent<engine::Button>();
    label(scene, &o.transform(), name + " Text", engine::fillParent(), std::move(caption), textSize);
    if (onClick) b.onClick.add(std::move(onClick));
    return b;
}

// Click handlers that run a named operation: engine::callOp (engine/ui/Widgets.h).
using engine::callOp;

// The loading screen: a full-screen panel carrying the loading manager, its progress bar, percent
// read-out and three loading dots. Hidden; shown by whoever starts a load.
GameObject& loadingScreen(Scene& scene, Transform* root);

} // namespace content
