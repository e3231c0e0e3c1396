/*
 * Turns the preference store into a checked set of player settings and back, and decides which
 * keys an action may hold. Loading starts from the defaults, takes over each stored value that
 * passes its check, then settles keys claimed by two actions; saving writes the set back under the
 * same names. A key clash is judged in one place, holderOf, which compares where the two actions
 * are read.
 */
#include "game/menus/PlayerSettings.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace game {

namespace {
// Both bounds are inclusive. An absent key yields the fallback through getInt and passes the check
// quietly, as long as the fallback itself lies in the range. A bad value is replaced, not clamped:
// a field of view of 95 reads as 60, not 90.
int ranged(const engine::PrefStore& prefs, std::string_view key, int low, int high, int fallback) {
    const int v = prefs.getInt(key, fallback);
    if (v >= low && v <= high) return v;
    engine::logWarning("settings: \"{}\" = {} is outside {}..{}; using {}", key, v, low, high, fallback);
    return fallback;
}
} // namespace

// These texts become part of the store's keys through keyOf, so changing one would leave bindings
// already saved under the old name unread. Wording for the player belongs in actionLabel.
std::string_view actionName(PlayerAction action) {
    switch (action) {
    case PlayerAction::Fire: return "Fire";
    case PlayerAction::Scope: return "Scope";
    case PlayerAction::ZoomIn: return "Zoom in";
    case PlayerAction::ZoomOut: return "Zoom out";
    case PlayerAction::Pause: return "Pause";
    case PlayerAction::Left: return "Left";
    case PlayerAction::Right: return "Right";
    case PlayerAction::Forward: return "Forward";
    case PlayerAction::Backward: return "Backward";
    case PlayerAction::HandBrake: return "Hand brake";
    case PlayerAction::ChangeView: return "Change view";
    case PlayerAction::Fullscreen: return "Fullscreen";
    default: return "";
    }
}

std::string_view actionLabel(PlayerAction action) {
    switch (action) {
    case PlayerAction::Fire: return "FIRE";
    case PlayerAction::Scope: return "SCOPE";
    case PlayerAction::ZoomIn: return "ZOOM IN";
    case PlayerAction::ZoomOut: return "ZOOM OUT";
    case PlayerAction::Pause: return "PAUSE / BACK";
    case PlayerAction::Left: return "LEFT (AIM, STEER)";
    case PlayerAction::Right: return "RIGHT (AIM, STEER)";
    case PlayerAction::Forward: return "UP / FORWARD";
    case PlayerAction::Backward: return "DOWN / REVERSE";
    case PlayerAction::HandBrake: return "HAND BRAKE";
    case PlayerAction::ChangeView: return "CAR VIEW";
    case PlayerAction::Fullscreen: return "FULLSCREEN";
    default: return "";
    }
}

// The result is a bit mask, and two actions can clash only when their masks overlap. Fire gives 1
// and HandBrake 2, so 1 & 2 is 0 and both may use Space; Pause gives 3 and overlaps with either.
// An action without a case of its own counts as read everywhere, the strictest answer.
uint8_t actionPlaces(PlayerAction action) {
    switch (action) {
    case PlayerAction::Fire:
    case PlayerAction::Scope:
    case PlayerAction::ZoomIn:
    case PlayerAction::ZoomOut: return kOnFoot;
    case PlayerAction::HandBrake:
    case PlayerAction::ChangeView: return kAtTheWheel;
    default: return kEverywhere;
    }
}

// Unknown is included so that a missing key is turned down by the same test as the menu keys.
bool isReservedKey(engine::Key key) {
    using engine::Key;
    return key == Key::Up || key == Key::Down || key == Key::Left || key == Key::Right || key == Key::Tab ||
           key == Key::Enter || key == Key::Unknown;
}

std::array<engine::Key, kPlayerActionCount> PlayerSettings::defaultKeys() {
    using engine::Key;
    // The order must follow PlayerAction, since the array is indexed by the enum value; a new
    // action needs its key at the matching position. Space stands here twice, for Fire and
    // HandBrake.
    return {Key::Space, Key::LeftShift, Key::Equals, Key::Minus, Key::Escape, Key::A, Key::D, Key::W, Key::S,
            Key::Space, Key::C, Key::F11};
}

