#pragma once
// The preview of level 1: for `Totalime` seconds of game time a preview environment shows and the
// level's own objects stay hidden; then they appear and the preview goes. Any other level shows
// its objects at once and no preview runs.
#include <vector>

#include "engine/core/Behaviour.h"

namespace game {

class LevelPreVIew : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    float Totalime = 0;                    // seconds of preview (game clock)
    float CurrentTime = 0;                 // preview time shown so far
    std::vector<ObjectRef> levelPreviewEnv; // element 0 is level 1's
    std::vector<ObjectRef> OtherObjects;   // the level's own objects, hidden during the preview
    bool isComleted = false;               // the preview has ended (one-way)

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void awake() override;
    void update() override;

private:
    bool m_previewing = false; // level 1 and not yet ended
};

} // namespace game
