/*
 * Lets the player step through settings and rebind keys, puts each change to use at once, and
 * scales the volumes of the sound sources. A step or an accepted key edits settings and then goes
 * through changed, which saves, applies and redraws. Rebinding spans frames: Rebind marks the
 * action and turns key capture on, and update looks for a press until a key is accepted or the
 * wait is cancelled. SoundMix remembers the volumes its sources started with and rescales from
 * those.
 */
#include "game/menus/PlayerSettingsMenu.h"

#include <algorithm>
#include <cctype>
#include "engine/core/Log.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "game/menus/SoundManager.h"
#include "game/menus/SoundSetting.h"

namespace game {

// Hands the whole set over each time, so callers need not track what changed. Percentages become
// factors, 80 giving 0.8. Without a SoundMix in the scene only the master volume takes effect; one
// that starts later loads the saved volumes itself.
void applySettings(engine::Engine& engine, const PlayerSettings& settings) {
    engine::Input& input = engine.subsystem<engine::Input>();
    input.setKeyBindings(settings.keyBindings());
    input.setFullscreenWanted(settings.fullscreen);
    input.setFrameCap(settings.frameCap);
    engine.subsystem<engine::AudioSystem>().setListenerVolume(float(settings.masterVolume) / 100.0f);
    if (SoundMix* mix = engine.findObjectOfType<SoundMix>()) mix->apply(settings.effectsVolume, settings.musicVolume);
}

// ---- the menu ---------------------------------------------------------------------------------

PlayerSettingsMenu::PlayerSettingsMenu() {
    registerOp("StepUp", [this](int row) { StepUp(row); });
    registerOp("StepDown", [this](int row) { StepDown(row); });
    // The number passed to Rebind is a PlayerAction value, while the step operations take a row as
    // numbered in step and valueText.
    registerOp("Rebind", [this](int action) { Rebind(action); });
}

void PlayerSettingsMenu::start() {
    settings = PlayerSettings::load(engine().prefs());
    applySettings(engine(), settings);
    refresh();
}

void PlayerSettingsMenu::StepUp(int row) {
    SoundManager::instance().PlayButtonSound();
    step(row, 1);
}
void PlayerSettingsMenu::StepDown(int row) {
    SoundManager::instance().PlayButtonSound();
    step(row, -1);
}

void PlayerSettingsMenu::Rebind(int action) {
    SoundManager::instance().PlayButtonSound();
    if (action < 0 || action >= kPlayerActionCount) return;
    // Only one action waits at a time; a second Rebind before a key is pressed moves the wait to
    // the new action.
    waitingForKey = action;
    m_message = kKeysHint;
    engine().subsystem<engine::Input>().setCapturingKeys(true);
    refresh();
}

// Every end of a wait goes through here, so that the -1 marker and the input system's capture mode
// are reset together.
void PlayerSettingsMenu::stopWaiting() {
    waitingForKey = -1;
    engine().subsystem<engine::Input>().setCapturingKeys(false);
}

void PlayerSettingsMenu::onDisable() {
    // Once disabled, update no longer runs to end the wait, and key capture would stay on.
    if (waitingForKey >= 0) stopWaiting();
}

// An empty result means the key is accepted. The action's present key passes, because holderOf
// skips the action itself.
std::string PlayerSettingsMenu::refusal(engine::Key key, PlayerAction action) const {
    auto upper = [](std::string_view text) {
        std::string out(text);
        // The cast matters: toupper is undefined for a negative char.
        for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
        return out;
    };
    if (isReservedKey(key)) return fmt::format("{} is kept for the menus", upper(engine::keyName(key)));
    if (const auto holder = settings.holderOf(key, action))
        return fmt::format("{} is already the key of {}", upper(engine::keyName(key)), actionLabel(*holder));
    return "";
}

void PlayerSettingsMenu::step(int row, int direction) {
    PlayerSettings& s = settings;
    // Adding count before the second remainder keeps the result from going negative: from 0 down
    // with 4 colours, -1 % 4 is -1, plus 4 is 3, the last colour.
    const auto cycle = [direction](int value, int count) { return ((value + direction) % count + count) % count; };
    switch (row) {
    case 0: s.lookSensitivity = std::clamp(s.lookSensitivity + 10 * direction, 10, 400); break;
    case 1: s.scopedSensitivity = std::clamp(s.scopedSensitivity + 10 * direction, 10, 400); break;
    // A two-state row flips whichever way it is stepped.
    case 2: s.invertY = !s.invertY; break;
    case 3: s.fieldOfView = std::clamp(s.fieldOfView + 5 * direction, 60, 90); break;
    case 4: s.crosshair = static_cast<CrosshairColour>(cycle(int(s.crosshair), int(CrosshairColour::Count))); break;
    case 5: s.scopeToggle = !s.scopeToggle; break;
    case 6: s.fullscreen = !s.fullscreen; break;
    case 7: {
        const auto it = std::find(kFrameCaps.begin(), kFrameCaps.end(), s.frameCap);
        // A cap that is not in the table counts as the first entry, so a step up from it gives 30.
        // The ends hold: up from 144 stays at 144.
        const int i = it == kFrameCaps.end() ? 0 : int(it - kFrameCaps.begin());
        s.frameCap = kFrameCaps[size_t(std::clamp(i + direction, 0, int(kFrameCaps.size()) - 1))];
        break;
    }
    case 8: s.masterVolume = std::clamp(s.masterVolume + 10 * direction, 0, 100); break;
    case 9: s.effectsVolume = std::clamp(s.effectsVolume + 10 * direction, 0, 100); break;
    case 10: s.musicVolume = std::clamp(s.musicVolume + 10 * direction, 0, 100); break;
    // An unknown row leaves before changed, so nothing is saved or applied.
    default: return;
    }
    changed();
}

void PlayerSettingsMenu::changed() {
    settings.save(engine().prefs());
    applySettings(engine(), settings);
    refresh();
}

// The row numbers must stay in line with those in step, or a label would show a different setting
// from the one its buttons change.
std::string PlayerSettingsMenu::valueText(int row) const {
    const PlayerSettings& s = settings;
    switch (row) {
    case 0: return fmt::format("{}%", s.lookSensitivity);
    case 1: return fmt::format("{}%", s.scopedSensitivity);
    case 2: return s.invertY ? "ON" : "OFF";
    case 3: return fmt::format("{}°", s.fieldOfView);
    case 4: return std::string(crosshairColourName(s.crosshair));
    case 5: return s.scopeToggle ? "TOGGLE" : "HOLD";
    case 6: return s.fullscreen ? "FULLSCREEN" : "WINDOW";
    case 7: return s.frameCap == 0 ? "VSYNC" : fmt::format("{} FPS", s.frameCap);
    case 8: return fmt::format("{}%", s.masterVolume);
    case 9: return fmt::format("{}%", s.effectsVolume);
    case 10: return fmt::format("{}%", s.musicVolume);
    default: return "";
    }
}

void PlayerSettingsMenu::refresh() {
    for (int row = 0; row < int(Values.size()); ++row)
        if (engine::Label* l = Values[size_t(row)].get()) l->setText(valueText(row));
    for (int a = 0; a < int(Keys.size()); ++a)
        if (engine::Label* l = Keys[size_t(a)].get()) {
            const engine::Key key = settings.keys[size_t(a)];
            // While nothing is being rebound waitingForKey is -1, which matches no row. The
            // waiting text takes precedence over the key still held.
            l->setText(a == waitingForKey ? "PRESS A KEY" : key == engine::Key::Unknown ? "NONE" : std::string(engine::keyName(key)));
        }
    if (engine::Label* l = KeysMessage.get()) l->setText(m_message);
}

void PlayerSettingsMenu::update() {
    if (waitingForKey < 0) return;
    // With the panel closed, the next key pressed elsewhere would otherwise be bound unseen.
    if (Panel && !Panel->activeInHierarchy()) {
        stopWaiting();
        m_message = kKeysHint;
        refresh();
        return;
    }
    const engine::Input& input = engine().subsystem<engine::Input>();
    const auto action = static_cast<PlayerAction>(waitingForKey);
    // The first pressed key in enum order decides the frame; other keys pressed in the same frame
    // are not looked at.
    for (int k = 1; k < engine::kKeyCount; ++k) {
        const auto key = static_cast<engine::Key>(k);
        if (!input.keyDown(key)) continue;
        // Escape leaves the key as it was, unless it is the pause key being set.
        if (key == engine::Key::Escape && action != PlayerAction::Pause) {
            stopWaiting();
            m_message = kKeysHint;
            refresh();
            return;
        }
        // A key serves one action where it is read: a taken key is refused, and the row waits on.
        if (std::string why = refusal(key, action); !why.empty()) {
            m_message = std::move(why);
            refresh();
            return;
        }
        settings.keys[size_t(waitingForKey)] = key;
        // The wait ends before changed redraws, so the row shows its new key and not the prompt.
        stopWaiting();
        m_message = kKeysHint;
        changed();
        return;
    }
}

// ---- the mix ----------------------------------------------------------------------------------

void SoundMix::start() {
    // The volumes found now become the base for all later scaling, so this must come before the
    // first apply. Sources created afterwards are not in the list.
    for (const auto& ref : allAudioSources(engine()))
        if (engine::AudioSource* s = ref.get()) m_entries.push_back({s, s->volume()});
    const PlayerSettings settings = PlayerSettings::load(engine().prefs());
    engine().subsystem<engine::AudioSystem>().setListenerVolume(float(settings.masterVolume) / 100.0f);
    apply(settings.effectsVolume, settings.musicVolume);
}

void SoundMix::apply(int effectsPercent, int musicPercent) {
    m_effects = effectsPercent;
    m_music = musicPercent;
    // Scaling starts from the stored base, so repeated changes do not build up: a base of 0.8
    // gives 0.4 at 50 percent and 0.8 again at 100. The master volume is left out because it acts
    // on the listener.
    for (const Entry& e : m_entries)
        if (engine::AudioSource* s = e.source.get()) {
            const bool music = s->gameObject().compareTag("Music");
            s->setVolume(e.base * float(music ? m_music : m_effects) / 100.0f);
        }
}

} // namespace game
