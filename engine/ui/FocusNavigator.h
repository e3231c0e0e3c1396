#pragma once
// Keyboard and controller navigation of the on-screen buttons, with a visible focus ring.
//
// Put it on an object of its own with a Canvas (a high sort order keeps the ring on top): it
// draws the ring there. Each frame, while the cursor is not locked:
// - Tab (Shift+Tab backwards), the arrow keys, the d-pad and the left stick move the focus among
//   the buttons a press could reach now (live, interactable and topmost at their centre), to the
//   nearest one in the direction asked;
// - Enter, Space or the controller's A press the focused button through the real input path (a
//   press and a release at its centre, as a tap);
// - with the ring hidden, a move only shows it, on the button nearest the screen's centre, and a
//   press presses that button; a mouse press or a touch hides the ring again.
// The ring is a frame `ringWidth` reference units wide around the focused button. While
// Input::capturingKeys() (a key being rebound) it stands still and presses nothing.
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widgets.h"

namespace engine {

struct FocusNavigatorDesc {
    Color ringColor{1, 1, 1, 1};
    float ringWidth = 3;    // reference units
    float ringMargin = 3;   // reference units outside the button
    float stickThreshold = 0.6f;
};

class FocusNavigator : public Behaviour {
public:
    explicit FocusNavigator(FocusNavigatorDesc desc = {});

    // The focused button, or nullptr (also while the ring is hidden).
    Button* focused() const;
    bool ringShown() const { return m_shown; }

protected:
    void awake() override;
    void update() override;

private:
    std::vector<Button*> reachableButtons();
    void placeRing(const Rect& rect);
    void hideRing();

    FocusNavigatorDesc m_desc;
    Ref<Button> m_focus;
    Ref<GameObject> m_edges[4];
    bool m_shown = false;
    bool m_stickHeld = false;
};

} // namespace engine
