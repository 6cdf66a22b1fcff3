#include "game/Playership.h"

#include "engine/EngineGlobals.h"
#include "engine/MeshCollision.h"
#include "game/Enemyship.h"
#include "game/RaceChoice.h"
#include "game/RaceEventSink.h"
#include "game/RaceGlobals.h"
#include "game/RaceLayout.h"
#include "game/ShipBrake.h"
#include "game/SteeringAssist.h"
#include "game/Track.h"
#include "game/Weapon.h"
#include "game/WeaponGlobals.h"
#include "game/WeaponTable.h"
#include "input/Keyboard.h"
#include "math/RuleMath.h"
#include "math/glm.h"
#include "platform/GLEntryPoints.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr float kPi = 3.14159265358979f;

// Ramps: a held key adds kRampRise, every tick takes kRampFall, so a held
// key climbs by one per tick and a released one drops by three.
constexpr int32_t kRampRise = 4;
constexpr int32_t kRampFall = 3;

// Full throttle against the drag (the forces in the header) settles at
// 40 × (10/200 + 0.001) = 2.04 units per tick.
// A speed-up adds up to this share of the velocity per tick, in percent.
constexpr float kSpeedupPercent = 100.0f;
// Field of view in degrees, widened by up to kSpeedupFovWidening during a speed-up.
constexpr float kNormalFov = 45.0f;
constexpr float kSpeedupFovWidening = 30.0f;
// Velocity components below this are dropped after the move, units per tick.
constexpr float kRestingComponent = 0.001f;

// Border: each push-out step moves the ship this far along the face normal;
// the bounce pushes with half the speed, scaled by the incidence.
constexpr float kPushOutStep = 0.1f;
constexpr float kBounceShare = 0.5f;
// What the bounce keeps of the velocity: cos²α less this, never below 0.
constexpr float kBounceLoss = 0.2f;
constexpr float kRightAngle = 90.0f;

// The ship floats this high above the road; probes reach down to kProbeBottomY.
constexpr float kHoverHeight = float(RaceLayout::kPlayerHover);
constexpr float kProbeBottomY = -10000.0f;

// Progress: the search starts this many points behind, path points are
// measured lifted this much, and a drop of more than kLapJump is a lap.
constexpr int32_t kSearchBacktrack = 5;
constexpr float kProgressLift = 1.0f;
constexpr int16_t kLapJump = 100;

// The heading follows the velocity only above this speed, units per tick.
constexpr float kTurningSpeed = 0.005f;
// The f14 looks less far ahead along its motion.
constexpr int32_t kShortProbeShip = 2;
constexpr float kShortProbeScale = 0.7f;
// A pitch change above this many degrees in one tick is rejected.
constexpr float kMaxPitchJump = 18.0f;
// Roll in degrees per degree of turn in one tick.
constexpr float kRollPerTurnDegree = 10.0f;

Vector3D scaled(Vector3D v, float factor)
{
    glmMultVectorByScalar3f(&v.x, factor);
    return v;
}

Vector3D sum(Vector3D a, Vector3D b)
{
    Vector3D result;
    glmAddVector3f(&result.x, &a.x, &b.x);
    return result;
}

// The border mesh stands where it was built: at the origin, unturned.
const Body kBorderPlacement;

// The road straight below `from`, or kNoLineHit.
Vector3D surfaceBelow(Vector3D from)
{
    return currentTrack->intersectWithLineStart(from, MakeVector3D(from.x, kProbeBottomY, from.z));
}

float distanceToTrackpoint(Vector3D position, int32_t index)
{
    Vector3D point = currentTrack->positionAtIndex(uint16_t(index));
    point.y += kProgressLift;
    return glmComputeDistance3f(&position.x, &point.x);
}

}  // namespace

// The ship mesh is loaded by the base first, so a missing model is reported
// before its proxy is looked for.
Playership::Playership(const std::string& name) : Octree(name), proxy_(CollisionMesh::load(name + kCollisionSuffix))
{
}

