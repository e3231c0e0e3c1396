#pragma once
// The hunter as others see him. Each late update the figure stands under the rifleman's eye
// (`kEyeHeight` below it), turned with his heading, and shows only while the rifleman rig is
// active in the hierarchy; the rifleman's own cameras never draw the figure's layer (set at start).
//
// Kill shots: once a kill camera (an object named "KillCam", on an animal) has been on for
// `kCloseShot` seconds of game time on the fallen animal, it pulls back once to a wide shot over
// the hunter's shoulder, with both in the picture. The kill camera is found among the cameras
// that draw, so spawned animals' cameras are found too.
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {
class Camera;
}

namespace game {

class HunterFigure : public engine::Behaviour {
public:
    // Scene-set.
    engine::Ref<engine::GameObject> player; // the rifleman rig
    engine::Ref<engine::GameObject> figure;
    int figureLayer = -1; // the figure's layer (0..31), hidden from the rifleman's cameras; -1 for none

    static constexpr float kEyeHeight = 1.6f; // metres: the rifleman's eye above his feet
    static constexpr float kCloseShot = 1.5f; // seconds of game time on the animal before the wide shot

protected:
    void start() override;
    void lateUpdate() override;

private:
    void widenKillShot();

    engine::Ref<engine::Camera> m_shot;
    float m_since = 0;
    bool m_widened = false;
};

} // namespace game
