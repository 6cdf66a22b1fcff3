#pragma once

#include "game/WeaponType.h"

#include <array>
#include <cstddef>

// What a weapon's hit does to a computer ship, as the rules play it and the
// run report counts it.
enum class WeaponHit {
    kNone,         // it hits no ship
    kSpin,         // sets the ship spinning; the report counts "hits"
    kElimination,  // takes the ship out of the race; the report counts "eliminations"
};

// The facts of one weapon type that the display, the run report and the
// rules share.
struct WeaponFacts {
    WeaponType type;
    const char* reportName;  // its entry in the run report's weapons, or null for none
    const char* powerupText; // the display's line while the player holds it
    WeaponHit hit;           // what its hit on a computer ship counts as
    bool fromBonusBox;       // whether bonus boxes hand it out
};

// Every weapon type's facts, indexed by type.
class WeaponTable {
public:
    // The rows, in type order.
    static constexpr std::array<WeaponFacts, kWeaponTypeCount> kRows = {{
        {kRockets, nullptr, "ROCKETS available!", WeaponHit::kNone, false},
        {kMines, nullptr, "MINES available!", WeaponHit::kNone, false},
        {kMissile, "missile", "MISSILES available!", WeaponHit::kSpin, true},
        {kThunderBomb, "thunder_bomb", "THUNDER BOMB available!", WeaponHit::kSpin, true},
        {kQuakeDisruptor, "quake_disruptor", "QUAKE DISRUPTOR available!", WeaponHit::kSpin, true},
        {kPlasmaBolt, "plasma_bolt", "PLASMA BOLT available!", WeaponHit::kElimination, true},
        {kSpeedup, "speedup", "SPEEDUP available!", WeaponHit::kNone, true},
    }};

    // The row of `type`; null for a type outside the table.
    static const WeaponFacts* find(WeaponType type);
    // The run report's name for what hits of `hit` count, or null when it counts none.
    static const char* hitReportKey(WeaponHit hit);
    // The first type a bonus box hands out; a box draws one from here to
    // lastFromBonusBox, both included.
    static constexpr WeaponType firstFromBonusBox() { return boxTypeEnd(true); }
    // The last type a bonus box hands out.
    static constexpr WeaponType lastFromBonusBox() { return boxTypeEnd(false); }
    // Whether every row's type is its index and the types the boxes hand out
    // are one unbroken run of rows, as a draw between two types needs.
    static constexpr bool wellFormed();

private:
    static constexpr WeaponType boxTypeEnd(bool first);
};

constexpr WeaponType WeaponTable::boxTypeEnd(bool first)
{
    WeaponType found = -1;
    for (const WeaponFacts& row : kRows) {
        if (row.fromBonusBox && (found < 0 || !first))
            found = row.type;
    }
    return found;
}

constexpr bool WeaponTable::wellFormed()
{
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const WeaponType type = kRows[i].type;
        const bool inBoxRun = type >= firstFromBonusBox() && type <= lastFromBonusBox();
        if (type != WeaponType(i) || kRows[i].fromBonusBox != inBoxRun)
            return false;
    }
    return true;
}

static_assert(WeaponTable::wellFormed(), "the weapon table is indexed by type and its box types are consecutive");
