#pragma once

#include "game/RaceLayout.h"
#include "worldgen/Vec3.h"

// The race's layout (game/RaceLayout.h) as the generator's own points: the
// world is built to fit where the race puts its things.
class RacePlaces {
public:
    // A point or offset of the layout.
    static constexpr Vec3 of(const RaceLayout::Point& point) { return {point.x, point.y, point.z}; }
    // The hub of windmill `row` in world coordinates.
    static Vec3 windmillHub(int row);
    // Ship model `ship`'s exhaust fire in its own frame.
    static Vec3 fire(int ship);
    // Ship model `ship`'s second exhaust fire, where it has a second engine.
    static Vec3 secondFire(int ship);
};
