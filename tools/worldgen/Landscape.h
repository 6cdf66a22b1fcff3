#pragma once

#include "worldgen/Noise.h"
#include "worldgen/Vec3.h"

#include <vector>

// The lie of the land before any road is cut into it: rolling hills and
// valleys, a ring of mountains at the edge of the world, the town's plateau,
// the valley the helicopter flies along around it, and the windmill valleys
// whose floor meets every tower's foot.
class Landscape {
public:
    Landscape();

    // Ground height at (x, z).
    double height(double x, double z) const;
    // The centre of the playing area; the mountains rise around it.
    static Vec3 centre();

    // The town plateau: its radius around the origin and its height.
    static constexpr double kTownRadius = 400.0;
    static constexpr double kTownHeight = -118.0;

private:
    double rollingHills(double x, double z) const;
    double rimMountains(double x, double z) const;
    double windmillFloor(double x, double z, double* nearestDistance) const;

    Noise hills_;
    Noise ridges_;
    std::vector<Vec3> windmillFeet_;
};
