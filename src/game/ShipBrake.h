#pragma once

#include "math/Vector3D.h"

// The player's brake: it takes speed off the ship's motion and never more
// than there is, so a braked ship comes to rest and never drives backwards.
class ShipBrake {
public:
    // Speed the held brake takes off per tick, units per tick per tick: a
    // ship at full speed (2.04) stops in about 50 ticks, and with the
    // throttle still held it slows to a crawl.
    static constexpr float kDeceleration = 0.04f;

    // `velocity` slowed by `deceleration` along its own direction, or at
    // rest once the speed is used up; y is kept as it is.
    static Vector3D slowed(Vector3D velocity, float deceleration);
};
