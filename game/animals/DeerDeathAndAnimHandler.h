#pragma once
// A deer's legacy animation: the idle and eat cycle (4 s idle, 2 s eat), running straight ahead,
// the death pose (held on its last frame) with removal of the body 2 s later (or, for a deer the
// hunter's shot killed, the body staying where it fell), and the escape rule:
// once any such deer enters a volume tagged "GameOver", every one of them removes itself, also
// deer enabled later in the level. The level controller clears Escape when a level starts.
#include "engine/anim/Anim.h"
#include "engine/core/Behaviour.h"

namespace engine {
class Collider;
}

namespace game {

class DeerDeathAndAnimHandler : public engine::Behaviour {
public:
    DeerDeathAndAnimHandler();

    // Scene-set. Clips are played by their names on Anim.
    engine::Ref<engine::Animation> Anim; // the deer's own when empty at start
    engine::ClipPtr DeathAnim;
    engine::ClipPtr Idle;
    engine::ClipPtr Eat;
    engine::ClipPtr Run;
    bool IsUsingRandomAnims = false; // the idle and eat cycle starts with the component
    bool IsDeath = false;            // the deer dies (also set at run time)
    float RunSpeed = 5;              // metres per game second
    bool RunOnDeath = false;         // allows running at all
    bool isRunOnStart = false;       // runs from the start while not dead

    // Raised when any deer of this kind enters a "GameOver" volume.
    static bool Escape;

    void onTriggerEnter(engine::Collider& other) override;

    // The deer falls through the same death step as IsDeath, but its body stays where it fell: a
    // deer killed by a shot (deathCall) keeps its kill camera, which is a child of the body and
    // frames it 1.8 s after the bullet lands, and stays lying in the hunting ground.
    void fallAndStay();
    bool keepsBody() const { return m_keepBody; }

    static constexpr float kIdleSeconds = 4;
    static constexpr float kEatSeconds = 2;
    static constexpr float kRemoveSeconds = 2;
    static constexpr float kFadeSeconds = 0.3f;

protected:
    void start() override;
    void update() override;

private:
    engine::Routine Animation();
    engine::Routine StartAgain();
    engine::Routine RemoveGameObject();
    void ignoreOwnCollision();

    engine::Ref<engine::Collider> m_ignoredA, m_ignoredB; // the pair last told to the physics
    bool m_removing = false;
    bool m_keepBody = false;
    bool m_reportedDeath = false, m_reportedIdle = false, m_reportedEat = false, m_reportedRun = false;
};

} // namespace game
