#include "game/menus/PlayerSettings.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace game {

namespace {
int ranged(const engine::PrefStore& prefs, std::string_view key, int low, int high, int fallback) {
    const int v = prefs.getInt(key, fallback);
    if (v >= low && v <= high) return v;
    engine::logWarning("settings: \"{}\" = {} is outside {}..{}; using {}", key, v, low, high, fallback);
    return fallback;
}
} // namespace

std::string_view actionName(PlayerAction action) {
    switch (action) {
    case PlayerAction::Fire: return "Fire";
    case PlayerAction::Scope: return "Scope";
    case PlayerAction::ZoomIn: return "Zoom in";
    case PlayerAction::ZoomOut: return "Zoom out";
    case PlayerAction::Pause: return "Pause";
    default: return "";
    }
}

std::string_view crosshairColourName(CrosshairColour colour) {
    switch (colour) {
    case CrosshairColour::White: return "WHITE";
    case CrosshairColour::Yellow: return "YELLOW";
    case CrosshairColour::Cyan: return "CYAN";
    case CrosshairColour::Magenta: return "MAGENTA";
    default: return "";
    }
}

engine::Color crosshairColourValue(CrosshairColour colour) {
    switch (colour) {
    case CrosshairColour::Yellow: return {1, 0.92f, 0.2f, 1};
    case CrosshairColour::Cyan: return {0.2f, 0.95f, 1, 1};
    case CrosshairColour::Magenta: return {1, 0.3f, 1, 1};
    default: return {1, 1, 1, 1};
    }
}

std::string PlayerSettings::keyOf(PlayerAction action) {
    std::string name(actionName(action));
    std::replace(name.begin(), name.end(), ' ', '_');
    return "Key_" + name;
}

PlayerSettings PlayerSettings::load(const engine::PrefStore& prefs) {
    PlayerSettings s;
    s.lookSensitivity = ranged(prefs, kLookSensitivity, 10, 400, s.lookSensitivity);
    s.scopedSensitivity = ranged(prefs, kScopedSensitivity, 10, 400, s.scopedSensitivity);
    s.invertY = ranged(prefs, kInvertY, 0, 1, 0) == 1;
    s.fieldOfView = ranged(prefs, kFieldOfView, 60, 90, s.fieldOfView);
    s.crosshair = static_cast<CrosshairColour>(ranged(prefs, kCrosshair, 0, int(CrosshairColour::Count) - 1, 0));
    s.scopeToggle = ranged(prefs, kScopeToggle, 0, 1, 0) == 1;
    s.fullscreen = ranged(prefs, kFullscreen, 0, 1, 0) == 1;
    const int cap = prefs.getInt(kFrameCap, 0);
    s.frameCap = std::find(kFrameCaps.begin(), kFrameCaps.end(), cap) != kFrameCaps.end() ? cap : 0;
    s.masterVolume = ranged(prefs, kMasterVolume, 0, 100, s.masterVolume);
    s.effectsVolume = ranged(prefs, kEffectsVolume, 0, 100, s.effectsVolume);
    s.musicVolume = ranged(prefs, kMusicVolume, 0, 100, s.musicVolume);
    for (int i = 0; i < kPlayerActionCount; ++i) {
        const auto action = static_cast<PlayerAction>(i);
        const std::string stored = prefs.getString(keyOf(action));
        if (stored.empty()) continue;
        const engine::Key key = engine::keyFromName(stored);
        if (key == engine::Key::Unknown) {
            engine::logWarning("settings: \"{}\" names no key (\"{}\"); keeping {}", keyOf(action), stored,
                               engine::keyName(s.keys[size_t(i)]));
            continue;
        }
        s.keys[size_t(i)] = key;
    }
    return s;
}

void PlayerSettings::save(engine::PrefStore& prefs) const {
    prefs.setInt(kLookSensitivity, lookSensitivity);
    prefs.setInt(kScopedSensitivity, scopedSensitivity);
    prefs.setInt(kInvertY, invertY ? 1 : 0);
    prefs.setInt(kFieldOfView, fieldOfView);
    prefs.setInt(kCrosshair, int(crosshair));
    prefs.setInt(kScopeToggle, scopeToggle ? 1 : 0);
    prefs.setInt(kFullscreen, fullscreen ? 1 : 0);
    prefs.setInt(kFrameCap, frameCap);
    prefs.setInt(kMasterVolume, masterVolume);
    prefs.setInt(kEffectsVolume, effectsVolume);
    prefs.setInt(kMusicVolume, musicVolume);
    for (int i = 0; i < kPlayerActionCount; ++i)
        prefs.setString(keyOf(static_cast<PlayerAction>(i)), engine::keyName(keys[size_t(i)]));
}

} // namespace game
