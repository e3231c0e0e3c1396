/*
 * Asks the ad service to hide the banner at two moments; nothing here shows it again.
 */
#include "game/ads/deactivebanner.h"

#include "engine/services/Services.h"

namespace game {

void deactivebanner::awake() { engine().subsystem<engine::Services>().ads().hideBanner(); }

void deactivebanner::onEnable() { engine().subsystem<engine::Services>().ads().hideBanner(); }

} // namespace game
