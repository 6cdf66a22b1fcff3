#pragma once

#include "worldgen/Vec3.h"

#include <vector>

// The plan of one circuit as a course designer draws it: a closed polygon of
// corners on the map, each rounded off by a bend of its own radius, so that
// the straights are what is left of the polygon's edges. The start line lies
// on the edge from the last corner to the first.
class TrackDesign {
public:
    // One piece of the driven line: a straight or a constant-radius bend.
    struct Piece {
        double length = 0.0;     // along the centreline
        double curvature = 0.0;  // 1/radius, positive turning to the driver's right; 0 on a straight
    };

    // A corner at (x, z) rounded with `radius`.
    TrackDesign& corner(double x, double z, double radius);
    // The start line: `fraction` of the way along the edge from the last corner to the first.
    TrackDesign& startAt(double fraction);

    // The driven pieces from the start line once round. Throws
    // std::logic_error when two bends of one edge overlap.
    std::vector<Piece> pieces() const;
    // The start line's position on the map (y = 0) and the race direction there.
    Vec3 startPoint() const;
    Vec3 startDirection() const;
    // The same plan turned about its start point so that the race starts along `direction`.
    TrackDesign alignedTo(const Vec3& direction) const;
    // Shortest straight left between two bends, units.
    double shortestStraight() const;

private:
    struct Corner {
        double x, z, radius;
    };
    std::vector<Corner> corners_;
    double startFraction_ = 0.5;
};
