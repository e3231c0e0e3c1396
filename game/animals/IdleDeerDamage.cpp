#include "game/animals/IdleDeerDamage.h"

#include "game/animals/ClipPlayback.h"
#include "game/state/GameManager.h"

namespace game {

IdleDeerDamage::IdleDeerDamage() {
    registerOp("DeerDeath", [this] { DeerDeath(); });
    registerRoutine("Animation", [this] { return Animation(); });
}

void IdleDeerDamage::start() {
    if (!Anim) Anim = gameObject().getComponent<engine::Animation>();
    if (IsUsingRandomAnims) startRoutine("Animation");
}

// One pass of the cycle; each pass starts the next. A pass that reaches its restart step stops
// every other pass of "Animation" on this component: those are told apart by serial number, and a
// stopped pass ends at its next resume, before doing anything.
engine::Routine IdleDeerDamage::Animation() {
    const uint64_t run = ++m_lastRun;
    auto stopped = [this, run] { return m_dead || (run <= m_stopUpTo && run != m_keep); };
    if (!randomAnims.empty()) {
        const int count = static_cast<int>(randomAnims.size());
        if (i < 0 || i >= count) i = 0; // the scene may leave the index past a shortened array
        bool reported = false;
        animals::playClip(Anim.get(), randomAnims[static_cast<size_t>(i)], animals::ClipStart::CrossFade,
                          kFadeSeconds, reported, *this, "randomAnims");
        co_await engine::seconds(kClipSeconds);
        if (stopped()) co_return;
        i = (i + 1) % count;
    }
    if (m_dead) co_return;
    m_stopUpTo = m_lastRun;
    m_keep = run;
    co_await engine::seconds(kRestartSeconds);
    if (stopped()) co_return;
    startRoutine("Animation");
}

void IdleDeerDamage::DeerDeath() {
    // The cycle would cross-fade the body back to its feet: it ends here. A death bound to several
    // events still counts one animal.
    if (m_dead) return;
    m_dead = true;
    bool reported = false;
    animals::playClip(Anim.get(), DeathAnim, animals::ClipStart::CrossFade, kFadeSeconds, reported, *this,
                      "DeathAnim");
    GameManager::Instance().DeerDied += 1;
}

} // namespace game
