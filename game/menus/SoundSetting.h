#pragma once
// The settings switches: sound on/off (every audio source of the scene enabled or disabled, saved
// in "Sounds": 0 on, 1 off) and graphics high/low (engine quality level 1 or 0, saved in
// "Graphics": 0 high, 1 low). Both choices are restored when the component starts.
//
// Disabling a source silences it until it is enabled again; sources created after the switch are
// not affected. The sound manager's own sources are among the scene's, so sound off also silences
// button clicks and effects.
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"

namespace game {

class SoundSetting : public engine::Behaviour {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    SoundSetting();

    // Scene-set. When audioSource is empty or its first entry is empty, every audio source of the
    // scene (inactive objects included) is used instead.
    std::vector<engine::Ref<engine::AudioSource>> audioSource;
    std::string OnPicture, OffPicture;   // sprite names of the sound button's faces
    ObjectRef SoundButton;               // carries an Image
    ObjectRef GraphicButton;             // carries an Image
    std::string HighPicture, LowPicture; // sprite names of the graphics button's faces
    bool IsOn = true;
    bool IsHigh = true;

    void Click_SoundOnOff();
    void GraphicHL();
    void OnSound();
    void OffSound();
    void GrapicsHigh();
    void GrapicsLow();

protected:
    void start() override;

private:
    void collectSourcesIfUnset();
    void setSourcesEnabled(bool enabled);
};

// Every audio source of the loaded scenes, on active and inactive objects.
std::vector<engine::Ref<engine::AudioSource>> allAudioSources(engine::Engine& engine);

} // namespace game
