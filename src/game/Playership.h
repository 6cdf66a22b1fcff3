#pragma once

#include "engine/Body.h"
#include "engine/CollisionMesh.h"
#include "engine/Octree.h"
#include "game/LapClock.h"
#include "game/WeaponType.h"
#include "math/Vector3D.h"

#include <cstdint>
#include <optional>
#include <string>

class SteeringAssist;
class Weapon;

// The player's ship: a mesh that carries the player's race standing, which
// the display, the weapons and the ship's own update read every tick, and an
// invisible collision proxy that follows the ship for the border and bonus-box
// tests. The proxy is only ever collided with, so it is mesh data placed by a
// body of its own, never a GL object: neither a child of the ship nor part of
// the scene.
//
// Its update drives the ship from the held keys once the countdown is over:
// ramped throttle and steering (the steering assist's in the ticks it takes),
// a velocity with speed-dependent drag, the brake (in a race with a driving
// assist), the bounce off the track border, hovering over the road, progress
// and laps along the track path, the heading from the motion, bonus boxes and
// firing, and the race position against the computer ships. It needs the
// race globals `currentTrack`, `currentTrackBorder`, `bonusboxen` and `enemies`,
// and hands what the player should see and hear (its sounds, the wrong-way
// message, the flames' size, the view, its lap changes) to `raceEvents`.
class Playership : public Octree {
public:
    // Suffix of the proxy mesh's resource name: model "f14" uses "f14_collision".
    static constexpr const char* kCollisionSuffix = "_collision";
    // The last tick of the countdown; the ship starts racing in the next one.
    static constexpr int32_t kCountdownTicks = 180;
    // Highest value of each key ramp.
    static constexpr int32_t kRampMax = 10;
    // The ship's round once it has crossed the line after its third lap.
    static constexpr int16_t kFinishedRound = 4;
    // Forces per tick: the throttle ramp over kThrottleDivisor plus the idle
    // thrust, less the speed over kDragDivisor, along the heading.
    static constexpr float kThrottleDivisor = 200.0f;
    static constexpr float kIdleThrust = 0.001f;
    static constexpr float kDragDivisor = 40.0f;
    // Sideways push per tick: a steering ramp over kSteeringDivisor times
    // (speed + kSteeringBaseSpeed), units per tick.
    static constexpr float kSteeringDivisor = 500.0f;
    static constexpr float kSteeringBaseSpeed = 0.1f;
    // Most 0.1-unit steps that one border contact may push the ship out.
    static constexpr int32_t kMaxPushOutSteps = 10000;
    // A hit plays out over this many ticks, as a computer ship's does: the
    // motion dips to a standstill half-way and is whole again at the end,
    // while the shown heading turns once round by kSpinDegreesPerTick.
    static constexpr int32_t kHitTicks = 60;
    static constexpr float kSpinDegreesPerTick = 6.0f;

    // Loads the ship mesh `name` and then its proxy name + "_collision" (both
    // type "octree"); fatal when either is missing. The standing starts at
    // zero with no weapon. This is the ship's initWithOctreeNamed.
    explicit Playership(const std::string& name);
    // The ship drawn with `hull` and colliding with `proxy`, both already
    // loaded: their data is shared, not read again.
    Playership(const CollisionMesh& hull, CollisionMesh proxy);

