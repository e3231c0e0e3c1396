/*
 * Copies one camera's field of view to another every frame.
 */
#include "game/shooting/ThermalCamView.h"

#include "engine/core/Log.h"

namespace game {

void ThermalCamView::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "NormalCam", NormalCam);
    check.require(*this, "camera on its own object", gameObject().getComponent<engine::Camera>() != nullptr);
}

void ThermalCamView::update() {
    engine::Camera* own = gameObject().getComponent<engine::Camera>();
    if (!own || !NormalCam) {
        // The flag holds the error to one line, as the fault would recur each frame. With both
        // cameras absent, the missing own camera is the one named.
        if (!m_warned) {
            engine::logError("ThermalCamView on '{}': {}", gameObject().path(),
                     own ? "NormalCam is not set" : "its object has no camera");
            m_warned = true;
        }
        return;
    }
    own->setFieldOfView(NormalCam->fieldOfView());
}

} // namespace game
