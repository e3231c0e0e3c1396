#pragma once
// Every key the game keeps in the preference store. Names are exact and case-sensitive; a key
// made of a prefix and a number is the prefix followed directly by the number in decimal.
// An absent integer reads as 0 and an absent text as "", unless a reader passes its own default.
#include <string>
#include <string_view>

namespace game::SavedKeys {

// Progress and economy.
inline constexpr std::string_view Coins = "Coins";             // coin balance
inline constexpr std::string_view LevelUnlock = "LevelUnlock"; // highest level that may be played, 1..60
inline constexpr std::string_view Weapons = "Weapons";         // equipped rifle index; also the owned-rifle prefix
inline constexpr std::string_view WeaponItem = "Weapon";       // default prefix of the generic item selector
inline constexpr std::string_view Car = "Car";                 // owned-vehicle prefix
inline constexpr std::string_view SelectedCar = "SelectedCar"; // the owned vehicle the garage chose for the hunts
inline constexpr std::string_view FirstTime = "fIRSTtIMEEE";   // 1 once the first hunt scene has run

// Menus and level selection.
inline constexpr std::string_view Mode = "Modee"; // environment: 0 forest, 1 snow, 2 desert
inline constexpr std::string_view ForestAnimalUnlocked = "forestAnimalUnlocked";
inline constexpr std::string_view SnowAnimalUnlocked = "SnowAnimalUnlocked";
inline constexpr std::string_view DesertAnimalUnlocked = "DesertAnimalUnlocked";
inline constexpr std::string_view Tutorial = "Tutorial";
inline constexpr std::string_view UnLockedMPlayer = "UnLockedMPlayer";
inline constexpr std::string_view LevelNoMPlayer = "LevelNoMPlayer";
inline constexpr std::string_view GoingToGun = "GoingToGun"; // 1: the menu opens on the weapon selection
inline constexpr std::string_view Privacy = "Privacy";       // 1 once the menu has started
inline constexpr std::string_view UserName = "USERNAME";     // text

// Settings.
inline constexpr std::string_view Settings = "Settings"; // quality: 0 low, 1 medium, 2 high
inline constexpr std::string_view Sounds = "Sounds";     // 0 sound on, 1 sound off
inline constexpr std::string_view Graphics = "Graphics"; // 0 high, 1 low

// A hunt in progress.
inline constexpr std::string_view Alerted = "Alerted";       // 1 once the first-shot alert sounded
inline constexpr std::string_view GetBullets = "GetBullets"; // 1 once extra bullets were asked for

// "<prefix><number>": prefixed("Weapons", 10) is "Weapons10", a different key from "Weapons1".
std::string prefixed(std::string_view prefix, int number);
inline std::string weaponOwned(int rifle) { return prefixed(Weapons, rifle); }
inline std::string itemOwned(int item, std::string_view prefix = WeaponItem) { return prefixed(prefix, item); }
inline std::string carOwned(int vehicle) { return prefixed(Car, vehicle); }

} // namespace game::SavedKeys