Playership::Playership(const CollisionMesh& hull, CollisionMesh proxy) : Octree(hull), proxy_(std::move(proxy)) {}

// The computer ships drive from the first tick; the player waits for the
// countdown and is still placed against them meanwhile.
void Playership::updateNode()
{
    if (frame == kCountdownTicks + 1)
        startRace();
    if (frame > kCountdownTicks) {
        endHitWhenOver();
        if (!isHit_) {
            // The assist decides on the ramps the tick starts with, as the
            // autopilot does before the ship's update; the keys then move them.
            const std::optional<SteeringKeys> assisted = assistedSteering();
            const int32_t leftBefore = lt_;
            const int32_t rightBefore = rt_;
            readKeys();
            takeAssistedSteering(assisted, leftBefore, rightBefore);
        }
        stepRamps();
        // The roll is rebuilt from this tick's turn; the thrust ignores it.
        rotation_.z = 0.0f;
        const Vector3D forward = getLookAt();
        // A hit ship is carried along by the velocity it had, dipping and
        // recovering, as a computer ship's progress is; nor does it brake.
        if (!isHit_) {
            applyForces(forward);
            brake();
        }
        move();
        collideWithBorder();
        hover();
        trackProgress();
        orient(forward);
        takeBonusBoxes();
    }
    computePlacing();
    Octree::updateNode();
}

bool Playership::hit()
{
    const bool starts = !isHit_;
    isHit_ = true;
    hitFrame_ = frame;
    return starts;
}

void Playership::endHitWhenOver()
{
    if (isHit_ && frame - hitFrame_ > kHitTicks)
        isHit_ = false;
}

float Playership::spinYaw() const
{
    return isHit_ ? kSpinDegreesPerTick * float(frame - hitFrame_) : 0.0f;
}

float Playership::motionShare() const
{
    if (!isHit_)
        return 1.0f;
    const int32_t t = std::min(frame - hitFrame_, kHitTicks);
    return 1.0f - ruleSin(float(t) * kPi / float(kHitTicks));
}

void Playership::transform() const
{
    if (!isHit_) {
        SceneNode::transform();
        return;
    }
    glTranslatef(position_.x, position_.y, position_.z);
    glRotatef(rotation_.y + spinYaw(), 0, 1, 0);
    glRotatef(rotation_.x, 1, 0, 0);
    glRotatef(rotation_.z, 0, 0, 1);
}

void Playership::startRace()
{
    ++round_;
    advanceRound();
}

// The placing is still the previous tick's: this tick's is computed last.
void Playership::advanceRound()
{
    const bool finishes = round_ == raceSetup.finishedRound();
    lapClock_.lapStarted(frame, placing_, finishes);
    raceEvents->take(RaceEvent::lapStarted(round_, placing_, finishes));
}

void Playership::readKeys()
{
    braking_ = false;
    for (const std::string& key : pressedKeys) {
        if (key == kKeyTextUp)
            ut_ += kRampRise;
        else if (key == kKeyTextRight)
            rt_ += kRampRise;
        else if (key == kKeyTextLeft)
            lt_ += kRampRise;
        else if (key == kKeyTextSpace && hasPowerup_)
            firePowerup();
        else if (key == kKeyTextDown)
            braking_ = true;
    }
}

// In a tick the assist takes, its steering keys stand for the player's, as
// if the player had held those; the throttle and fire stay the player's.
void Playership::takeAssistedSteering(const std::optional<SteeringKeys>& keys, int32_t leftBefore,
                                      int32_t rightBefore)
{
    if (!keys)
        return;
    lt_ = leftBefore + (keys->left ? kRampRise : 0);
    rt_ = rightBefore + (keys->right ? kRampRise : 0);
}

