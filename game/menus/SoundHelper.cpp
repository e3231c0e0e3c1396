/*
 * Silences a scene at its start by disabling the sources found at that moment; sources created
 * later are not touched.
 */
#include "game/menus/SoundHelper.h"

#include "game/menus/SoundSetting.h"
#include "game/state/GameManager.h"
#include "game/state/SavedKeys.h"

namespace game {

void SoundHelper::start() {
    if (prefs().getInt(SavedKeys::Sounds, 0) <= 0) return;
    audioSources = allAudioSources(engine());
    for (auto& source : audioSources)
        if (engine::AudioSource* s = source.get()) s->setEnabled(false);
}

} // namespace game
