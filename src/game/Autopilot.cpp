#include "game/Autopilot.h"

#include "game/Enemyship.h"
#include "game/Playership.h"
#include "game/RaceGlobals.h"
#include "game/Track.h"
#include "game/Weapon.h"
#include "game/WeaponType.h"
#include "math/RuleMath.h"
#include "math/glm.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Below this speed the velocity says little about where the ship points, units per tick.
constexpr float kHeadingFromVelocitySpeed = 0.05f;
constexpr float kFullLockRamp = float(Playership::kRampMax);
// Pure pursuit: the sideways acceleration that curves the path onto a target
// at distance L and bearing β is 2 v² sin β / L.
constexpr float kPursuitGain = 2.0f;
// A shot needs the target at least this far ahead, so it does not start inside it, units.
constexpr float kShotMinimumRange = 2.0f;
// The speed-up waits until the ship is nearly at top speed, share of it.
constexpr float kSpeedupLaunchShare = 0.9f;
// The pace of a computer ship not seen over a tick yet.
constexpr float kUnknown = std::numeric_limits<float>::quiet_NaN();

float flatLength(Vector3D v)
{
    return ruleHypot(v.x, v.z);
}

Vector3D flatUnit(Vector3D v)
{
    const float length = flatLength(v);
    return length > 0.0f ? MakeVector3D(v.x / length, 0.0f, v.z / length) : MakeVector3D(0.0f, 0.0f, -1.0f);
}

}  // namespace

Autopilot::Autopilot(Playership& driven, const std::vector<Vector3D>& trackPath, const std::vector<Enemyship*>& field)
    : ship_(driven), plan_(trackPath), enemies_(field)
{
}

void Autopilot::update()
{
    if (!keys_.startTick())
        return;
    watchEnemies();
    const Keys keys = decide();
    keys_.hold(keys.up, keys.left, keys.right, keys.space);
}

// The pace is what the last tick brought, laps included; a ship not seen in
// the tick before has none yet.
void Autopilot::watchEnemies()
{
    lastProgress_.resize(enemies_.size(), kUnknown);
    pace_.resize(enemies_.size(), kUnknown);
    for (std::size_t slot = 0; slot < enemies_.size(); ++slot) {
        const Enemyship& enemy = *enemies_[slot];
        const float points = float(currentTrack->enemyPointsForEnemy(uint16_t(enemy.enemyIndex())));
        const float progress = float(enemy.round()) * points + enemy.nearestTrackpoint();
        pace_[slot] = progress - lastProgress_[slot];
        lastProgress_[slot] = progress;
    }
}

float Autopilot::pace(std::size_t slot) const
{
    return slot < pace_.size() ? pace_[slot] : kUnknown;
}

Autopilot::Keys Autopilot::decide() const
{
    Keys keys;
    const Vector3D forward = heading();
    float targetDistance = 0.0f;
    const float bearing = bearingToTarget(forward, targetDistance);
    steer(keys, bearing, targetDistance);
    keys.up = wantsThrottle(bearing);
    keys.space = ship_.hasPowerup() && !deploymentRunning() && wouldHit(forward);
    return keys;
}

Vector3D Autopilot::heading() const
{
    const Vector3D velocity = ship_.velocity();
    if (flatLength(velocity) > kHeadingFromVelocitySpeed)
        return flatUnit(velocity);
    return flatUnit(ship_.getLookAt());
}

float Autopilot::bearingToTarget(Vector3D forward, float& targetDistance) const
{
    const float speed = flatLength(ship_.velocity());
    const float lookAhead = std::max(kMinimumLookAhead, kLookAheadTicks * speed);
    const Vector3D target = plan_.point(plan_.indexAhead(ship_.currpoint(), lookAhead));
    const Vector3D position = ship_.position();
    const float dx = target.x - position.x;
    const float dz = target.z - position.z;
    targetDistance = ruleHypot(dx, dz);
    // The ship's right-hand side is (−z, x) of its heading, as its steering pushes.
    const float sideways = -forward.z * dx + forward.x * dz;
    const float ahead = forward.x * dx + forward.z * dz;
    return ruleAtan2(sideways, ahead) / kRadiansPerDegree;
}

