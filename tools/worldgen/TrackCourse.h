#pragma once

#include "worldgen/TrackDesign.h"
#include "worldgen/Vec3.h"

#include <functional>
#include <vector>

// One circuit laid out in the world: its centreline sampled at evenly spaced
// stations, station 0 on the start line, running in the race direction.
// Every mesh and racing line of the track is built on these stations, so that
// point k of every racing line sits on the road's cross-section k.
class TrackCourse {
public:
    struct Station {
        double distance = 0.0;  // along the centreline from the start line
        Vec3 position;          // on the centreline, on the road surface
        Vec3 forward;           // unit, horizontal, the race direction
        Vec3 side;              // unit, horizontal, towards positive lateral offsets
        double curvature = 0.0; // of the centreline, 1/radius, positive turning towards `side`
    };

    // Lays out `pieces` from `start` heading along `startDirection` (horizontal),
    // with stations about `spacing` apart.
    TrackCourse(const std::vector<TrackDesign::Piece>& pieces, const Vec3& start, const Vec3& startDirection,
                double spacing);

    double length() const { return length_; }
    double spacing() const { return length_ / double(stations_.size()); }
    const std::vector<Station>& stations() const { return stations_; }
    const Station& station(std::size_t k) const { return stations_[k % stations_.size()]; }
    // The point at `lateral` units to the side of station k, on the road surface.
    Vec3 lateralPoint(std::size_t k, double lateral) const;

    // Gives the road its heights: the ground below the centreline, smoothed
    // over `smoothing` units each way, with climbs limited to `maxGrade`.
    void fitHeights(const std::function<double(double x, double z)>& ground, double smoothing, double maxGrade);

private:
    std::vector<Station> stations_;
    double length_ = 0.0;
};
