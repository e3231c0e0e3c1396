/*
 * Connects its object's button to the rating page once, at creation; without a button it logs an
 * error and connects nothing.
 */
#include "game/ads/RateUS.h"

#include "engine/core/Log.h"
#include "engine/services/Services.h"

namespace game {

void RateUS::awake() {
    RateUSButton = gameObject().getComponent<engine::Button>();
    if (!RateUSButton) {
        engine::logError("RateUS on {}: the object has no button", gameObject().name());
        return;
    }
    RateUSButton->onClick.add([&e = engine()] { e.subsystem<engine::Services>().ads().openRatePage(); });
}

} // namespace game
