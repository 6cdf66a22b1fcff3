#pragma once

#include "game/Playership.h"
#include "math/Vector3D.h"

#include <cstdint>
#include <vector>

// The track path as a driver reads it: how far along each point lies, how
// sharply the road bends there and how fast the player's ship may arrive at
// each point so that it can still slow down for every bend ahead. The path
// is closed: after the last point comes point 0. Only x and z count.
class PathPlan {
public:
    // Full throttle against the drag settles at this speed, units per tick:
    // 40 × (10/200 + 0.001) = 2.04.
    static constexpr float kTopSpeed = Playership::kDragDivisor *
        (float(Playership::kRampMax) / Playership::kThrottleDivisor + Playership::kIdleThrust);
    // Bends are planned as if full steering lock turned the ship this many
    // times tighter than it does on the path's own line: cutting across the
    // 24-unit road from the outside to the apex and out again opens a bend
    // up by about this much.
    static constexpr float kCorneringFactor = 1.4f;
    // Half the stretch of path over which a bend is measured, world units.
    static constexpr float kBendHalfSpan = 9.0f;
    // Speed lost per unit of distance with the throttle released: the drag
    // takes 1/40 of the speed per tick while the ship covers `speed` units.
    static constexpr float kCoastingLossPerUnit = 1.0f / Playership::kDragDivisor;

    // Plans a closed path of at least three points.
    explicit PathPlan(const std::vector<Vector3D>& points);

    // Number of points.
    int32_t size() const { return int32_t(points_.size()); }
    // Point `index` (0..size−1).
    Vector3D point(int32_t index) const { return points_[std::size_t(index)]; }
    // Length of the closed path, world units.
    float length() const { return length_; }
    // Path distance from point `from` forward to point `to`, world units.
    float distanceAlong(int32_t from, int32_t to) const;
    // The first point at least `distance` units along the path after `index`.
    int32_t indexAhead(int32_t index, float distance) const;
    // Radius of the bend at point `index`, world units; very large on a straight.
    float radiusAt(int32_t index) const { return radius_[std::size_t(index)]; }
    // The highest speed at point `index` from which the ship can still coast
    // down to the cornering speed of every bend ahead, units per tick.
    float speedLimitAt(int32_t index) const { return limit_[std::size_t(index)]; }
    // The fastest the ship can hold a bend of `radius` at full steering lock
    // times kCorneringFactor, capped at the top speed, units per tick.
    static float cornerSpeed(float radius);

private:
    int32_t wrapped(int32_t index) const;
    void measureDistances();
    void measureBends();
    void planSpeeds();

    std::vector<Vector3D> points_;
    std::vector<float> along_;  // distance of each point from point 0
    float length_ = 0.0f;
    std::vector<float> radius_;
    std::vector<float> limit_;
};