std::optional<Playership::SteeringKeys> Playership::assistedSteering()
{
    if (!steeringAssist_)
        return std::nullopt;
    const std::optional<Autopilot::Keys> keys = steeringAssist_->steering();
    if (!keys)
        return std::nullopt;
    return SteeringKeys{keys->left, keys->right};
}

// After the tick's forces, so the brake has the last word on the speed;
// without a driving assist the down arrow does nothing, as it always did.
void Playership::brake()
{
    if (braking_ && raceSetup.assist != DrivingAssist::kOff)
        velocity_ = ShipBrake::slowed(velocity_, ShipBrake::kDeceleration);
}

// The weapon starts where the ship is, facing and moving as it does.
void Playership::firePowerup()
{
    if (weapon_) {
        weapon_->setPosition(position_);
        weapon_->setRotation(rotation_);
        weapon_->setSpeed(velocity_);
        weapon_->setType(powerupType_);
        weapon_->deploy();
    }
    hasPowerup_ = false;
    ++raceTally.powerupsFired;
    // Only a test sets a type outside the table; no bonus box hands one out.
    if (!WeaponTable::find(powerupType_))
        return;
    WeaponTally& tally = raceTally.weapon(powerupType_);
    ++tally.fired;
    tally.firedTicks.push_back(frame);
}

void Playership::stepRamps()
{
    ut_ = std::clamp(ut_ - kRampFall, 0, kRampMax);
    rt_ = std::clamp(rt_ - kRampFall, 0, kRampMax);
    lt_ = std::clamp(lt_ - kRampFall, 0, kRampMax);
}

// Throttle along the heading against a drag that grows with speed, and
// sideways pushes that grow with speed; the heading later follows the
// velocity, which is what makes the sideways push steer.
void Playership::applyForces(Vector3D forward)
{
    const float speed = glmComputeVectorLength3f(&velocity_.x);
    const Vector3D thrust = scaled(forward, float(ut_) / kThrottleDivisor + kIdleThrust - speed / kDragDivisor);
    const Vector3D right = scaled(MakeVector3D(-forward.z, forward.y, forward.x),
                                  float(rt_) / kSteeringDivisor * (speed + kSteeringBaseSpeed));
    const Vector3D left = scaled(MakeVector3D(forward.z, forward.y, -forward.x),
                                 float(lt_) / kSteeringDivisor * (speed + kSteeringBaseSpeed));
    Vector3D acceleration = sum(sum(thrust, right), left);
    acceleration.y = 0.0f;
    velocity_ = sum(velocity_, acceleration);
    if (suEnabled)
        velocity_ = scaled(velocity_, 1.0f + suSpeedup / kSpeedupPercent);
}

// The exhaust shows the horizontal speed. Tiny components are dropped only
// after the move, so the idle thrust still nudges the ship once.
void Playership::move()
{
    const Vector3D moved = isHit_ ? sum(position_, scaled(velocity_, motionShare())) : sum(position_, velocity_);
    const float horizontalSpeed = std::sqrt(velocity_.x * velocity_.x + velocity_.z * velocity_.z);
    raceEvents->take(RaceEvent::flameSize(horizontalSpeed));
    // Said every tick, so that however the speed-up ended the view goes back:
    // one cut short by the next power-up leaves it widened otherwise.
    const float fov = suEnabled ? kNormalFov + kSpeedupFovWidening * suSpeedup : kNormalFov;
    raceEvents->take(RaceEvent::fieldOfView(fov));
    if (std::fabs(velocity_.x) < kRestingComponent)
        velocity_.x = 0.0f;
    if (std::fabs(velocity_.z) < kRestingComponent)
        velocity_.z = 0.0f;
    position_ = moved;
    followWithProxy();
}

void Playership::followWithProxy()
{
    proxyPlacement_.setPosition(position_);
    proxyPlacement_.setRotation(rotation_);
}

TriangleIntersectionInfo Playership::borderContact() const
{
    return intersectMeshes(*currentTrackBorder, kBorderPlacement, proxy_, proxyPlacement_);
}

