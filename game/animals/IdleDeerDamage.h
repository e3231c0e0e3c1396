#pragma once
// A scenery animal that cycles through its clips in array order, 1.5 s each, and can be killed by
// a scene binding (an animation event, a trigger): DeerDeath() plays its death clip and counts a
// body kill. The cycle stops at death, and an animal is counted once.
#include <vector>

#include "engine/anim/Anim.h"
#include "engine/core/Behaviour.h"

namespace game {

class IdleDeerDamage : public engine::Behaviour {
public:
    IdleDeerDamage();

    engine::Ref<engine::Animation> Anim; // its own object's when empty at start
    engine::ClipPtr DeathAnim;
    std::vector<engine::ClipPtr> randomAnims;
    bool IsUsingRandomAnims = false;
    int i = 0; // index of the next clip

    void DeerDeath();

    static constexpr float kClipSeconds = 1.5f;
    static constexpr float kRestartSeconds = 0.01f;
    static constexpr float kFadeSeconds = 0.3f;

protected:
    void start() override;

private:
    engine::Routine Animation();
    uint64_t m_lastRun = 0;  // serial of the newest "Animation" pass
    uint64_t m_stopUpTo = 0; // passes up to this serial are stopped ...
    uint64_t m_keep = 0;     // ... except this one, which stopped them
    bool m_dead = false;
};

} // namespace game
