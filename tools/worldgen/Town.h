#pragma once

#include "octree/TriangleMesh.h"
#include "worldgen/Vec3.h"

#include <vector>

// The town on its plateau in the middle of the world: blocks of houses and
// offices along a street grid, taller towards the square, with a tower on
// the square the helicopter circles.
class Town {
public:
    Town();

    TriangleMesh mesh() const;
    // Footprints of the buildings (x, z of the minimum corner and of the
    // maximum corner), for keeping other things clear of them.
    struct Footprint {
        double minX, minZ, maxX, maxZ, top;
    };
    const std::vector<Footprint>& footprints() const { return footprints_; }

private:
    std::vector<Footprint> footprints_;
    std::vector<int> roofKinds_;
};
