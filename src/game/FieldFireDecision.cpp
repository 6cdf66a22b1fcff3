/*
 * Answers two questions about the present tick and keeps no state: which ship is next ahead, and
 * whether the held power-up is worth firing at it. Who is ahead is settled in path points, which
 * follow the track round its bends; aiming a shot uses world units on the level plane. The caller
 * passes the result of shipAhead() on to fires(), where an empty one rules out everything but the
 * speed-up.
 */
#include "game/FieldFireDecision.h"

#include "game/Autopilot.h"
#include "game/Enemyship.h"
#include "game/Playership.h"
#include "game/RaceGlobals.h"
#include "game/Track.h"
#include "math/RuleMath.h"
#include "math/glm.h"

#include <cmath>

namespace {

// A shot needs the target at least this far ahead, so it does not start inside it, units.
constexpr float kShotMinimumRange = 2.0f;
constexpr float kHalfTurnDegrees = 180.0f;

// `to` less `from`, in path points round a closed path of `n`: within ±n/2.
int32_t pointsBetween(float from, float to, int32_t n)
{
    // The remainder keeps its sign, so both folds are needed. With n = 100, from 95 to 5 gives −90
    // and then 10 ahead; from 5 to 95 gives 90 and then −10, behind.
    int32_t offset = (int32_t(to) - int32_t(from)) % n;
    if (offset > n / 2)
        offset -= n;
    else if (offset < -n / 2)
        offset += n;
    return offset;
}

// The level heading of racing line `line` at point `index`, in degrees.
float lineHeadingDegrees(uint16_t line, int32_t index)
{
    const int32_t n = currentTrack->enemyPointsForEnemy(line);
    // The double remainder brings any index, even a negative one, into 0..n−1: on a line of 200
    // points, 230 becomes 30.
    const Vector3D a = currentTrack->positionAtIndex(uint16_t(((index % n) + n) % n), line);
    const Vector3D b = currentTrack->positionAtIndex(uint16_t((((index + 1) % n) + n) % n), line);
    return ruleAtan2(b.x - a.x, b.z - a.z) / kRadiansPerDegree;
}

}  // namespace

std::optional<FieldFireDecision::Target> FieldFireDecision::shipAhead(const Enemyship& firer,
                                                                      const Playership* player,
                                                                      const std::vector<Enemyship*>& field)
{
    const int32_t n = currentTrack->trackPoints();
    std::optional<Target> nearest;
    auto consider = [&](Vector3D position, float index, bool isPlayer) {
        const int32_t ahead = pointsBetween(firer.nearestTrackpoint(), index, n);
        // A ship on the same whole point does not count as ahead. The strict comparison lets the
        // first one considered win a tie: the player, then the lower slot.
        if (ahead > 0 && (!nearest || ahead < nearest->pointsAhead))
            nearest = Target{position, ahead, isPlayer};
    };
    if (player)
        consider(player->position(), float(player->currpoint()), true);
    for (const Enemyship* other : field) {
        if (other != &firer && other->enabled())
            consider(other->position(), other->nearestTrackpoint(), false);
    }
    return nearest;
}

bool FieldFireDecision::fires(WeaponType type, const Enemyship& firer, Vector3D heading,
                              const std::optional<Target>& ahead)
{
    switch (type) {
    case kMissile:
    case kPlasmaBolt:
        return ahead && linedUp(firer, heading, *ahead);
    case kThunderBomb:
        return ahead && ahead->pointsAhead <= Autopilot::kBombReach;
    case kQuakeDisruptor:
        return ahead && ahead->pointsAhead >= Autopilot::kQuakeNearest &&
               ahead->pointsAhead <= Autopilot::kQuakeFarthest;
    case kSpeedup:
        return onClearStraight(firer, ahead);
    default:
        return false;
    }
}

// Splits the level offset to the target into a part along the heading and a part across it. With
// heading (0, 0, −1) and offset x = 1, z = −10, `along` is 10 and `aside` is 1. A heading that is
// not of unit length would scale both and distort the limits.
bool FieldFireDecision::linedUp(const Enemyship& firer, Vector3D heading, const Target& ahead)
{
    const float dx = ahead.position.x - firer.position().x;
    const float dz = ahead.position.z - firer.position().z;
    const float along = heading.x * dx + heading.z * dz;
    const float aside = -heading.z * dx + heading.x * dz;
    return along > kShotMinimumRange && along < Autopilot::kShotRange && std::fabs(aside) < Autopilot::kShotWidth;
}

bool FieldFireDecision::onClearStraight(const Enemyship& firer, const std::optional<Target>& ahead)
{
    if (ahead && ahead->pointsAhead <= kClearPoints)
        return false;
    const uint16_t line = uint16_t(firer.enemyIndex());
    const int32_t now = int32_t(firer.nearestTrackpoint());
    // Only the two end headings are compared. They jump at ±180, so a difference above a half turn
    // is folded back: 170 and −178 differ by 348, which is really a turn of 12 and passes as
    // straight.
    float turn = std::fabs(lineHeadingDegrees(line, now + kStraightPoints) - lineHeadingDegrees(line, now));
    if (turn > kHalfTurnDegrees)
        turn = 2.0f * kHalfTurnDegrees - turn;
    return turn < kStraightDegrees;
}
