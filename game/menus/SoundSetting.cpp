/*
 * Switches sound and graphics between two states each, and keeps flag, saved value, button picture
 * and engine in line. The toggles read IsOn and IsHigh and call the method for the opposite state;
 * start() calls the same methods with the saved values, so restoring and clicking take one path.
 * The sound side works on a list of sources that is gathered when first needed and then reused.
 */
#include "game/menus/SoundSetting.h"

#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "game/state/GameManager.h"
#include "game/state/SavedKeys.h"

namespace game {

namespace {
void setSprite(const engine::Ref<engine::GameObject>& button, const std::string& sprite) {
    engine::GameObject* o = button.get();
    if (engine::Image* image = o ? o->getComponent<engine::Image>() : nullptr) image->setSprite(sprite);
}
} // namespace

std::vector<engine::Ref<engine::AudioSource>> allAudioSources(engine::Engine& engine) {
    std::vector<engine::Ref<engine::AudioSource>> out;
    for (engine::AudioSource* s : engine.findObjectsOfType<engine::AudioSource>(true)) out.emplace_back(s);
    return out;
}

SoundSetting::SoundSetting() {
    registerOp("Click_SoundOnOff", [this] { Click_SoundOnOff(); });
    registerOp("GraphicHL", [this] { GraphicHL(); });
    registerOp("OnSound", [this] { OnSound(); });
    registerOp("OffSound", [this] { OffSound(); });
    registerOp("GrapicsHigh", [this] { GrapicsHigh(); });
    registerOp("GrapicsLow", [this] { GrapicsLow(); });
}

void SoundSetting::collectSourcesIfUnset() {
    // Only the first entry is tested. If it is empty the whole list is gathered anew; empty
    // entries further back stay and are skipped when the sources are switched.
    if (audioSource.empty() || !audioSource.front()) audioSource = allAudioSources(engine());
}

void SoundSetting::setSourcesEnabled(bool enabled) {
    for (auto& source : audioSource)
        if (engine::AudioSource* s = source.get()) s->setEnabled(enabled);
}

void SoundSetting::start() {
    collectSourcesIfUnset();
    // A key never saved reads as 0, which stands for sound on and, below, for high graphics, so a
    // first run starts with both.
    if (prefs().getInt(SavedKeys::Sounds, 0) == 0)
        OnSound();
    else
        OffSound();
    if (prefs().getInt(SavedKeys::Graphics, 0) == 0)
        GrapicsHigh();
    else
        GrapicsLow();
}

void SoundSetting::OffSound() {
    IsOn = false;
    collectSourcesIfUnset();
    setSourcesEnabled(false);
    prefs().setInt(SavedKeys::Sounds, 1);
    // With no picture name set, the button keeps the face it has.
    if (!OffPicture.empty()) setSprite(SoundButton, OffPicture);
}

void SoundSetting::OnSound() {
    IsOn = true;
    collectSourcesIfUnset();
    setSourcesEnabled(true);
    prefs().setInt(SavedKeys::Sounds, 0);
    if (!OnPicture.empty()) setSprite(SoundButton, OnPicture);
}

void SoundSetting::Click_SoundOnOff() {
    if (IsOn)
        OffSound();
    else
        OnSound();
}

void SoundSetting::GrapicsHigh() {
    IsHigh = true;
    prefs().setInt(SavedKeys::Graphics, 0);
    setSprite(GraphicButton, HighPicture);
    // The numbers run in opposite directions: high is saved as 0 but is engine level 1, low is
    // saved as 1 but is level 0.
    engine().subsystem<engine::Services>().quality().setLevel(1);
}

void SoundSetting::GrapicsLow() {
    IsHigh = false;
    setSprite(GraphicButton, LowPicture);
    engine().subsystem<engine::Services>().quality().setLevel(0);
    prefs().setInt(SavedKeys::Graphics, 1);
}

void SoundSetting::GraphicHL() {
    if (IsHigh)
        GrapicsLow();
    else
        GrapicsHigh();
}

} // namespace game