// Holds the key on the target's side while its ramp is below what the turn
// asks for, so the ramp settles near the needed push; the other side is let go.
void Autopilot::steer(Keys& keys, float bearing, float targetDistance) const
{
    const float speed = flatLength(ship_.velocity());
    const float pushPerRamp = (speed + Playership::kSteeringBaseSpeed) / Playership::kSteeringDivisor;
    const float wanted = kPursuitGain * speed * speed * std::fabs(ruleSin(bearing * kRadiansPerDegree)) /
                         std::max(targetDistance, kMinimumLookAhead);
    // Pointing well away, the push is too slow to matter: full lock.
    const float ramp = std::fabs(bearing) > kThrottleOffAngle ? kFullLockRamp
                                                               : std::min(wanted / pushPerRamp, kFullLockRamp);
    if (bearing > 0.0f)
        keys.right = float(ship_.rt()) < ramp;
    else if (bearing < 0.0f)
        keys.left = float(ship_.lt()) < ramp;
}

bool Autopilot::wantsThrottle(float bearing) const
{
    if (std::fabs(bearing) > kThrottleOffAngle)
        return false;
    return flatLength(ship_.velocity()) < plan_.speedLimitAt(ship_.currpoint());
}

// Firing takes the weapon over from a deployment still playing out, which
// then ends without the rest of its effect.
bool Autopilot::deploymentRunning() const
{
    const Weapon* weapon = ship_.weapon();
    return weapon && weapon->enabled();
}

bool Autopilot::wouldHit(Vector3D forward) const
{
    switch (ship_.powerupType()) {
    case kMissile:
    case kPlasmaBolt:
        return shotWouldHit(forward);
    case kThunderBomb:
        return shipsWithinPoints(-kBombReach, kBombReach) >= kCrowd;
    case kQuakeDisruptor:
        return shipsWithinPoints(kQuakeNearest, kQuakeFarthest) >= kCrowd;
    case kSpeedup:
        return onStraight();
    default:
        return true;  // nothing to aim: let it go
    }
}

// A shot flies straight on along the heading from where the ship is now,
// the ship's speed and kLaunchSpeedup more, and ends over the first spot
// without road.
bool Autopilot::shotWouldHit(Vector3D forward) const
{
    const Vector3D launch = Weapon::launchSpeed(ship_.velocity(), ship_.getLookAt());
    int32_t ticksOverRoad = -1;  // flown out only once a ship is lined up
    for (std::size_t slot = 0; slot < enemies_.size(); ++slot) {
        if (!enemies_[slot]->enabled() || !linedUp(*enemies_[slot], forward))
            continue;
        if (ticksOverRoad < 0)
            ticksOverRoad = shotTicksOverRoad(launch);
        if (drawsLevel(slot, launch, ticksOverRoad))
            return true;
    }
    return false;
}

bool Autopilot::linedUp(const Enemyship& enemy, Vector3D forward) const
{
    const float dx = enemy.position().x - ship_.position().x;
    const float dz = enemy.position().z - ship_.position().z;
    const float ahead = forward.x * dx + forward.z * dz;
    const float aside = -forward.z * dx + forward.x * dz;
    return ahead > kShotMinimumRange && ahead < kShotRange && std::fabs(aside) < kShotWidth;
}

// The weapon's own surface rule, tick by tick: the count of its updates
// that still find road under the shot, at most kShotTicks.
int32_t Autopilot::shotTicksOverRoad(Vector3D launch) const
{
    Vector3D at = ship_.position();
    for (int32_t tick = 0; tick < kShotTicks; ++tick) {
        Vector3D skim;
        if (!Weapon::skimPosition(at, skim))
            return tick;
        at = MakeVector3D(skim.x + launch.x, skim.y + launch.y, skim.z + launch.z);
    }
    return kShotTicks;
}

// Whether the shot, in its updates over the road, meets computer ship
// `slot` before it has passed it; seen from above. A ship seen moving is
// placed at each update and must come within the weapon's reach in one of
// them; without a pace to place it by, it is enough that the line of fire
// passes within kShotWidth of it.
bool Autopilot::drawsLevel(std::size_t slot, Vector3D launch, int32_t ticksOverRoad) const
{
    if (flatLength(launch) <= 0.0f)
        return false;
    return std::isnan(pace(slot)) ? lineOfFirePasses(slot, launch, ticksOverRoad)
                                  : reachedInAnUpdate(slot, launch, ticksOverRoad);
}

