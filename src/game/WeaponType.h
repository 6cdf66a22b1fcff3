#pragma once

#include <cstdint>

// What a power-up holds and what a weapon plays out when deployed. Kept as
// plain signed 16-bit values because ships store and compare them as numbers
// (a random draw picks one); WeaponTable holds what the display, the run
// report and the rules know of each.
using WeaponType = int16_t;

constexpr WeaponType kRockets = 0;         // rockets
constexpr WeaponType kMines = 1;           // mines
constexpr WeaponType kMissile = 2;         // a homing missile
constexpr WeaponType kThunderBomb = 3;     // a bomb dropped on the track
constexpr WeaponType kQuakeDisruptor = 4;  // shakes the track under the other ships
constexpr WeaponType kPlasmaBolt = 5;      // a straight plasma shot
constexpr WeaponType kSpeedup = 6;         // a short boost of the player's own ship

// Every weapon type is below this; tables indexed by type have this many entries.
constexpr int kWeaponTypeCount = kSpeedup + 1;
