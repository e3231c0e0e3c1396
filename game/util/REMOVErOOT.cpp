/*
 * Makes its object a root once; the true argument keeps the world placement.
 */
#include "game/util/REMOVErOOT.h"

namespace game {

void REMOVErOOT::start() {
    transform().setParent(nullptr, true);
}

} // namespace game
