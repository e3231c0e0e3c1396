#include "game/animals/DieIDle.h"

#include "engine/core/Log.h"
#include "game/state/GameManager.h"

namespace game {

DieIDle::DieIDle() {
    registerOp("Cameraa", [this] { Cameraa(); });
}

void DieIDle::update() {
    if (!Dead) return;
    if (engine::Animator* animator = Anim.get()) {
        animator->setTrigger("Dead");
    } else if (!m_warnedNoAnimator) {
        engine::logWarning("DieIDle on '{}': no animator set; the death pose is skipped",
                           gameObject().path());
        m_warnedNoAnimator = true;
    }
    gameObject().setTag("Dead");
    const GameManager& gm = GameManager::Instance();
    // Asked every dead frame; one pending call at a time is enough, as the camera only turns on.
    if (gm.DeerDied + gm.TotalDeerToKillByHeadShot >= gm.TotalDeerToKill && !isInvoking("Cameraa"))
        invoke("Cameraa", kKillCameraDelay);
}

void DieIDle::Cameraa() {
    if (transform().childCount() > 2) transform().child(2)->gameObject().setActive(true);
}

} // namespace game
