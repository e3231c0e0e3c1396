#pragma once
// Keeps the thermal view's camera (on this object) at the field of view of the normal camera, so
// the two zoom together.
#include "engine/core/Behaviour.h"
#include "engine/render/Camera.h"

namespace game {

class ThermalCamView : public engine::Behaviour {
public:
    // Scene-set.
    engine::Ref<engine::Camera> NormalCam;

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void update() override;

private:
    bool m_warned = false;
};

} // namespace game
