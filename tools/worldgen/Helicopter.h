#pragma once

#include "octree/TriangleMesh.h"

// The helicopter that circles the town: a cabin about 20 units from nose
// (-z) to tail, skids below, the main rotor's mast and the tail fin ending
// where the race hangs the two rotors, which are meshes of their own centred
// on their hubs.
class Helicopter {
public:
    static TriangleMesh body();
    // Four blades in the x-z plane, turning about the hub's y axis.
    static TriangleMesh mainRotor();
    // Two blades in the y-z plane, turning about the hub's x axis.
    static TriangleMesh rearRotor();

    static constexpr double kMainRotorRadius = 9.0;
    static constexpr double kRearRotorRadius = 1.9;
};
