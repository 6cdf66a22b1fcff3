#include "game/PathPlan.h"

#include "game/RaceLayout.h"
#include "math/RuleMath.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The world paces its racing lines for the top speed the ship's forces settle at.
static_assert(PathPlan::kTopSpeed == float(RaceLayout::kPlayerTopSpeed), "the layout's top speed is the ship's");

// The ship's sideways push at full lock is kFullLockPerSpeed × (speed + base) per tick.
constexpr float kFullLockPerSpeed = float(Playership::kRampMax) / Playership::kSteeringDivisor;
// Radius given to a stretch that does not bend at all, world units.
constexpr float kStraightRadius = 1.0e6f;
constexpr int32_t kMinimumPoints = 3;
// The speed limits settle after sweeping the closed path backwards this often.
constexpr int kPlanningSweeps = 2;

float flatDistance(Vector3D a, Vector3D b)
{
    return ruleHypot(b.x - a.x, b.z - a.z);
}

// Turn in radians from direction a→b to direction b→c, seen from above.
float turnAngle(Vector3D a, Vector3D b, Vector3D c)
{
    const float inX = b.x - a.x, inZ = b.z - a.z;
    const float outX = c.x - b.x, outZ = c.z - b.z;
    return std::fabs(ruleAtan2(inX * outZ - inZ * outX, inX * outX + inZ * outZ));
}

}  // namespace

PathPlan::PathPlan(const std::vector<Vector3D>& points) : points_(points)
{
    if (int32_t(points_.size()) < kMinimumPoints)
        throw std::invalid_argument("a path plan needs at least three points");
    measureDistances();
    measureBends();
    planSpeeds();
}

int32_t PathPlan::wrapped(int32_t index) const
{
    const int32_t n = size();
    return (index % n + n) % n;
}

void PathPlan::measureDistances()
{
    along_.resize(points_.size());
    float distance = 0.0f;
    for (int32_t i = 0; i < size(); ++i) {
        along_[std::size_t(i)] = distance;
        distance += flatDistance(point(i), point(wrapped(i + 1)));
    }
    length_ = distance;
}

float PathPlan::distanceAlong(int32_t from, int32_t to) const
{
    const float d = along_[std::size_t(wrapped(to))] - along_[std::size_t(wrapped(from))];
    return d < 0.0f ? d + length_ : d;
}

int32_t PathPlan::indexAhead(int32_t index, float distance) const
{
    int32_t ahead = wrapped(index);
    float covered = 0.0f;
    for (int32_t step = 0; step < size() && covered < distance; ++step) {
        const int32_t next = wrapped(ahead + 1);
        covered += flatDistance(point(ahead), point(next));
        ahead = next;
    }
    return ahead;
}

// The bend at a point is read off the chords kBendHalfSpan behind and ahead
// of it: on a circle of radius r they meet at an angle of (chord length)/r,
// half the turn across the whole span.
void PathPlan::measureBends()
{
    radius_.resize(points_.size());
    for (int32_t i = 0; i < size(); ++i) {
        int32_t behind = wrapped(i - 1);
        while (behind != i && distanceAlong(behind, i) < kBendHalfSpan)
            behind = wrapped(behind - 1);
        const int32_t ahead = indexAhead(i, kBendHalfSpan);
        const float angle = turnAngle(point(behind), point(i), point(ahead));
        const float span = distanceAlong(behind, ahead);
        radius_[std::size_t(i)] = angle > 0.0f ? std::min(span / (2.0f * angle), kStraightRadius) : kStraightRadius;
    }
}

float PathPlan::cornerSpeed(float radius)
{
    // v² = factor × lock × (v + base) × r, solved for v.
    const float c = kCorneringFactor * kFullLockPerSpeed * radius;
    const float speed = 0.5f * (c + std::sqrt(c * c + 4.0f * c * Playership::kSteeringBaseSpeed));
    return std::min(speed, kTopSpeed);
}

// Sweeps backwards round the closed path: each point may be no faster than
// its own bend allows, nor faster than the next point's limit plus what the
// ship sheds coasting between the two.
void PathPlan::planSpeeds()
{
    limit_.assign(points_.size(), kTopSpeed);
    for (int sweep = 0; sweep < kPlanningSweeps; ++sweep) {
        for (int32_t i = size() - 1; i >= 0; --i) {
            const int32_t next = wrapped(i + 1);
            const float coasting = limit_[std::size_t(next)] + kCoastingLossPerUnit * distanceAlong(i, next);
            limit_[std::size_t(i)] = std::min({cornerSpeed(radiusAt(i)), coasting, kTopSpeed});
        }
    }
}
