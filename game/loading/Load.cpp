/*
 * Loads the menu scene at start, directly if no loading manager is active.
 */
#include "game/loading/Load.h"

#include "game/loading/LoadingManager.h"

namespace game {

void Load::start() { loadThroughLoader("mainMenu"); }

} // namespace game
