/*
 * Moves a focus ring among the buttons on screen and presses the focused one. awake() builds four
 * hidden images as the ring's edges; each update() reduces keys, d-pad and stick to a direction, a
 * Tab step or a press, picks a button from reachableButtons(), and lays the edges around it with
 * placeRing(). m_focus holds the choice between frames and m_shown says whether it counts: while
 * the ring is hidden, the next input chooses afresh from the screen's centre.
 */
#include "engine/ui/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace engine {

FocusNavigator::FocusNavigator(FocusNavigatorDesc desc) : m_desc(desc) {}

void FocusNavigator::awake() {
    Scene& scene = gameObject().scene();
    for (int i = 0; i < 4; ++i) {
        GameObject& edge = scene.createObject("FocusRing" + std::to_string(i), &transform());
        edge.addComponent<UiRect>(anchoredAt({0, 0}, {0, 0}, {1, 1}));
        // The edges are no raycast targets, so the ring does not take presses meant for the
        // widgets beneath it.
        edge.addComponent<Image>(ImageDesc{.color = m_desc.ringColor, .raycastTarget = false});
        edge.setActive(false);
        m_edges[i] = edge;
    }
}

Button* FocusNavigator::focused() const { return m_shown ? m_focus.get() : nullptr; }

// The raw pointers serve within one update() only; what lasts between frames is kept in m_focus, a
// Ref.
std::vector<Button*> FocusNavigator::reachableButtons() {
    std::vector<Button*> out;
    UiSystem& ui = engine().subsystem<UiSystem>();
    for (Button* b : engine().findObjectsOfType<Button>())
        if (b->isActiveAndEnabled() && b->interactable() && ui.isReachable(b->gameObject())) out.push_back(b);
    return out;
}

// Leaves m_focus set; focused() hides it through m_shown, and update() replaces it when the ring
// next appears.
void FocusNavigator::hideRing() {
    m_shown = false;
    for (auto& e : m_edges)
        if (e && e->activeSelf()) e->setActive(false);
}

void FocusNavigator::placeRing(const Rect& rect) {
    const Canvas* canvas = gameObject().getComponent<Canvas>();
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    const float w = m_desc.ringWidth, m = m_desc.ringMargin;
    // The rectangle comes in pixels while the edges are laid out in this canvas's units, hence the
    // division. With scale 2, width 3 and margin 3, a button at (100, 50) of 200 x 40 pixels gives
    // a frame at (44, 19) of 112 x 32 units.
    const Vec2 min = rect.min / scale - Vec2(m + w), size = rect.size / scale + Vec2(2 * (m + w));
    // Top, bottom, left, right. The far edges step back by w so that they end flush with the
    // frame's outer border.
    const Vec2 at[4] = {min, {min.x, min.y + size.y - w}, min, {min.x + size.x - w, min.y}};
    const Vec2 sizes[4] = {{size.x, w}, {size.x, w}, {w, size.y}, {w, size.y}};
    for (int i = 0; i < 4; ++i) {
        GameObject* edge = m_edges[i].get();
        if (!edge) continue;
        if (auto* r = edge->getComponent<UiRect>()) r->setDesc(anchoredAt({0, 0}, at[i], sizes[i]));
        if (!edge->activeSelf()) edge->setActive(true);
    }
}

