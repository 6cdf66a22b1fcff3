/*
 * Finds a weapon's row by checked index and names what its hits count as.
 */
#include "game/WeaponTable.h"

const WeaponFacts* WeaponTable::find(WeaponType type)
{
    if (type < 0 || type >= kWeaponTypeCount)
        return nullptr;
    // The header's static_assert guarantees this index matches the row's type.
    return &kRows[std::size_t(type)];
}

const char* WeaponTable::hitReportKey(WeaponHit hit)
{
    switch (hit) {
    case WeaponHit::kSpin:
        return "hits";
    case WeaponHit::kElimination:
        return "eliminations";
    default:
        return nullptr;
    }
}
