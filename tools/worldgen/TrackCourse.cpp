/*
 * Turns a list of straights and bends into evenly spaced stations in the world, then gives them
 * heights. The constructor walks the pieces in a local frame that starts at the origin heading
 * along +x, and turns and shifts each result into place. Until fitHeights() runs, every station
 * lies at the start point's height, so anything that reads road heights has to come after it.
 */
#include "worldgen/TrackCourse.h"

#include <algorithm>
#include <cmath>

namespace {
// Box blurs in a row approach a Gaussian; three are smooth enough for a road.
constexpr int kSmoothingPasses = 3;

struct Walker {
    double x = 0.0, z = 0.0, heading = 0.0;
};

// The turtle state at `distance` into `piece`, which starts at `from`.
Walker advance(const Walker& from, const TrackDesign::Piece& piece, double distance)
{
    Walker at = from;
    if (piece.curvature == 0.0) {
        at.x += std::cos(from.heading) * distance;
        at.z += std::sin(from.heading) * distance;
        return at;
    }
    // The radius keeps the curvature's sign, so one formula serves both turning directions. From
    // the origin with heading 0 and curvature 0.01, the centre is (0, 100), and after 157.08 units
    // the walker is at (100, 100) heading along +z.
    const double radius = 1.0 / piece.curvature;
    const double cx = from.x - std::sin(from.heading) * radius;
    const double cz = from.z + std::cos(from.heading) * radius;
    at.heading = from.heading + distance * piece.curvature;
    at.x = cx + std::sin(at.heading) * radius;
    at.z = cz - std::cos(at.heading) * radius;
    return at;
}

// Circular moving average over `half` stations each way.
std::vector<double> boxBlur(const std::vector<double>& values, int half)
{
    const int n = int(values.size());
    std::vector<double> out(values.size());
    double sum = 0.0;
    // The double modulo wraps negative indices and also copes with a window longer than the lap,
    // where stations simply count more than once.
    for (int k = -half; k <= half; ++k)
        sum += values[std::size_t(((k % n) + n) % n)];
    for (int i = 0; i < n; ++i) {
        out[std::size_t(i)] = sum / double(2 * half + 1);
        // Sliding the window adds one value and drops one, so the cost does not grow with `half`.
        // The result needs its own vector because the old values are still read here.
        sum += values[std::size_t((i + half + 1) % n)];
        sum -= values[std::size_t(((i - half) % n + n) % n)];
    }
    return out;
}
}  // namespace

TrackCourse::TrackCourse(const std::vector<TrackDesign::Piece>& pieces, const Vec3& start,
                         const Vec3& startDirection, double spacing)
{
    for (const TrackDesign::Piece& p : pieces)
        length_ += p.length;
    const std::size_t count = std::size_t(std::lround(length_ / spacing));
    // The spacing is adjusted so that a whole number of steps closes the lap: 1003 units at 4 give
    // 251 stations 3.996 apart.
    const double step = length_ / double(count);
    const double turn = std::atan2(startDirection.z, startDirection.x);
    const double c = std::cos(turn), s = std::sin(turn);

    std::size_t piece = 0;
    double pieceStart = 0.0;
    Walker pieceFrom;
    stations_.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const double distance = step * double(k);
        // A loop, since one step may pass several short pieces. The last piece is never left, so
        // rounding in the summed lengths cannot run off the list.
        while (piece + 1 < pieces.size() && distance >= pieceStart + pieces[piece].length) {
            pieceFrom = advance(pieceFrom, pieces[piece], pieces[piece].length);
            pieceStart += pieces[piece].length;
            ++piece;
        }
        const Walker at = advance(pieceFrom, pieces[piece], distance - pieceStart);
        Station st;
        st.distance = distance;
        st.position = {start.x + c * at.x - s * at.z, start.y, start.z + s * at.x + c * at.z};
        const double heading = at.heading + turn;
        st.forward = {std::cos(heading), 0.0, std::sin(heading)};
        st.side = {-std::sin(heading), 0.0, std::cos(heading)};
        st.curvature = pieces[piece].curvature;
        stations_.push_back(st);
    }
}

Vec3 TrackCourse::lateralPoint(std::size_t k, double lateral) const
{
    const Station& st = station(k);
    return st.position + st.side * lateral;
}

void TrackCourse::fitHeights(const std::function<double(double, double)>& ground, double smoothing,
                             double maxGrade)
{
    std::vector<double> heights;
    heights.reserve(stations_.size());
    for (const Station& st : stations_)
        heights.push_back(ground(st.position.x, st.position.z));
    // The reach is shared among the passes: 60 units at a spacing of 4 are 15 stations, so 5 each
    // way per pass.
    const int half = std::max(1, int(std::lround(smoothing / spacing() / kSmoothingPasses)));
    for (int pass = 0; pass < kSmoothingPasses; ++pass)
        heights = boxBlur(heights, half);

    // Where the smoothed ground is still too steep, the whole profile is
    // flattened towards its mean height until the steepest climb fits.
    const std::size_t n = heights.size();
    double mean = 0.0, steepest = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        mean += heights[i] / double(n);
        // The modulo includes the climb from the last station back to station 0.
        steepest = std::max(steepest, std::fabs(heights[(i + 1) % n] - heights[i]) / spacing());
    }
    // Scaling about the mean scales each climb alike: with 0.12 found and 0.08 allowed, a point 30
    // above the mean ends up 20 above it.
    if (steepest > maxGrade)
        for (double& h : heights)
            h = mean + (h - mean) * maxGrade / steepest;
    for (std::size_t i = 0; i < n; ++i)
        stations_[i].position.y = heights[i];
}
