#pragma once
// The player's settings in the settings panel: one row per setting with a value and two step
// buttons, and one row per action with its key. A key button pressed waits for the next key: a key
// that another action holds where both are read, or one the menus keep (the arrows, Tab, Enter),
// is refused with a line that says so and the row waits on; Escape (unless the pause key is being
// set) leaves the key as it was. While it waits, the focus ring and the back key leave the keys
// alone.
// Every change is saved at once and applied: the look and crosshair in the next hunt, the window
// mode, frame pacing and volumes straight away (applySettings).
//
// Rows, by index: 0 look sensitivity, 1 scoped sensitivity, 2 invert Y, 3 field of view,
// 4 crosshair colour, 5 scope hold or toggle, 6 window, 7 frame rate, 8 master volume,
// 9 effects volume, 10 music volume.
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"
#include "game/menus/PlayerSettings.h"

namespace game {

constexpr int kSettingRows = 11;

// Applies what takes effect at once: window mode and frame pacing (through Input, for the
// platform) and the volumes (the listener for master; effects and music through the scene's
// SoundMix).
void applySettings(engine::Engine& engine, const PlayerSettings& settings);

class PlayerSettingsMenu : public engine::Behaviour {
public:
    PlayerSettingsMenu();

    // Scene-set: the value read-outs, by row, and the key read-outs, by action; the line under the
    // keys (a hint, or why a key was refused).
    std::vector<engine::Ref<engine::Label>> Values;
    std::vector<engine::Ref<engine::Label>> Keys;
    engine::Ref<engine::Label> KeysMessage;
    engine::Ref<engine::GameObject> Panel; // the panel of the rows: closing it ends a wait for a key

    static constexpr std::string_view kKeysHint = "Press a key button, then the new key";

    PlayerSettings settings;
    int waitingForKey = -1; // the action whose key the next key press sets, -1 when none

    // Button operations: the row's value one step up (+) or down (-), and a key to rebind.
    void StepUp(int row);
    void StepDown(int row);
    void Rebind(int action);

    std::string valueText(int row) const;
    // Why `key` cannot be the key of `action` ("SPACE is already the key of FIRE"), or "" when it can.
    std::string refusal(engine::Key key, PlayerAction action) const;

protected:
    void start() override;
    void update() override;

private:
    void step(int row, int direction);
    void changed();
    void refresh();
    void stopWaiting();
    void onDisable() override;

    std::string m_message{kKeysHint};
};

// Scales every audio source of its scene by the effects volume, or by the music volume for sources
// on objects tagged "Music"; the sources' own volumes are kept as they were set.
class SoundMix : public engine::Behaviour {
public:
    void apply(int effectsPercent, int musicPercent);

protected:
    void start() override;

private:
    struct Entry {
        engine::Ref<engine::AudioSource> source;
        float base = 1;
    };
    std::vector<Entry> m_entries;
    int m_effects = 100, m_music = 100;
};

} // namespace game
