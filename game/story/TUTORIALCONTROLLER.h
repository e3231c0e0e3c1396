#pragma once
// The tutorial overlay: it hides the regular controls and leads the player through three prompts,
// one per tap: aim, then zoom (with the zoom button), then fire (with the fire button). At the
// third tap the fire prompt goes and the regular controls come back.
//
// A tap counts once: where the platform reports a touch as a mouse press as well, the two are one
// tap (at most one tap a frame).
#include <vector>

#include "engine/core/Behaviour.h"

namespace game {

class TUTORIALCONTROLLER : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    TUTORIALCONTROLLER();

    std::vector<ObjectRef> Controls; // hidden while the tutorial runs
    ObjectRef TapToAim, Zoom, Fire;  // the three prompts
    ObjectRef ZoomBtn, FireBtn;      // revealed by the prompts
    int Flag = 0;                    // taps counted

    engine::Routine Aiming();

protected:
    void start() override;
    void update() override;

private:
    bool m_controlsBack = false;
};

} // namespace game
