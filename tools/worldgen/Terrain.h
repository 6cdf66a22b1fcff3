#pragma once

#include "octree/TriangleMesh.h"
#include "worldgen/Landscape.h"
#include "worldgen/TrackCourse.h"

#include <unordered_map>
#include <vector>

// The ground mesh: the landscape with a bed cut or filled under every road,
// on a grid that is fine where the races run and coarse towards the mountains.
class Terrain {
public:
    Terrain(const Landscape& landscape, const std::vector<const TrackCourse*>& tracks);

    // The ground height at (x, z) as the mesh will show it at its grid points.
    double height(double x, double z) const;
    // The untextured mesh.
    TriangleMesh mesh() const;

    // Extent of the mesh in x and z.
    // About 1900 units beyond the farthest track point each way: far enough
    // that the mountains close the view, near enough that from any track the
    // farthest corner stays inside the camera's far plane.
    static constexpr double kMinX = -3550.0, kMaxX = 3000.0;
    static constexpr double kMinZ = -3500.0, kMaxZ = 3500.0;

private:
    struct NearestRoad {
        double distance;  // horizontal, from the centreline
        double height;    // of the road there
    };
    NearestRoad nearestRoad(double x, double z) const;
    static std::vector<double> gridLines(double low, double denseLow, double denseHigh, double high);

    const Landscape& landscape_;
    const std::vector<const TrackCourse*> tracks_;
    // Road stations bucketed by grid cell, for the nearest-road search.
    std::unordered_map<int64_t, std::vector<std::pair<const TrackCourse*, std::size_t>>> buckets_;
};