    // Race position, 1 = leading.
    int16_t placing() const { return placing_; }
    void setPlacing(int16_t placing) { placing_ = placing; }
    // A power-up is held.
    bool hasPowerup() const { return hasPowerup_; }
    void setHasPowerup(bool hasPowerup) { hasPowerup_ = hasPowerup; }
    // The held power-up, one of the weapon types.
    WeaponType powerupType() const { return powerupType_; }
    void setPowerupType(WeaponType powerupType) { powerupType_ = powerupType; }
    // The weapon node the ship fires with; null until the world assembly sets it.
    Weapon* weapon() const { return weapon_; }
    void setWeapon(Weapon* weapon) { weapon_ = weapon; }
    // Lap counter: 0 before the start, 1..3 during the laps, 4 once finished.
    int16_t round() const { return round_; }
    void setRound(int16_t round) { round_ = round; }
    // Progress index on the track path, within 0..trackPoints−1.
    int32_t currpoint() const { return currpoint_; }
    void setCurrpoint(int32_t currpoint) { currpoint_ = currpoint; }
    // Backward crossings of the start line not yet driven back over: each one
    // takes the place of the lap the next forward crossing would count.
    int16_t lapsOwed() const { return lapsOwed_; }
    // The round by the laps actually driven: `round` less the laps owed.
    int16_t drivenRound() const { return int16_t(round_ - lapsOwed_); }
    // The collision proxy's mesh data.
    const CollisionMesh& proxy() const { return proxy_; }
    // Where the proxy stands: the ship's position and rotation as of its last move.
    const Body& proxyPlacement() const { return proxyPlacement_; }
    // When each of the ship's laps began and its placing at the finish.
    const LapClock& lapClock() const { return lapClock_; }
    // The help that steers in place of the player near the walls, or null
    // (the default) for none; it outlives its use here.
    void setSteeringAssist(SteeringAssist* assist) { steeringAssist_ = assist; }

    // One tick of driving; see the steps in the source.
    void updateNode() override;
    // The node's transform with the spin of a hit added to its heading; the
    // chase camera reads the heading alone and so does not spin.
    void transform() const override;
    // Starts playing out a hit from the current `frame`; a hit during a hit
    // restarts it. True when it set the ship spinning (it was not already).
    bool hit();
    // A hit is being played out: the driving keys and firing do nothing.
    bool isHit() const { return isHit_; }
    // The `frame` of the most recent hit.
    int32_t hitFrame() const { return hitFrame_; }
    // Degrees the shown heading is turned by the hit, 0 without one.
    float spinYaw() const;
    // The share of the velocity the ship moves by this tick: 1 without a hit,
    // 1 − sin(πt/60) at t ticks into one.
    float motionShare() const;
    // The race position against the computer ships as they stand now; every
    // tick ends with it, and the race sets it once before the first tick.
    void computePlacing();

    // Velocity in world units per tick; y is always 0.
    Vector3D velocity() const { return velocity_; }
    void setVelocity(Vector3D velocity) { velocity_ = velocity; }
    // Pitch in degrees accepted in the previous moving tick.
    float xrot() const { return xrot_; }
    // Throttle, right-steering and left-steering ramps, 0..kRampMax.
    int32_t ut() const { return ut_; }
    int32_t rt() const { return rt_; }
    int32_t lt() const { return lt_; }

private:
    void startRace();
    void readKeys();
    // The steering keys the assist holds in a tick it takes.
    struct SteeringKeys {
        bool left = false;
        bool right = false;
    };
    std::optional<SteeringKeys> assistedSteering();
    void takeAssistedSteering(const std::optional<SteeringKeys>& keys, int32_t leftBefore, int32_t rightBefore);
    void brake();
    void firePowerup();
    void stepRamps();
    void applyForces(Vector3D forward);
    void move();
    void followWithProxy();
    void collideWithBorder();
    TriangleIntersectionInfo borderContact() const;
    Vector3D borderFaceNormal(uint32_t face) const;
    void pushOut(Vector3D normal);
    float incidenceDegrees(Vector3D normal) const;
    void bounce(Vector3D normal, float incidence);
    void hover();
    void trackProgress();
    void orient(Vector3D forward);
    void turnAlongVelocity();
    void guardPitch();
    void roll(Vector3D forward);
    void takeBonusBoxes();
    void crossLineForward();
    void advanceRound();
    void endHitWhenOver();

    int16_t placing_ = 0;
    bool hasPowerup_ = false;
    WeaponType powerupType_ = 0;
    Weapon* weapon_ = nullptr;
    SteeringAssist* steeringAssist_ = nullptr;
    int16_t round_ = 0;
    int32_t currpoint_ = 0;
    int16_t lapsOwed_ = 0;
    LapClock lapClock_;
    CollisionMesh proxy_;
    Body proxyPlacement_;
    // The driving state carried from tick to tick.
    Vector3D velocity_{};
    float xrot_ = 0.0f;
    int32_t ut_ = 0;
    int32_t lt_ = 0;
    int32_t rt_ = 0;
    bool braking_ = false;  // the brake was held in this tick
    bool isHit_ = false;
    int32_t hitFrame_ = 0;
};
