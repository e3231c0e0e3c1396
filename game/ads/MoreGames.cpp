/*
 * Connects its object's button to the ad service once, at creation.
 */
#include "game/ads/MoreGames.h"

#include "engine/core/Log.h"
#include "engine/services/Services.h"

namespace game {

void MoreGames::awake() {
    MoreAppsButton = gameObject().getComponent<engine::Button>();
    if (!MoreAppsButton) {
        engine::logError("MoreGames on {}: the object has no button", gameObject().name());
        return;
    }
    // Captures the engine, not this component, so a click reads nothing from the component.
    MoreAppsButton->onClick.add([&e = engine()] { e.subsystem<engine::Services>().ads().openMoreAppsPage(); });
}

} // namespace game
