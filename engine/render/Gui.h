#pragma once
// The immediate-mode GUI that components use from onGui(): labels, boxes, images and buttons at
// window-pixel rectangles (origin top-left, y down, as touches and widgets). What it draws joins
// the widget draw list, so one drawer shows both; its buttons are pressed by the same touches
// (and the mouse acting as a touch) that press widgets.
//
//   void onGui() override {
//       auto& gui = engine().subsystem<engine::Gui>();
//       if (gui.button({{10, 335}, {100, 50}}, "Previous")) currentChar = std::max(currentChar - 1, 0);
//       gui.label({{590, 20}, {100, 50}}, name);
//   }
//
// Passes: the engine runs onGui several times per frame (Engine::guiPass). Calls draw only in the
// last pass (the repaint), so each element is drawn once; button() reports a click in the first
// pass of the frame whose input completed it (a touch that began on the button and ended on it),
// and false in the other passes, so a click acts once.
//
// Calls outside onGui do nothing and log one warning.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"

namespace engine {

class Input;

struct GuiStyle {
    float fontSize = 16; // pixels
    Color textColor{1, 1, 1, 1};
    TextAlign labelAlign = TextAlign::TopLeft;
    Color buttonColor{0.22f, 0.22f, 0.22f, 0.9f};
    Color buttonPressedColor{0.12f, 0.12f, 0.12f, 0.95f};
    Color boxColor{0, 0, 0, 0.5f};
};

class Gui final : public Subsystem {
public:
    explicit Gui(Engine& engine);

    GuiStyle& style() { return m_style; }

    void label(const Rect& rect, std::string_view text);
    void label(const Rect& rect, std::string_view text, TextAlign align);
    void box(const Rect& rect, std::string_view text = {});
    void image(const Rect& rect, std::string_view sprite, Color color = {});
    bool button(const Rect& rect, std::string_view text);

    // What the last repaint pass drew, in call order (valid until the next frame's Input phase).
    const std::vector<DrawItem>& drawList() const { return m_draw; }

    void onPhase(FramePhase phase, float seconds) override;

private:
    bool inPass(const char* what);
    bool isRepaint() const;
    std::string_view keep(std::string_view text);
    void text(const Rect& rect, std::string_view text, TextAlign align, Color color);

    Engine& m_engine;
    Input& m_input;
    GuiStyle m_style;
    std::vector<DrawItem> m_draw;
    std::deque<std::string> m_texts; // storage the draw items' views point into
    bool m_warnedOutside = false;
};

} // namespace engine
