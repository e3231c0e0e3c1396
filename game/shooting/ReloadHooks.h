#pragma once
// On each rifle rig: plays the reload sound when the rifle's reload clip starts, and passes the
// clip's "ReloadStarted" and "ReloadFinished" events on to the play screen, so the scope comes
// back once the reload is over.
#include "engine/core/Behaviour.h"

namespace game {

class ReloadHooks : public engine::Behaviour {
public:
    ReloadHooks();

private:
    void forward(const char* op);
};

} // namespace game
