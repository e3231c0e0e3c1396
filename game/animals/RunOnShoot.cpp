#include "game/animals/RunOnShoot.h"

#include "game/animals/ClipPlayback.h"
#include "game/state/GameManager.h"

namespace game {

RunOnShoot::RunOnShoot() {
    registerOp("DeerDeath", [this] { DeerDeath(); });
}

void RunOnShoot::start() {
    if (!Anim) Anim = gameObject().getComponent<engine::Animation>();
}

void RunOnShoot::DeerDeath() {
    // A death bound to several events (or fired twice) still counts one animal.
    if (m_dead) return;
    m_dead = true;
    bool reported = false;
    animals::playClip(Anim.get(), Death1, animals::ClipStart::CrossFade, kFadeSeconds, reported, *this,
                      "Death1");
    GameManager::Instance().DeerDied += 1;
}

} // namespace game
