#include "game/Enemyship.h"

#include "engine/EngineGlobals.h"
#include "game/RaceChoice.h"
#include "game/RaceGlobals.h"
#include "game/Track.h"
#include "math/RuleMath.h"
#include "math/glm.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr float kPi = 3.14159265358979f;
// Roll in degrees per degree of path turn.
constexpr float kBankPerTurnDegree = 10.0f;
// Turns sharper than this many degrees slow the ship no further.
constexpr float kSharpestTurnDegrees = 4.0f;
// Added to the turn (degrees) before the logarithm, so a straight gives a
// finite, fastest step.
constexpr float kStraightTurnOffset = 0.2f;
// Length of a hit in update ticks; the progress recovers fully at its end.
constexpr int32_t kHitTicks = 60;
// Yaw in degrees per tick while hit: one full turn over the hit.
constexpr float kSpinDegreesPerTick = 6.0f;

// The integer part, truncated toward zero, as a path index.
int32_t integerPart(float index)
{
    return int32_t(index);
}

}  // namespace

Enemyship::Enemyship(const std::string& name) : Octree(name) {}

Enemyship::Enemyship(const CollisionMesh& hull) : Octree(hull) {}

bool Enemyship::hit()
{
    // An eliminated ship can still be struck (unseen); the tally is of the race.
    const bool counts = strike();
    if (counts)
        ++raceTally.shipsHit;
    return counts;
}

bool Enemyship::strike()
{
    const bool counts = !isHit_ && enabled_;
    isHit_ = true;
    hitFrame_ = frame;
    return counts;
}

void Enemyship::updateNode()
{
    const int32_t n = pathPoints();
    advanceOneIndex(n);
    const Curve curve = measureCurve(n);
    const float step = stepSize(curve.magnitude);
    advanceByStep(step);
    wrap(n);
    const float lookAhead = lookAheadIndex(n);
    placeOnPath(lookAhead, curve.bank);
    spinWhileHit();
    Octree::updateNode();
}

int32_t Enemyship::pathPoints() const
{
    return currentTrack->enemyPointsForEnemy(pathNumber());
}

void Enemyship::advanceOneIndex(int32_t n)
{
    nearestTrackpoint_ += 1.0f;
    wrap(n);
}

// The turn between the segment arriving at the current point and the one
// leaving it, seen from above. Within (−1, 0) the current and next points
// coincide, so the angle is undefined and counts as a straight.
Enemyship::Curve Enemyship::measureCurve(int32_t n) const
{
    int32_t next = integerPart(nearestTrackpoint_ + 1.0f);
    if (next > n - 1)
        next -= n;
    const int32_t prev = nearestTrackpoint_ - 1.0f >= 0.0f ? integerPart(nearestTrackpoint_ - 1.0f) : n - 1;
    const int32_t curr = integerPart(nearestTrackpoint_);

    const Vector3D p = currentTrack->positionAtIndex(uint16_t(prev), pathNumber());
    const Vector3D c = currentTrack->positionAtIndex(uint16_t(curr), pathNumber());
    const Vector3D nx = currentTrack->positionAtIndex(uint16_t(next), pathNumber());
    Vector3D u, w;
    glmSubtractVector3f(&u.x, &c.x, &p.x);
    glmSubtractVector3f(&w.x, &nx.x, &c.x);
    u.y = 0.0f;
    w.y = 0.0f;

    float theta = glmComputeVectorAngle3fDeg(&u.x, &w.x);
    if (std::isnan(theta))
        return Curve{0.0f, 0.0f};
    if (u.z * w.x - u.x * w.z < 0.0f)
        theta = -theta;
    return Curve{std::min(std::fabs(theta), kSharpestTurnDegrees), kBankPerTurnDegree * theta};
}

// Path indices added on top of the tick's one index: about 0.7 − trackSpeed
// on a straight, about −0.62 − trackSpeed in the sharpest curve.
float Enemyship::stepSize(float curveMagnitude) const
{
    return -ruleLog10(curveMagnitude + kStraightTurnOffset) - trackSpeed[std::size_t(trackNum)];
}

// While hit, the tick's whole advance (1 + step) is scaled by 1 − sin(πt/60):
// full at t = 0, none at t = 30, full again at t = 60. The tick that finds
// the hit over still uses the formula.
void Enemyship::advanceByStep(float step)
{
    if (!isHit_) {
        nearestTrackpoint_ += boosted(paced(step));
        return;
    }
    const int16_t t = int16_t(frame - hitFrame_);
    if (t > kHitTicks)
        isHit_ = false;
    const float scaledAdvance = (1.0f - ruleSin(float(t) * kPi / float(kHitTicks))) * (step + 1.0f);
    nearestTrackpoint_ += boosted(paced(scaledAdvance - 1.0f));
}

// Only a speed-up of the field's own changes the step; without one it is
// the step as it was.
float Enemyship::boosted(float step) const
{
    if (paceBoost_ == 1.0f)
        return step;
    return (1.0f + step) * paceBoost_ - 1.0f;
}

// The difficulty scales the tick's whole advance (the one index and the
// step); Normal's factor of 1 leaves the step exactly as it is.
float Enemyship::paced(float step)
{
    return step + (raceSetup.paceFactor() - 1.0f) * (1.0f + step);
}

// Past the last usable point the index continues from point 0 on the next lap.
void Enemyship::wrap(int32_t n)
{
    if (nearestTrackpoint_ > float(n - 1)) {
        nearestTrackpoint_ -= float(n);
        ++round_;
    }
}

float Enemyship::lookAheadIndex(int32_t n) const
{
    float ahead = nearestTrackpoint_ + 1.0f;
    if (ahead > float(n - 1))
        ahead -= float(n);
    return ahead;
}

void Enemyship::placeOnPath(float lookAhead, float bank)
{
    setPosition(currentTrack->interpolatedPositionAtIndexpositionAtIndex(nearestTrackpoint_, pathNumber()));
    setRotationFromLookAt(currentTrack->interpolatedPositionAtIndexpositionAtIndex(lookAhead, pathNumber()));
    rotation_.z = bank;
}

// The spin replaces the heading outright; the tick after the hit ends gets
// the path heading back from placeOnPath.
void Enemyship::spinWhileHit()
{
    if (isHit_)
        rotation_.y = kSpinDegreesPerTick * float(frame - hitFrame_);
}