void Playership::collideWithBorder()
{
    const TriangleIntersectionInfo contact = borderContact();
    if (!contact.intersects)
        return;
    const Vector3D normal = borderFaceNormal(contact.intersectingFaceNumber);
    raceEvents->take(RaceEvent::sound("wall"));
    // A face without area has no normal to push along or bounce off.
    if (glmComputeVectorLength3f(&normal.x) == 0.0f)
        return;
    pushOut(normal);
    // A standing ship has no incidence: the push-out alone frees it.
    if (glmComputeVectorLength3f(&velocity_.x) > 0.0f)
        bounce(normal, incidenceDegrees(normal));
}

// |angle(normal, velocity) − 90°|: 90 head-on, 0 grazing. The cosine is
// clamped, so a velocity exactly along the normal, whose rounded cosine may
// fall just past −1, still counts as head-on instead of giving no angle.
float Playership::incidenceDegrees(Vector3D normal) const
{
    const float cosine = glmDotProduct3f(&normal.x, &velocity_.x) /
                         (glmComputeVectorLength3f(&normal.x) * glmComputeVectorLength3f(&velocity_.x));
    const float angle = ruleAcos(std::clamp(cosine, -1.0f, 1.0f)) / kRadiansPerDegree;
    return std::fabs(angle - kRightAngle);
}

// The face's normal as stored: the border mesh stands at the origin unrotated.
Vector3D Playership::borderFaceNormal(uint32_t face) const
{
    const OctreeBlock& border = currentTrackBorder->octree();
    const uint32_t* corners = border.indices() + std::size_t(face) * 3;
    Vector3D normal;
    glmComputeTriangleNormalf(&normal.x, border.vertex(corners[0]), border.vertex(corners[1]),
                            border.vertex(corners[2]));
    return normal;
}

// Bounded, so that a border the proxy can never leave cannot hang the game.
void Playership::pushOut(Vector3D normal)
{
    const Vector3D step = scaled(normal, kPushOutStep);
    int32_t steps = 0;
    do {
        position_ = sum(position_, step);
        followWithProxy();
        ++steps;
    } while (steps < kMaxPushOutSteps && borderContact().intersects);
}

// α is the angle between the velocity and the wall: a head-on hit (90°)
// stops the ship, a grazing one keeps most of its speed.
void Playership::bounce(Vector3D normal, float incidence)
{
    const float speed = glmComputeVectorLength3f(&velocity_.x);
    velocity_ = sum(velocity_, scaled(normal, ruleSin(incidence * kRadiansPerDegree) * speed * kBounceShare));
    velocity_.y = 0.0f;
    const float cosine = ruleCos(incidence * kRadiansPerDegree);
    const float kept = cosine * cosine;
    velocity_ = scaled(velocity_, kept > kBounceLoss ? kept - kBounceLoss : 0.0f);
}

// Off the road the height stays as it was.
void Playership::hover()
{
    const Vector3D surface = surfaceBelow(position_);
    if (!isNoLineHit(surface))
        position_.y = surface.y + kHoverHeight;
}

// Walks forward from a few points behind while the path points keep getting
// closer (or stay as close), and stops one past the nearest. The walk never
// goes round more than once, so a path of equidistant points cannot hang it.
void Playership::trackProgress()
{
    const int32_t n = currentTrack->trackPoints();
    const int16_t old = int16_t(currpoint_);
    // A modulo rather than one wrap: a path of fewer points than the step
    // back must still land inside it.
    currpoint_ = ((currpoint_ - kSearchBacktrack) % n + n) % n;
    float best = distanceToTrackpoint(position_, currpoint_);
    for (int32_t walked = 0; walked < n; ++walked) {
        const int32_t next = currpoint_ + 1 >= n ? 0 : currpoint_ + 1;
        const float d = distanceToTrackpoint(position_, currpoint_);
        if (d > best)
            break;
        best = d;
        currpoint_ = next;
    }
    if (old - currpoint_ > kLapJump)
        crossLineForward();
    else if (currpoint_ - old > kLapJump)
        ++lapsOwed_;  // over the line backwards: the jump from the start to the end of the path
    else if (currpoint_ < old)
        raceEvents->take(RaceEvent::message("Wrong Way!"));
}

