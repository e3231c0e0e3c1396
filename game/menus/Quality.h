#pragma once
// The graphics-quality dialog: three levels (0 low, 1 medium, 2 high) applied as the engine's
// quality level of the same number and saved in "Settings", plus a sound switch that sets the
// global audio volume (not saved).
//
// Every creation of the component saves "Settings" = 1, so the dialog comes up on medium with
// each load of its scene. Every frame the saved choice is applied again.
#include "engine/core/Behaviour.h"

namespace game {

class Quality : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    Quality();

    // Scene-set.
    ObjectRef qualityDlg;
    ObjectRef lowTick, mediumTick, highTick;
    ObjectRef OnBtn, OffBtn; // the two faces of the sound switch

    void qualitybtnClick();
    void lowClick();
    void mediumClick();
    void highClick();
    void crosCLK();
    void SoundOn();  // global volume 1
    void SoundOff(); // global volume 0

protected:
    void awake() override;
    void update() override;

private:
    void showOnlyTick(int level);
    void choose(int level, const char* logLine);
};

} // namespace game
