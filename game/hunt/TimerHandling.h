#pragma once
// A plain countdown on a label that fails the level when it reaches zero. It sits on the object
// of the level controller (the "Scripts" object of a hunt scene) and calls its SHowLevelFail.
//
// The failure is raised once, on the first frame at zero; the read-out then stays at 00:00.
#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

namespace game {

class TimerHandling : public engine::Behaviour {
public:
    engine::Ref<engine::Label> m_text; // "MM:SS"
    float Totalime = 0;                // seconds left (game clock); counted down in place
    int Minutes = 0;
    int Seconds = 0;

    // True from the first frame the time is out.
    bool expired() const { return m_expired; }

    void checkReferences(engine::ReferenceCheck& check) const override;

protected:
    void update() override;

private:
    bool m_expired = false;
};

} // namespace game
