#pragma once
// Turns the rifle rig in yaw and pitch from touch drags and the raw "Horizontal"/"Vertical" axes,
// within the limits of the shooting position (the PlayerLookLimit on the object tagged
// "PlayerPos"), with the sensitivity divided by the scope zoom.
//
// Clocks: the axes use the game clock; touch drags and the final turn use the real clock, so
// aiming keeps its pace in slow motion. Touch positions are window pixels (y down): a drag towards
// the top of the screen looks up. A touch that begins in the leftmost tenth of the screen belongs
// to the zoom strip and never turns the rig, until it ends.
#include <climits>

#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace game {

class PlayScreenController;
class PlayerLookLimit;

class PlayerLook : public engine::Behaviour {
public:
    static constexpr int kNoTouch = INT_MIN;

    PlayerLook();

    // Scene-set.
    engine::Ref<PlayScreenController> PlayScreenCtrl; // looking works only while IsGameStarted
    engine::Ref<engine::Slider> ZoomSlider;            // its value divides the sensitivity (> 0)

    // Run-time state.
    float PlayerYTargetAngle = 0; // degrees of yaw from the start orientation
    float PlayerXTargetAngle = 0; // degrees of pitch from the start orientation; positive looks down
    float OffsetX = 0;            // the rig's pitch when the component started, degrees
    float OffsetY = 0;            // the rig's yaw when the component started, degrees
    int ZoomTouchId = kNoTouch;   // finger on the zoom strip
    bool DontMove = false;
    engine::Ref<PlayerLookLimit> PlayerLimit; // from the object tagged "PlayerPos" at start

    void LockMove(bool p) { DontMove = p; }

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void start() override;
    void update() override;

private:
    float zoomDivisor();
    bool findLimit();
    bool m_warnedZoom = false;
    bool m_warnedLimit = false;
};

} // namespace game