bool Autopilot::reachedInAnUpdate(std::size_t slot, Vector3D launch, int32_t ticksOverRoad) const
{
    for (int32_t tick = 0; tick < ticksOverRoad; ++tick) {
        const Offset offset = offsetAtUpdate(slot, launch, tick);
        if (std::fabs(offset.dx) < Weapon::kHitReach && std::fabs(offset.dz) < Weapon::kHitReach)
            return true;
        if (offset.ahead <= 0.0f)
            return false;  // stepped past it between two updates
    }
    return false;
}

bool Autopilot::lineOfFirePasses(std::size_t slot, Vector3D launch, int32_t ticksOverRoad) const
{
    Offset last{};
    for (int32_t tick = 0; tick < ticksOverRoad; ++tick) {
        const Offset offset = offsetAtUpdate(slot, launch, tick);
        if (offset.ahead <= 0.0f) {
            // Where the shot came level, between this update and the last.
            const float share = tick == 0 ? 1.0f : last.ahead / (last.ahead - offset.ahead);
            return std::fabs(last.aside + share * (offset.aside - last.aside)) < kShotWidth;
        }
        last = offset;
    }
    return false;
}

// In the shot's update with count `tick` computer ship `slot` has moved
// tick + 1 times since now: ships move before the weapon within a tick.
Autopilot::Offset Autopilot::offsetAtUpdate(std::size_t slot, Vector3D launch, int32_t tick) const
{
    const Vector3D along = flatUnit(launch);
    const Vector3D start = ship_.position();
    const Vector3D target = predictedPosition(slot, tick + 1);
    Offset offset;
    offset.dx = target.x - (start.x + float(tick) * launch.x);
    offset.dz = target.z - (start.z + float(tick) * launch.z);
    offset.ahead = along.x * offset.dx + along.z * offset.dz;
    offset.aside = -along.z * offset.dx + along.x * offset.dz;
    return offset;
}

// Where computer ship `slot` will be after `ticks` more moves at the pace it
// was last seen going, along its own racing line from where it is now; where
// it is, for a ship not seen moving.
Vector3D Autopilot::predictedPosition(std::size_t slot, int32_t ticks) const
{
    const Enemyship& enemy = *enemies_[slot];
    const float perTick = pace(slot);
    if (std::isnan(perTick) || perTick == 0.0f)
        return enemy.position();
    const uint16_t line = uint16_t(enemy.enemyIndex());
    const float points = float(currentTrack->enemyPointsForEnemy(line));
    const float now = enemy.nearestTrackpoint();
    const float later = std::fmod(now + perTick * float(ticks), points);
    const Vector3D from = currentTrack->interpolatedPositionAtIndexpositionAtIndex(now, line);
    const Vector3D to = currentTrack->interpolatedPositionAtIndexpositionAtIndex(later, line);
    const Vector3D position = enemy.position();
    return MakeVector3D(position.x + to.x - from.x, position.y + to.y - from.y, position.z + to.z - from.z);
}

// Computer ships whose progress lies between `nearest` and `farthest` points
// ahead of the player (negative: behind), counted round the closed path.
int Autopilot::shipsWithinPoints(int32_t nearest, int32_t farthest) const
{
    const int32_t n = plan_.size();
    int count = 0;
    for (const Enemyship* enemy : enemies_) {
        if (!enemy->enabled())
            continue;
        int32_t offset = (int32_t(enemy->nearestTrackpoint()) - ship_.currpoint()) % n;
        if (offset > n / 2)
            offset -= n;
        else if (offset < -n / 2)
            offset += n;
        if (offset >= nearest && offset <= farthest)
            ++count;
    }
    return count;
}

bool Autopilot::onStraight() const
{
    if (flatLength(ship_.velocity()) < kSpeedupLaunchShare * PathPlan::kTopSpeed)
        return false;
    const int32_t start = ship_.currpoint();
    int32_t point = start;
    for (int32_t step = 0; step < plan_.size() && plan_.distanceAlong(start, point) < kStraightLength; ++step) {
        if (plan_.speedLimitAt(point) < PathPlan::kTopSpeed)
            return false;
        point = (point + 1) % plan_.size();
    }
    return true;
}
