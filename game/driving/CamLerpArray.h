#pragma once
// Glides its camera to one of an array of viewpoints: when enabled, to the one of the newest
// unlocked level (saved "LevelUnlock" - 1), then to whichever GetCount names. Its `t` is never
// reset, so it follows ever more tightly (exactly once `time2reach`, 200 s, has passed). Enabling
// it also shows `Dinos`. An index outside the array is refused with a log line: the rig keeps its
// target (so a fresh game, "LevelUnlock" 0, looks at the first viewpoint).
#include <vector>

#include "game/driving/GlideRig.h"

namespace game {

class CamLerpArray : public GlideRig {
public:
    CamLerpArray();

    std::vector<engine::Ref<engine::GameObject>> parent; // scene-set: the viewpoints
    bool firstTime = true;
    engine::Ref<engine::GameObject> Dinos;               // shown whenever the rig is enabled

    void GetCount(int no);

    int viewpointCount() const override { return static_cast<int>(parent.size()); }
    engine::Transform* viewpoint(int n) const override;

protected:
    void onEnable() override;
};

} // namespace game
