#pragma once
// On a kill camera: flashes the screen through the camera faider the moment the camera's object
// is enabled. Without a faider it does nothing.
#include "engine/core/Behaviour.h"

namespace game {

class CameraFaider;

class KillCamFlash : public engine::Behaviour {
public:
    // Scene-set.
    engine::Ref<CameraFaider> faider;

protected:
    void onEnable() override;
};

} // namespace game
