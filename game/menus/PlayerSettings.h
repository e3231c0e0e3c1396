#pragma once
// The player's own settings, kept in the preference store beside the sound and graphics choices:
// look and scoped sensitivity, inverted look, the hip field of view, the crosshair colour, the
// scope's hold or toggle, the keys of every action, window and frame pacing, and three volumes.
//
// Every value has a range; a stored value outside it (or of a bad form) reads as the default, so
// a damaged store never breaks the controls. Each change is written at once (the store's rule).
#include <array>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefStore.h"

namespace game {

// The remappable actions. Their default keys are those of the desktop controls table.
enum class PlayerAction : uint8_t { Fire, Scope, ZoomIn, ZoomOut, Pause, Count };
constexpr int kPlayerActionCount = static_cast<int>(PlayerAction::Count);
std::string_view actionName(PlayerAction action); // "Fire", "Scope", "Zoom in", "Zoom out", "Pause"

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
    std::array<engine::Key, kPlayerActionCount> keys{engine::Key::Space, engine::Key::LeftShift, engine::Key::Equals,
                                                     engine::Key::Minus, engine::Key::Escape};

    engine::Key key(PlayerAction action) const { return keys[static_cast<size_t>(action)]; }

    static PlayerSettings load(const engine::PrefStore& prefs);
    // Writes every value (each set is durable before it returns).
    void save(engine::PrefStore& prefs) const;
};

// The frame caps the settings panel steps through (0: vsync).
constexpr std::array<int, 5> kFrameCaps{0, 30, 60, 120, 144};

} // namespace game
