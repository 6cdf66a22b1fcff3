#pragma once

#include "octree/TriangleMesh.h"

#include <functional>

// The 25 wind turbines: one static mesh with every tower and nacelle, each
// hub exactly where the race hangs a blade set, and the blade set itself,
// centred on its hub and turning about its local z axis.
class WindmillPark {
public:
    // All towers, each standing on `groundHeight` below its hub.
    static TriangleMesh towers(const std::function<double(double x, double z)>& groundHeight);
    // One set of three blades in the local x-y plane, in front of the hub (-z).
    static TriangleMesh blades();

    static constexpr double kBladeRadius = 30.0;
    // The blades turn this far in front of the hub, clear of the nacelle.
    static constexpr double kBladePlaneZ = -2.6;
};
