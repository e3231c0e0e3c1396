/*
 * Turns calls made during the engine's GUI passes into draw items. An element call first checks
 * through inPass() that a pass is running, then appends to m_draw only in the repaint pass, with
 * its text copied into m_texts. Both lists are emptied together in the Input phase, so the items
 * and the strings they point into live equally long. Buttons keep no state between calls: pressed
 * and clicked are worked out from the current touches.
 */
#include "engine/render/Gui.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"

namespace engine {

Gui::Gui(Engine& engine) : m_engine(engine), m_input(engine.subsystem<Input>()) {}

void Gui::onPhase(FramePhase phase, float) {
    if (phase != FramePhase::Input) return;
    m_draw.clear();
    m_texts.clear();
}

bool Gui::inPass(const char* what) {
    if (m_engine.currentGuiPass() >= 0) return true;
    if (!m_warnedOutside) {
        m_warnedOutside = true;
        logWarning("gui: {} called outside onGui; ignored", what);
    }
    return false;
}

bool Gui::isRepaint() const { return m_engine.currentGuiPass() == m_engine.desc().guiPassesPerFrame - 1; }

// A deque does not move its elements when it grows at the end, so views returned earlier stay
// valid; a growing vector would move short strings and leave views dangling.
std::string_view Gui::keep(std::string_view text) { return m_texts.emplace_back(text); }

void Gui::text(const Rect& rect, std::string_view s, TextAlign align, Color color) {
    m_draw.push_back({.kind = DrawItem::Kind::Text, .rect = rect, .color = color, .text = keep(s),
                      .fontSize = m_style.fontSize, .align = align});
}

void Gui::label(const Rect& rect, std::string_view s) { label(rect, s, m_style.labelAlign); }

void Gui::label(const Rect& rect, std::string_view s, TextAlign align) {
    if (!inPass("label") || !isRepaint()) return;
    text(rect, s, align, m_style.textColor);
}

void Gui::box(const Rect& rect, std::string_view s) {
    if (!inPass("box") || !isRepaint()) return;
    m_draw.push_back({.kind = DrawItem::Kind::Image, .rect = rect, .color = m_style.boxColor});
    if (!s.empty()) text(rect, s, TextAlign::Top, m_style.textColor);
}

void Gui::image(const Rect& rect, std::string_view sprite, Color color) {
    if (!inPass("image") || !isRepaint()) return;
    m_draw.push_back({.kind = DrawItem::Kind::Image, .rect = rect, .color = color, .sprite = keep(sprite)});
}

bool Gui::button(const Rect& rect, std::string_view s) {
    if (!inPass("button")) return false;
    bool held = false, clicked = false;
    for (const Touch& t : m_input.touches()) {
        // The start point decides which button owns a touch: one that began elsewhere and slid
        // here neither holds nor clicks it.
        if (!rect.contains(t.startPosition)) continue;
        if (t.phase == TouchPhase::Ended) {
            clicked = clicked || rect.contains(t.position);
        } else if (t.phase != TouchPhase::Canceled) {
            held = true;
        }
    }
    if (isRepaint()) {
        m_draw.push_back({.kind = DrawItem::Kind::Image, .rect = rect,
                          .color = held ? m_style.buttonPressedColor : m_style.buttonColor});
        text(rect, s, TextAlign::Center, m_style.textColor);
    }
    return clicked && m_engine.currentGuiPass() == 0;
}

} // namespace engine
