#pragma once
// Small additions to the hunt's play screen: a "hide controls" button beside the zoom slider that
// clears the view down to a slim zoom strip, the aiming hint at the first start of play, and the
// alert warning that goes again after a few seconds.
#include "content/scenes/HuntUi.h"

namespace content {

void addHuntHudExtras(engine::Scene& scene, const HuntUi& ui, game::gameHandler& controller);

} // namespace content
