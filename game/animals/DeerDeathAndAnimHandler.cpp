#include "game/animals/DeerDeathAndAnimHandler.h"

#include "engine/physics/Physics.h"
#include "game/animals/ClipPlayback.h"
#include "game/state/GameManager.h"

namespace game {

bool DeerDeathAndAnimHandler::Escape = false;

DeerDeathAndAnimHandler::DeerDeathAndAnimHandler() {
    registerRoutine("Animation", [this] { return Animation(); });
    registerRoutine("StartAgain", [this] { return StartAgain(); });
    registerRoutine("RemoveGameObject", [this] { return RemoveGameObject(); });
}

void DeerDeathAndAnimHandler::start() {
    GameManager::Instance().RunOnDeath = false;
    if (!Anim) Anim = gameObject().getComponent<engine::Animation>();
    if (IsUsingRandomAnims) startRoutine("Animation");
}

void DeerDeathAndAnimHandler::update() {
    ignoreOwnCollision();

    const GameManager& gm = GameManager::Instance();
    if (RunOnDeath && (gm.RunOnDeath || (isRunOnStart && !IsDeath))) {
        animals::playClip(Anim.get(), Run, animals::ClipStart::CrossFade, kFadeSeconds, m_reportedRun, *this,
                          "Run");
        engine::Transform& t = transform();
        t.setPosition(t.position() + t.forward() * (RunSpeed * engine().clock().deltaTime()));
    }

    if (IsDeath) {
        if (auto* own = gameObject().getComponent<engine::Collider>()) own->setEnabled(false);
        if (auto* first = gameObject().getComponentInChildren<engine::Collider>()) first->setEnabled(false);
        // The cycle is two routines handing over to each other; stopping only "Animation" would let
        // a running "StartAgain" bring the idle pose back over the body.
        stopRoutine("Animation");
        stopRoutine("StartAgain");
        if (animals::playClip(Anim.get(), DeathAnim, animals::ClipStart::Play, 0, m_reportedDeath, *this,
                              "DeathAnim"))
            if (engine::AnimationState* death = Anim->state(DeathAnim->name()))
                death->setWrapMode(engine::WrapMode::ClampForever);
        RunOnDeath = false;
        IsUsingRandomAnims = false;
        isRunOnStart = false;
        // The death step repeats while IsDeath holds; the body goes 2 s after the first one,
        // unless a shot killed the deer (its kill camera rides on the body).
        if (!m_removing && !m_keepBody) m_removing = startRoutine("RemoveGameObject").generation != 0;
    }

    if (Escape) gameObject().destroy();
}

void DeerDeathAndAnimHandler::fallAndStay() {
    m_keepBody = true;
    IsDeath = true;
}

void DeerDeathAndAnimHandler::ignoreOwnCollision() {
    engine::Collider* own = gameObject().getComponent<engine::Collider>();
    engine::Collider* first = gameObject().getComponentInChildren<engine::Collider>();
    // The first collider found below is the own one when there is one: nothing to ignore then.
    if (!own || !first || own == first) return;
    if (m_ignoredA.get() == own && m_ignoredB.get() == first) return;
    engine().subsystem<engine::PhysicsWorld>().ignoreCollision(*own, *first);
    m_ignoredA = own;
    m_ignoredB = first;
}

void DeerDeathAndAnimHandler::onTriggerEnter(engine::Collider& other) {
    if (other.gameObject().compareTag("GameOver")) Escape = true;
}

engine::Routine DeerDeathAndAnimHandler::Animation() {
    animals::playClip(Anim.get(), Idle, animals::ClipStart::CrossFade, kFadeSeconds, m_reportedIdle, *this,
                      "Idle");
    co_await engine::seconds(kIdleSeconds);
    startRoutine("StartAgain");
}

engine::Routine DeerDeathAndAnimHandler::StartAgain() {
    animals::playClip(Anim.get(), Eat, animals::ClipStart::CrossFade, kFadeSeconds, m_reportedEat, *this,
                      "Eat");
    co_await engine::seconds(kEatSeconds);
    startRoutine("Animation");
}

engine::Routine DeerDeathAndAnimHandler::RemoveGameObject() {
    co_await engine::seconds(kRemoveSeconds);
    gameObject().destroy();
}

} // namespace game