// Scans in enum order and returns the lowest-numbered clash, which load depends on. Unknown never
// clashes, so several actions may be without a key. For example, W asked for Fire returns Forward,
// because 3 & 1 is not 0.
std::optional<PlayerAction> PlayerSettings::holderOf(engine::Key key, PlayerAction action) const {
    for (int i = 0; i < kPlayerActionCount; ++i) {
        const auto other = static_cast<PlayerAction>(i);
        if (other == action || keys[size_t(i)] != key || key == engine::Key::Unknown) continue;
        if (actionPlaces(other) & actionPlaces(action)) return other;
    }
    return std::nullopt;
}

engine::KeyBindings PlayerSettings::keyBindings() const {
    // Designated initializers must keep the order in which KeyBindings declares its members. The
    // hunt's own actions and ChangeView have no entry here.
    return {.left = key(PlayerAction::Left),
            .right = key(PlayerAction::Right),
            .down = key(PlayerAction::Backward),
            .up = key(PlayerAction::Forward),
            .jump = key(PlayerAction::HandBrake),
            .back = key(PlayerAction::Pause),
            .fullscreen = key(PlayerAction::Fullscreen)};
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
    // Spaces become underscores, so "Zoom in" is stored under "Key_Zoom_in".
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
    // A cap must be one of the listed steps, not merely lie between them: 90 reads as 0, which is
    // vsync.
    s.frameCap = std::find(kFrameCaps.begin(), kFrameCaps.end(), cap) != kFrameCaps.end() ? cap : 0;
    s.masterVolume = ranged(prefs, kMasterVolume, 0, 100, s.masterVolume);
    s.effectsVolume = ranged(prefs, kEffectsVolume, 0, 100, s.effectsVolume);
    s.musicVolume = ranged(prefs, kMusicVolume, 0, 100, s.musicVolume);
    for (int i = 0; i < kPlayerActionCount; ++i) {
        const auto action = static_cast<PlayerAction>(i);
        const std::string stored = prefs.getString(keyOf(action));
        // Nothing stored means the action keeps the default that s.keys was built with.
        if (stored.empty()) continue;
        const engine::Key key = engine::keyFromName(stored);
        // A reserved key is refused here as well as in the menu, so an edited store cannot take
        // the arrows, Tab or Enter away from menu navigation.
        if (key == engine::Key::Unknown || isReservedKey(key)) {
            engine::logWarning("settings: \"{}\" names no key an action may take (\"{}\"); keeping {}", keyOf(action),
                               stored, engine::keyName(s.keys[size_t(i)]));
            continue;
        }
        s.keys[size_t(i)] = key;
    }
    // A key serves one action where it is read. A store that gives one key to two of them (written
    // by hand, or damaged) keeps it for the first; the later one goes back to its default key, or
    // to none when that is taken too.
    const auto defaults = defaultKeys();
    // Runs only after all stored keys are in, since a clash can involve an action read later. If
    // Scope is stored with Space, Fire at index 0 sees holder 1 and keeps it; Scope at index 1
    // sees holder 0 and returns to LeftShift.
    for (int i = 0; i < kPlayerActionCount; ++i) {
        const auto action = static_cast<PlayerAction>(i);
        const auto holder = s.holderOf(s.keys[size_t(i)], action);
        if (!holder || int(*holder) > i) continue;
        engine::Key fallback = defaults[size_t(i)];
        s.keys[size_t(i)] = engine::Key::Unknown;
        // The default can be taken as well: if Fire was stored with LeftShift and Scope has no
        // entry, Scope clashes on its own default and ends with no key.
        if (s.holderOf(fallback, action)) fallback = engine::Key::Unknown;
        engine::logWarning("settings: \"{}\" holds the key of \"{}\"; using {}", keyOf(action), keyOf(*holder),
                           fallback == engine::Key::Unknown ? "no key" : engine::keyName(fallback));
        s.keys[size_t(i)] = fallback;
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
    // An action without a key is skipped, so whatever the store already holds for it stays there.
    for (int i = 0; i < kPlayerActionCount; ++i)
        if (keys[size_t(i)] != engine::Key::Unknown) prefs.setString(keyOf(static_cast<PlayerAction>(i)), engine::keyName(keys[size_t(i)]));
}

} // namespace game
