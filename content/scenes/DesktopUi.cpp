#include "content/scenes/DesktopUi.h"

#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Layout.h"

namespace content {

void addFocusRing(engine::Scene& scene) {
    engine::GameObject& ring = scene.createObject("FocusRing");
    ring.addComponent<engine::Canvas>(engine::CanvasDesc{.scaleMode = engine::CanvasScaleMode::FitScreenSize, .sortOrder = 1000});
    ring.addComponent<engine::FocusNavigator>();
}

} // namespace content
