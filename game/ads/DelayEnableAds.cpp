#include "game/ads/DelayEnableAds.h"

#include <algorithm>

#include "game/util/Scene.h"

namespace game {

DelayEnableAds::DelayEnableAds() { registerRoutine("enableLater", [this] { return enableLater(); }); }

void DelayEnableAds::checkReferences(engine::ReferenceCheck& check) const { check.require(*this, "OnOBJ", OnOBJ); }

void DelayEnableAds::onEnable() {
    stopRoutine("enableLater");
    startRoutine("enableLater");
}

// A disabled component keeps its routines; the wait belongs to this enabling only.
void DelayEnableAds::onDisable() { stopRoutine("enableLater"); }

engine::Routine DelayEnableAds::enableLater() {
    co_await engine::seconds(std::max(Delay, 0.0f));
    show(OnOBJ);
}

} // namespace game
