#pragma once
// A lock display for a separate level list with its own saved progress ("UnLockedMPlayer" open
// entries, at least 1). Runs once, before its first frame.
#include <vector>

#include "engine/core/Behaviour.h"

namespace game {

class UnclokingLevels : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    UnclokingLevels();

    // Scene-set.
    std::vector<ObjectRef> LockedObjects; // lock overlays, index = entry - 1
    ObjectRef LockedDialouge;             // the "locked" message box

    // Run-time state, read from the saved keys.
    int LevelNO = 0;     // "LevelNoMPlayer"
    int UnLockedLev = 0; // "UnLockedMPlayer"

    void LevelUnlocking();
    void LockedDialogueHiding();

protected:
    void start() override;
};

} // namespace game
