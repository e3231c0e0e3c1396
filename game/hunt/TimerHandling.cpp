#include "game/hunt/TimerHandling.h"

#include "engine/core/Engine.h"
#include "game/hunt/Countdown.h"
#include "game/hunt/gameHandler.h"

namespace game {

void TimerHandling::checkReferences(engine::ReferenceCheck& check) const {
    check.require(*this, "gameHandler (on the same object)", gameObject().getComponent<gameHandler>() != nullptr);
}

void TimerHandling::update() {
    const CountdownStep step =
        stepCountdown(Totalime, Minutes, Seconds, m_text.get(), engine().clock().deltaTime(), m_expired);
    if (!step.justExpired) return;
    if (auto* controller = gameObject().getComponent<gameHandler>()) {
        // A level already won stays won: the result panel is not replaced by a failure.
        if (!controller->isComleted) controller->SHowLevelFail();
    } else
        engine::logError("TimerHandling on {}: no level controller on this object to fail the level", gameObject().path());
}

} // namespace game
