/*
 * Reads the race's layout tables as the generator's own points, using the index unchecked.
 */
#include "worldgen/RacePlaces.h"

#include <cstddef>

Vec3 RacePlaces::windmillHub(int row)
{
    const double* t = RaceLayout::kWindmillTable[row];
    const double scale = RaceLayout::kWindmillScale;
    // The table's second column, negated, becomes z; its third becomes the height.
    return {scale * t[0], scale * t[2] + RaceLayout::kWindmillHubLift, -scale * t[1]};
}

Vec3 RacePlaces::fire(int ship)
{
    return of(RaceLayout::kExhausts[std::size_t(ship)].fire);
}

Vec3 RacePlaces::secondFire(int ship)
{
    return of(RaceLayout::kExhausts[std::size_t(ship)].fire2);
}
