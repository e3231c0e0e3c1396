/*
 * Plays one-shot clips on request, five through the manager's own source and three through sources
 * of their own. Callers come in through instance(), which keeps the manager it found in a static
 * reference, and each request ends in play(), which drops it when the source or the clip is
 * absent.
 */
#include "game/menus/SoundManager.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"

namespace game {

engine::Ref<SoundManager> SoundManager::_instance;

SoundManager::SoundManager() {
    registerOp("PlayButtonSound", [this] { PlayButtonSound(); });
    registerOp("Shoot", [this] { Shoot(); });
    registerOp("DeerDeathSound", [this] { DeerDeathSound(); });
    registerOp("HeadShotSound", [this] { HeadShotSound(); });
    registerOp("BodyShotSound", [this] { BodyShotSound(); });
    registerOp("DinoAttck", [this] { DinoAttck(); });
    registerOp("PlayerDie", [this] { PlayerDie(); });
    registerOp("ReloadGun", [this] { ReloadGun(); });
}

void SoundManager::awake() {
    // A source set in the scene wins; only an empty reference is filled from this object.
    if (!audioSource) audioSource = gameObject().getComponent<engine::AudioSource>();
}

SoundManager& SoundManager::instance() {
    SoundManager* found = _instance.get();
    // The static reference outlasts a scene, so a manager already marked destroyed counts as none
    // and the search runs again.
    if (!found || found->isDestroyed()) {
        engine::Engine* e = engine::Engine::current();
        WS_ASSERT(e && "sound manager used without an engine");
        found = e->findObjectOfType<SoundManager>(true);
        if (!found) {
            // No manager in this scene: a silent one, so sound requests are dropped quietly.
            engine::GameObject& holder = e->activeScene().createObject("SoundManager (silent)");
            found = &holder.addComponent<SoundManager>();
        }
        // The silent manager is kept as well, so later requests reuse it instead of adding another
        // holder object.
        _instance = found;
    }
    return *found;
}

void SoundManager::play(const engine::Ref<engine::AudioSource>& source, const Clip& clip) {
    if (engine::AudioSource* s = source.get(); s && clip) s->playOneShot(clip);
}

void SoundManager::PlayButtonSound() { play(audioSource, PressButtonClip); }
void SoundManager::Shoot() { play(audioSource, ShootSound); }
void SoundManager::DeerDeathSound() { play(audioSource, DeerrDeathSound); }
void SoundManager::HeadShotSound() { play(audioSource, HeadShot); }
void SoundManager::BodyShotSound() { play(audioSource, BodyShot); }
void SoundManager::DinoAttck() { play(DinoAttack, AttackSound); }
void SoundManager::PlayerDie() { play(PlayerDiee, playerdieSound); }
void SoundManager::ReloadGun() { play(ReloadSource, ReloadSound); }

} // namespace game
