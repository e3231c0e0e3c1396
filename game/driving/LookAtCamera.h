#pragma once
// Keeps its object's forward axis pointing at a camera, with the world's up as its up: every
// frame, or once when lookOnlyOnAwake. Without a camera set it takes the scene's main camera when
// it is created (or, if none is enabled yet then, when it starts); with none at all it does
// nothing.
#include "engine/core/Behaviour.h"
#include "engine/render/Camera.h"

namespace game {

class LookAtCamera : public engine::Behaviour {
public:
    engine::Ref<engine::Camera> lookAtCamera;
    bool lookOnlyOnAwake = false;

protected:
    void awake() override;
    void start() override;
    void update() override;

private:
    void face();
    bool m_faced = false;
};

} // namespace game
