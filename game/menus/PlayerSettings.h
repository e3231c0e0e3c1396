#pragma once
// The player's own settings, kept in the preference store beside the sound and graphics choices:
// look and scoped sensitivity, inverted look, the hip field of view, the crosshair colour, the
// scope's hold or toggle, the keys of every action, window and frame pacing, and three volumes.
//
// Every value has a range; a stored value outside it (or of a bad form) reads as the default, so
// a damaged store never breaks the controls. Each change is written at once (the store's rule).
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"

namespace game {

// The remappable actions: every key of the hunt and of driving. Their default keys are those of
// the desktop controls table. The four directions are the "Horizontal" and "Vertical" axes: they
// aim the rifle on foot, walk the hunter and steer and drive the pickup (the arrow keys stay on
// them besides); Pause is also the way back in the menus.
enum class PlayerAction : uint8_t {
    Fire, Scope, ZoomIn, ZoomOut, Pause,          // the hunt (Pause everywhere)
    Left, Right, Forward, Backward,               // on foot and at the wheel
    HandBrake, ChangeView,                        // at the wheel
    Fullscreen,                                   // everywhere
    Count
};
constexpr int kPlayerActionCount = static_cast<int>(PlayerAction::Count);
// "Fire", "Scope", "Zoom in", "Zoom out", "Pause", "Left", "Right", "Forward", "Backward",
// "Hand brake", "Change view", "Fullscreen": the action's name in the store's key.
std::string_view actionName(PlayerAction action);
// How the settings panel names it ("PAUSE / BACK", "LEFT (AIM, STEER)"...).
std::string_view actionLabel(PlayerAction action);

// Where an action's key is read: two actions may share a key only when they are never read at
// the same time (fire in the hunt and the hand brake at the wheel, both Space by default).
enum ActionPlace : uint8_t { kOnFoot = 1, kAtTheWheel = 2, kEverywhere = kOnFoot | kAtTheWheel };
uint8_t actionPlaces(PlayerAction action);
// Keys no action may take: the menus move their focus with the arrows and Tab and press with Enter.
bool isReservedKey(engine::Key key);

enum class CrosshairColour : uint8_t { White, Yellow, Cyan, Magenta, Count };
std::string_view crosshairColourName(CrosshairColour colour);
engine::Color crosshairColourValue(CrosshairColour colour);

struct PlayerSettings {
    // Keys in the preference store.
    static constexpr std::string_view kLookSensitivity = "LookSensitivity";     // percent, 10..400
    static constexpr std::string_view kScopedSensitivity = "ScopedSensitivity"; // percent, 10..400
    static constexpr std::string_view kInvertY = "InvertY";                     // 0 or 1
    static constexpr std::string_view kFieldOfView = "FieldOfView";             // degrees, 60..90
    static constexpr std::string_view kCrosshair = "CrosshairColour";           // 0..3
    static constexpr std::string_view kScopeToggle = "ScopeToggle";             // 0 hold, 1 toggle
    static constexpr std::string_view kFullscreen = "Fullscreen";               // 0 or 1
    static constexpr std::string_view kFrameCap = "FrameCap";                   // 0 vsync, else 30..240 fps
    static constexpr std::string_view kMasterVolume = "MasterVolume";           // percent, 0..100
    static constexpr std::string_view kEffectsVolume = "EffectsVolume";         // percent, 0..100
    static constexpr std::string_view kMusicVolume = "MusicVolume";             // percent, 0..100
    static std::string keyOf(PlayerAction action); // "Key_Fire", ... (text: a key name)

    int lookSensitivity = 100;
    int scopedSensitivity = 100;
    bool invertY = false;
    int fieldOfView = 60;
    CrosshairColour crosshair = CrosshairColour::White;
    bool scopeToggle = false;
    bool fullscreen = false;
    int frameCap = 0;
    int masterVolume = 100;
    int effectsVolume = 100;
    int musicVolume = 100;
    std::array<engine::Key, kPlayerActionCount> keys = defaultKeys();

    static std::array<engine::Key, kPlayerActionCount> defaultKeys();
    engine::Key key(PlayerAction action) const { return keys[static_cast<size_t>(action)]; }
    // The action that already has `key` where `action` is read, if any (never `action` itself).
    std::optional<PlayerAction> holderOf(engine::Key key, PlayerAction action) const;
    // The engine's bindings of its axes, jump, back and fullscreen keys for these keys.
    engine::KeyBindings keyBindings() const;

    // A stored value out of range or of a bad form reads as its default, with a log line; so does a
    // stored key that another action already holds where both are read.
    static PlayerSettings load(const engine::PrefStore& prefs);
    // Writes every value (each set is durable before it returns).
    void save(engine::PrefStore& prefs) const;
};

// The frame caps the settings panel steps through (0: vsync).
constexpr std::array<int, 5> kFrameCaps{0, 30, 60, 120, 144};

} // namespace game
