#pragma once

#include "octree/TriangleMesh.h"

// The start gate: a great ring standing across the road, its opening facing
// along local z. The race puts it 2 units above the road at path point 1,
// so its local y = -2 is the road surface.
class Stargate {
public:
    static TriangleMesh mesh();

    // The ring's centre height above the gate's origin, and its radii.
    static constexpr double kCentreHeight = 8.0;
    static constexpr double kInnerRadius = 20.0;
    static constexpr double kOuterRadius = 23.5;
    static constexpr double kDepth = 3.0;
    // Where the road runs through it, relative to the gate's origin.
    static constexpr double kRoadLevel = -2.0;
};
