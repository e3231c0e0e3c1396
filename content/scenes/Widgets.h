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

// The interface's colours (sRGB): dark green-grey panels, warm light text, an orange primary
// action, gold coins.
namespace palette {
constexpr Color kPanel{0.118f, 0.165f, 0.133f, 0.94f};   // #1E2A22
constexpr Color kButton{0.949f, 0.549f, 0.157f, 1};      // #F28C28, primary actions
constexpr Color kButtonDark{0.20f, 0.27f, 0.22f, 1};     // secondary actions
constexpr Color kText{0.961f, 0.949f, 0.918f, 1};        // #F5F2EA
constexpr Color kMuted{0.659f, 0.690f, 0.647f, 1};       // #A8B0A5
constexpr Color kInk{0.09f, 0.11f, 0.095f, 1};           // text on light buttons
constexpr Color kSuccess{0.365f, 0.733f, 0.388f, 1};     // #5DBB63
constexpr Color kWarning{0.910f, 0.694f, 0.227f, 1};     // #E8B13A
constexpr Color kDanger{0.851f, 0.286f, 0.235f, 1};      // #D9493C
constexpr Color kGold{0.961f, 0.773f, 0.259f, 1};        // #F5C542, coins
constexpr Color kDim{0, 0, 0, 0.6f};                     // behind a modal
} // namespace palette

// Relative luminance (WCAG) of an sRGB colour.
float luminance(Color c);
// The caption colour that reads on a button of colour `c`: ink on light buttons, text on dark.
Color captionOn(Color c);
// Text of this size (reference units) and up is set in the display face: titles, captions and
// numbers; smaller text in the text face.
constexpr float kDisplaySize = 40;

inline GameObject& widget(Scene& scene, Transform* parent, std::string name, UiRectDesc rect) {
    GameObject& o = scene.createObject(std::move(name), parent);
    o.addComponent<engine::UiRect>(rect);
    return o;
}

inline engine::Label& label(Scene& scene, Transform* parent, std::string name, UiRectDesc rect, std::string text,
                            float size = 28, Color color = palette::kText,
                            engine::TextAlign align = engine::TextAlign::Center) {
    GameObject& o = widget(scene, parent, std::move(name), rect);
    return o.addComponent<engine::Label>(engine::LabelDesc{
        .text = std::move(text), .fontSize = size, .color = color, .align = align,
        .face = size >= kDisplaySize ? engine::FontFace::Display : engine::FontFace::Text});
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
    o.addComponent<engine::Image>(engine::ImageDesc{.color = color, .sprite = "button", .slice = 18});
    engine::Button& b = o.addComponent<engine::Button>();
    engine::Label& text = label(scene, &o.transform(), name + " Text", engine::fillParent(), std::move(caption), textSize,
                                captionOn(color));
    text.setFace(engine::FontFace::Display);
    if (onClick) b.onClick.add(std::move(onClick));
    return b;
}

// Click handlers that run a named operation: engine::callOp (engine/ui/Widgets.h).
using engine::callOp;

// The loading screen: a full-screen panel carrying the loading manager, its progress bar, percent
// read-out and three loading dots. Hidden; shown by whoever starts a load.
GameObject& loadingScreen(Scene& scene, Transform* root);

} // namespace content
