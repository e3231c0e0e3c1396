#pragma once
// Plays the game's short sound effects. One per scene; reached through instance(), which finds the
// scene's manager (or makes a silent one) on first use after every scene change.
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"

namespace game {

class SoundManager : public engine::Behaviour {
public:
    using Clip = std::shared_ptr<const engine::AudioClip>;

    SoundManager();
    static SoundManager& instance();

    // Each plays one clip once, overlapping whatever already plays on that source.
    void PlayButtonSound();
    void Shoot();
    void DeerDeathSound();
    void HeadShotSound();
    void BodyShotSound();
    void DinoAttck();
    void PlayerDie();
    void ReloadGun();

    // Scene-set.
    Clip PressButtonClip, ShootSound, DeerrDeathSound, HeadShot, BodyShot;
    Clip AttackSound, playerdieSound, ReloadSound;
    engine::Ref<engine::AudioSource> DinoAttack, PlayerDiee, ReloadSource;

    // The manager's own source, taken from its object when it is created.
    engine::Ref<engine::AudioSource> audioSource;

protected:
    void awake() override;

private:
    static void play(const engine::Ref<engine::AudioSource>& source, const Clip& clip);
    static engine::Ref<SoundManager> _instance;
};

} // namespace game
