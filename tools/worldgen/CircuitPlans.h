#pragma once

#include "worldgen/TrackDesign.h"
#include "worldgen/Vec3.h"

// The three circuits as drawn on the map of the world: track 1 in the
// western hills, track 2 in the north, track 3 in the south-west, each
// starting on a straight that runs through its gate.
class CircuitPlans {
public:
    // The plan of track `index` (0..2), turned so that it starts exactly along its gate's axis.
    static TrackDesign plan(int index);
    // The race direction at the start of track `index`: along the axis of
    // the gate the race puts at path point 1, one way or the other.
    static Vec3 startDirection(int index);

private:
    static TrackDesign sketch(int index);
};
