#pragma once

#include "octree/TriangleMesh.h"
#include "worldgen/Image.h"

#include <string>

// The five hover ships the player and the computer drive, low-poly, nose
// towards -z and engines at +z where the race puts their exhaust fires, with
// a paint job each and a small closed collision proxy around each hull.
class ShipModels {
public:
    // Ship `index` (the race's order: ekiben, f2, f14, hoverbug, speeder), textured.
    static TriangleMesh hull(int index);
    // Its collision proxy: a closed box around the hull.
    static TriangleMesh collisionProxy(int index);
    // Its paint job, laid over the hull from above: u across, v from nose to tail.
    static Image livery(int index);
    static std::string name(int index);

private:
    static TriangleMesh ekiben();
    static TriangleMesh f2();
    static TriangleMesh f14();
    static TriangleMesh hoverbug();
    static TriangleMesh speeder();
};
