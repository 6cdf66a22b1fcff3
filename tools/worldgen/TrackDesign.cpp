/*
 * Converts a closed polygon of rounded corners into the sequence of straights and bends a car
 * drives from the start line. pieces() first finds where each bend touches its two edges, then
 * walks the corners in the order they were added and fills the gaps with straights. The pieces
 * carry no position, so they have to be laid out from startPoint() along startDirection() of the
 * same plan.
 */
#include "worldgen/TrackDesign.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {
struct Bend {
    Vec3 entry, exit;  // tangent points on the incoming and outgoing edges
    double turn;       // signed, radians, positive to the right (towards +z from +x)
    double radius;
};

Vec3 flat(double x, double z)
{
    return {x, 0.0, z};
}

// The cross product over the dot product gives the angle within -pi to pi, whatever the vectors'
// lengths. From +x to +z it is +pi/2.
double signedTurn(const Vec3& a, const Vec3& b)
{
    return std::atan2(a.x * b.z - a.z * b.x, a.x * b.x + a.z * b.z);
}
}  // namespace

TrackDesign& TrackDesign::corner(double x, double z, double radius)
{
    corners_.push_back({x, z, radius});
    return *this;
}

TrackDesign& TrackDesign::startAt(double fraction)
{
    startFraction_ = fraction;
    return *this;
}

Vec3 TrackDesign::startPoint() const
{
    const Corner& last = corners_.back();
    const Corner& first = corners_.front();
    return flat(last.x + (first.x - last.x) * startFraction_, last.z + (first.z - last.z) * startFraction_);
}

Vec3 TrackDesign::startDirection() const
{
    const Corner& last = corners_.back();
    const Corner& first = corners_.front();
    return flat(first.x - last.x, first.z - last.z).normalized();
}

// The start point is the pivot and the start fraction is copied, so the start line stays where it
// is. Radii and piece lengths do not change.
TrackDesign TrackDesign::alignedTo(const Vec3& direction) const
{
    const Vec3 from = startDirection();
    const double angle = signedTurn(from, direction.normalized());
    const double c = std::cos(angle), s = std::sin(angle);
    const Vec3 pivot = startPoint();
    TrackDesign turned = *this;
    for (Corner& k : turned.corners_) {
        const double dx = k.x - pivot.x, dz = k.z - pivot.z;
        k.x = pivot.x + c * dx - s * dz;
        k.z = pivot.z + s * dx + c * dz;
    }
    return turned;
}

std::vector<TrackDesign::Piece> TrackDesign::pieces() const
{
    const std::size_t m = corners_.size();
    std::vector<Bend> bends(m);
    for (std::size_t i = 0; i < m; ++i) {
        const Corner& prev = corners_[(i + m - 1) % m];
        const Corner& here = corners_[i];
        const Corner& next = corners_[(i + 1) % m];
        const Vec3 a = flat(here.x - prev.x, here.z - prev.z).normalized();
        const Vec3 b = flat(next.x - here.x, next.z - here.z).normalized();
        Bend& bend = bends[i];
        bend.turn = signedTurn(a, b);
        bend.radius = here.radius;
        // Distance from the corner to each tangent point: a right-angle turn with radius 50 takes
        // 50 units off both edges, and its arc is 78.54 long.
        const double tangent = here.radius * std::tan(std::fabs(bend.turn) * 0.5);
        bend.entry = flat(here.x, here.z) - a * tangent;
        bend.exit = flat(here.x, here.z) + b * tangent;
    }

    std::vector<Piece> out;
    auto addStraight = [&](const Vec3& from, const Vec3& to, const Vec3& along, std::size_t corner) {
        // Measured along the edge, so it turns negative when a bend ends beyond the point where
        // the next begins. An 80 unit edge with tangents of 50 and 40 gives -10. A start line
        // lying inside a bend fails in the same way.
        const double length = (to - from).dot(along);
        if (length < 0.0)
            throw std::logic_error("the bends before corner " + std::to_string(corner) + " of a circuit overlap by " +
                                   std::to_string(-length));
        if (length > 0.0)
            out.push_back({length, 0.0});
    };
    const Vec3 start = startPoint();
    Vec3 at = start;
    for (std::size_t i = 0; i < m; ++i) {
        const Corner& prev = corners_[(i + m - 1) % m];
        const Vec3 along = flat(corners_[i].x - prev.x, corners_[i].z - prev.z).normalized();
        addStraight(at, bends[i].entry, along, i);
        // A corner in line with its neighbours has no arc and only splits the straight in two.
        if (bends[i].turn != 0.0)
            out.push_back({bends[i].radius * std::fabs(bends[i].turn), (bends[i].turn > 0 ? 1.0 : -1.0) / bends[i].radius});
        at = bends[i].exit;
    }
    // The start edge is cut at the start line: its second part opened the list and its first part
    // closes it.
    addStraight(at, start, startDirection(), m);
    return out;
}

// Throws as pieces() does. An edge used up entirely by its bends has no piece and does not count
// as zero; with no straight left the result is the largest double.
double TrackDesign::shortestStraight() const
{
    double shortest = std::numeric_limits<double>::max();
    for (const Piece& p : pieces())
        if (p.curvature == 0.0)
            shortest = std::min(shortest, p.length);
    return shortest;
}