// A forward crossing after a backward one only gets the ship back where it
// was: crossing the line twice is no lap.
void Playership::crossLineForward()
{
    if (lapsOwed_ > 0) {
        --lapsOwed_;
        return;
    }
    ++round_;
    advanceRound();
}

void Playership::orient(Vector3D forward)
{
    if (glmComputeVectorLength3f(&velocity_.x) <= kTurningSpeed)
        return;
    turnAlongVelocity();
    guardPitch();
    roll(forward);
}

// Faces a point one unit ahead along the motion, at hover height over the
// road there, so the ship pitches with the slope.
void Playership::turnAlongVelocity()
{
    Vector3D ahead = velocity_;
    glmNormalizeVector3f(&ahead.x);
    if (shipNum == kShortProbeShip)
        ahead = scaled(ahead, kShortProbeScale);
    const Vector3D probe = sum(position_, ahead);
    const Vector3D surface = surfaceBelow(probe);
    if (!isNoLineHit(surface)) {
        setRotationFromLookAt(MakeVector3D(probe.x, surface.y + kHoverHeight, probe.z));
    } else {
        setRotationFromLookAt(MakeVector3D(probe.x, probe.y + kHoverHeight, probe.z));
        logWarning("Warning: we seem to be off track!");
    }
}

void Playership::guardPitch()
{
    const float jump = xrot_ - rotation_.x;
    if (std::fabs(jump) > kMaxPitchJump) {
        logWarning("Warning: big x-rotation diff: %f", double(jump));
        rotation_.x = xrot_;
    }
    xrot_ = rotation_.x;
}

// Banks into the turn by the change of heading in this tick, measured
// level with the old heading's slope.
void Playership::roll(Vector3D forward)
{
    Vector3D heading = getLookAt();
    heading.y = forward.y;
    float turn = glmComputeVectorAngle3fDeg(&forward.x, &heading.x);
    if (std::isnan(turn))
        return;
    if (forward.z * heading.x - forward.x * heading.z < 0.0f)
        turn = -turn;
    rotation_.z = kRollPerTurnDegree * turn;
}

// Every touched box is taken in the same tick; the last draw is the one kept.
void Playership::takeBonusBoxes()
{
    if (hasPowerup_)
        return;
    followWithProxy();
    for (Octree* box : bonusboxen) {
        if (!box->enabled() || !intersectMeshes(box->collisionMesh(), *box, proxy_, proxyPlacement_).intersects)
            continue;
        raceEvents->take(RaceEvent::sound("bonus"));
        box->setEnabled(false);
        ++raceTally.powerupsTaken;
        powerupType_ =
            WeaponType(raceRandom.intBetween(WeaponTable::firstFromBonusBox(), WeaponTable::lastFromBonusBox()));
        hasPowerup_ = true;
    }
}

// 1 + the enabled computer ships not behind the player; a tie counts the
// computer ship as ahead. A ship behind the start line after crossing it
// backwards is placed by the laps it has driven, not by the round it shows.
void Playership::computePlacing()
{
    const int16_t round = drivenRound();
    int32_t placing = int32_t(enemies.size());
    int32_t eliminated = 0;
    for (const Enemyship* enemy : enemies) {
        if (!enemy->enabled()) {
            ++eliminated;
            continue;
        }
        if (round > enemy->round() || (round == enemy->round() && float(currpoint_) > enemy->nearestTrackpoint()))
            --placing;
    }
    placing_ = int16_t(placing - eliminated + 1);
}
