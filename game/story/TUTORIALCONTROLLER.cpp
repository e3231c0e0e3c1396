#include "game/story/TUTORIALCONTROLLER.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "game/util/Scene.h"

namespace game {

TUTORIALCONTROLLER::TUTORIALCONTROLLER() {
    registerRoutine("Aiming", [this] { return Aiming(); });
}

engine::Routine TUTORIALCONTROLLER::Aiming() {
    co_await engine::seconds(0.01f);
    show(TapToAim);
}

void TUTORIALCONTROLLER::start() {
    Flag = 0;
    m_controlsBack = false;
    for (const ObjectRef& o : Controls) hide(o);
    show(ZoomBtn);
    startRoutine("Aiming");
}

void TUTORIALCONTROLLER::update() {
    const engine::Input& input = engine().subsystem<engine::Input>();
    // A press of the primary button, or the first finger touching down. A mouse that stands in
    // for a finger reports both for one click, and a touch screen may add a mouse press of its
    // own: whichever arrive, they make one tap.
    bool tapped = input.mouseButtonDown(engine::MouseButton::Left);
    if (input.touchCount() > 0) {
        const engine::Touch& first = input.touches().front();
        if (first.phase == engine::TouchPhase::Began) {
            engine::logInfo("Touch Pressed");
            tapped = true;
        } else if (first.phase == engine::TouchPhase::Ended || first.phase == engine::TouchPhase::Canceled) {
            engine::logInfo("Touch Lifted/Released");
        }
    }
    if (tapped) ++Flag;

    if (Flag == 1) {
        hide(TapToAim);
        show(Zoom);
        show(ZoomBtn);
    } else if (Flag == 2) {
        hide(Zoom);
        show(Fire);
        show(FireBtn);
    } else if (Flag == 3) {
        hide(Fire);
    }
    if (Flag >= 3 && !m_controlsBack) {
        // The player has found every control: the rest of the screen comes back for the hunt.
        m_controlsBack = true;
        for (const ObjectRef& o : Controls) show(o);
    }
}

} // namespace game