void FocusNavigator::update() {
    Input& input = engine().subsystem<Input>();
    if (input.cursorLocked()) {
        hideRing();
        return;
    }
    // A key being rebound: the next key is the player's choice, not a move of the ring.
    if (input.capturingKeys()) return;
    // A mouse press or a touch means the player points: the ring goes.
    for (const Touch& t : input.touches())
        if (t.phase == TouchPhase::Began) hideRing();

    Vec2 direction{0};
    if (input.keyDown(Key::Up) || input.gamepadButtonDown(GamepadButton::DPadUp)) direction = {0, -1};
    if (input.keyDown(Key::Down) || input.gamepadButtonDown(GamepadButton::DPadDown)) direction = {0, 1};
    if (input.keyDown(Key::Left) || input.gamepadButtonDown(GamepadButton::DPadLeft)) direction = {-1, 0};
    if (input.keyDown(Key::Right) || input.gamepadButtonDown(GamepadButton::DPadRight)) direction = {1, 0};
    // The stick's y is negated to match the directions above, where y grows downwards.
    const Vec2 stick{input.gamepadAxis(GamepadAxis::LeftX), -input.gamepadAxis(GamepadAxis::LeftY)};
    // One push makes one move: at the default threshold the stick acts on reaching 0.6 and must
    // fall below 0.3 before it can act again, so jitter around 0.6 does not repeat the move. The
    // longer axis decides the direction.
    if (glm::length(stick) >= m_desc.stickThreshold) {
        if (!m_stickHeld) {
            direction = std::abs(stick.x) > std::abs(stick.y) ? Vec2(std::copysign(1.0f, stick.x), 0)
                                                              : Vec2(0, std::copysign(1.0f, stick.y));
        }
        m_stickHeld = true;
    } else if (glm::length(stick) < m_desc.stickThreshold * 0.5f) {
        m_stickHeld = false;
    }
    const bool tab = input.keyDown(Key::Tab);
    const bool back = input.key(Key::LeftShift) || input.key(Key::RightShift);
    // Space counts only while the ring is shown; Enter and South also work from a hidden ring.
    const bool activate = input.keyDown(Key::Enter) || input.gamepadButtonDown(GamepadButton::South) ||
                          (m_shown && input.keyDown(Key::Space));
    const bool navigate = direction != Vec2{0} || tab;

    Button* current = m_focus.get();
    std::optional<LaidOutRect> currentRect = current && current->isActiveAndEnabled() ? layoutOf(current->gameObject())
                                                                                         : std::nullopt;
    const bool currentGone = !current || !currentRect || !current->interactable();
    // With no input and the focused button still usable, the ring just follows the button's
    // current rectangle. The search through all buttons is left to frames with a move, a press or
    // a lost focus.
    if (!navigate && !activate && !(m_shown && currentGone)) {
        if (m_shown && currentRect) placeRing(currentRect->rect);
        return;
    }

    std::vector<Button*> buttons = reachableButtons();
    if (buttons.empty()) {
        hideRing();
        m_focus.reset();
        return;
    }
    const Vec2 screenCentre = input.screenSize() * 0.5f;
    auto centreOf = [](Button* b) {
        auto r = layoutOf(b->gameObject());
        return r ? r->rect.centre() : Vec2(0);
    };
    // currentGone does not notice a button that is merely covered; its absence from the reachable
    // list does, and the choice then restarts from the centre.
    const bool stillThere = !currentGone && std::find(buttons.begin(), buttons.end(), current) != buttons.end();
    if (!m_shown || !stillThere) {
        // Show the ring first, on the button nearest the middle of the screen.
        Button* best = nullptr;
        float bestDistance = std::numeric_limits<float>::max();
        for (Button* b : buttons)
            if (const float d = glm::length(centreOf(b) - screenCentre); d < bestDistance) {
                bestDistance = d;
                best = b;
            }
        m_focus = best;
        m_shown = true;
        if (auto r = layoutOf(best->gameObject())) placeRing(r->rect);
        // A move that only brought the ring up does not also move it; a press acts at once.
        if (!activate) return;
        current = best;
    }

    if (tab) {
        std::sort(buttons.begin(), buttons.end(), [&](Button* a, Button* b) {
            const Vec2 ca = centreOf(a), cb = centreOf(b);
            return std::abs(ca.y - cb.y) > 8 ? ca.y < cb.y : ca.x < cb.x;
        });
        auto it = std::find(buttons.begin(), buttons.end(), current);
        const long i = it == buttons.end() ? 0 : long(it - buttons.begin());
        const long n = long(buttons.size());
        // The added n keeps the index positive when going backwards: from 0 of 5, -1 % 5 is -1,
        // and (-1 + 5) % 5 is 4, the last button.
        m_focus = buttons[size_t(((i + (back ? -1 : 1)) % n + n) % n)];
    } else if (direction != Vec2{0}) {
        const Vec2 from = centreOf(current);
        Button* best = nullptr;
        float bestScore = std::numeric_limits<float>::max();
        for (Button* b : buttons) {
            if (b == current) continue;
            const Vec2 d = centreOf(b) - from;
            const float along = glm::dot(d, direction);
            // Skips buttons behind the current one or level with it, within a pixel.
            if (along <= 1) continue;
            const float across = std::abs(d.x * direction.y - d.y * direction.x);
            // Moving right, a button 100 across and 40 down scores 180, so one 150 straight ahead
            // wins with 150.
            const float score = along + 2 * across; // prefer buttons straight ahead
            if (score < bestScore) {
                bestScore = score;
                best = b;
            }
        }
        // With nothing in that direction the focus stays where it is.
        if (best) m_focus = best;
    }
    Button* now = m_focus.get();
    if (auto r = now ? layoutOf(now->gameObject()) : std::nullopt) placeRing(r->rect);
    // A press in the same frame as a move is dropped, so only the move takes effect.
    if (activate && now && !navigate) engine().subsystem<UiSystem>().clickWidget(now->gameObject());
}

} // namespace engine
