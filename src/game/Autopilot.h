#pragma once

#include "game/HeldKeys.h"
#include "game/PathPlan.h"
#include "math/Vector3D.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Enemyship;
class Playership;

// Attract mode: drives the player's ship through the same keys a player
// would hold. Every tick, before the ship's own update, it decides which of
// up, left, right and space to hold and writes them into `pressedKeys`; the
// ship's code does the rest unchanged. It steers for a point ahead on the
// track path, lifts the throttle before bends too tight for its speed and
// while it points well away from the road ahead (which is also how it comes
// off a wall), and fires a held power-up when it would hit and the last one
// has played out. A missile or bolt flies straight on and ends where the road
// leaves it, so it is fired only when the shot, flown ahead update by update
// over `currentTrack`'s surface, comes within reach of a lined-up computer
// ship where that ship's racing line will have taken it at the pace it was
// last seen going. The first driving key pressed on the keyboard hands the
// ship over for good.
class Autopilot {
public:
    // The driving keys held for one tick.
    struct Keys {
        bool up = false;     // throttle
        bool left = false;   // steer left
        bool right = false;  // steer right
        bool space = false;  // fire the held power-up
    };

    // The autopilot looks this far ahead along the path at least, world units.
    static constexpr float kMinimumLookAhead = 10.0f;
    // ... and this many ticks of travel ahead: far enough to cut the corners.
    static constexpr float kLookAheadTicks = 12.0f;
    // Pointing further than this from the road ahead, the throttle stays off, degrees.
    static constexpr float kThrottleOffAngle = 50.0f;
    // Missile and bolt: a computer ship this close ahead, units ...
    static constexpr float kShotRange = 80.0f;
    // ... and within this distance of the line of fire, units, now and when
    // the shot draws level with it.
    static constexpr float kShotWidth = 0.9f;
    // A shot that needs more update ticks than this to draw level is not counted on.
    static constexpr int32_t kShotTicks = 150;
    // Thunder bomb: ships within this many path points of the player.
    static constexpr int32_t kBombReach = 25;
    // Quake: ships between these path points ahead of the player.
    static constexpr int32_t kQuakeNearest = 20;
    static constexpr int32_t kQuakeFarthest = 110;
    // Bomb and quake wait for at least this many ships in reach.
    static constexpr int kCrowd = 2;
    // Speed-up: the path ahead needs no braking over this distance, units.
    static constexpr float kStraightLength = 250.0f;

    // Drives `driven` round the path of the track it races; `field` are the
    // computer ships it aims at. All three outlive the autopilot.
    Autopilot(Playership& driven, const std::vector<Vector3D>& trackPath, const std::vector<Enemyship*>& field);
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    // One tick: hands over if a driving key was pressed since the last one,
    // otherwise notes how far each computer ship came since the last tick
    // and replaces its keys in pressedKeys by this tick's decision.
    void update();
    // It still drives the ship.
    bool driving() const { return keys_.driving(); }
    // The keys it would hold for the ship's present state; a computer ship
    // not yet seen over a tick counts as standing.
    Keys decide() const;
    // The plan of the path it drives.
    const PathPlan& plan() const { return plan_; }

private:
    // Where a computer ship is from the shot, seen from above: on x and z,
    // and along and to the right of the line of fire; world units.
    struct Offset {
        float dx = 0.0f;
        float dz = 0.0f;
        float ahead = 0.0f;
        float aside = 0.0f;
    };

    // The ship's direction of travel, or where it points when nearly
    // standing; level and of unit length.
    Vector3D heading() const;
    // The signed turn from the heading to the target ahead, degrees (positive: right).
    float bearingToTarget(Vector3D heading, float& targetDistance) const;
    void steer(Keys& keys, float bearing, float targetDistance) const;
    bool wantsThrottle(float bearing) const;
    bool deploymentRunning() const;
    bool wouldHit(Vector3D heading) const;
    bool shotWouldHit(Vector3D heading) const;
    bool linedUp(const Enemyship& enemy, Vector3D heading) const;
    int32_t shotTicksOverRoad(Vector3D launch) const;
    bool drawsLevel(std::size_t slot, Vector3D launch, int32_t ticksOverRoad) const;
    bool reachedInAnUpdate(std::size_t slot, Vector3D launch, int32_t ticksOverRoad) const;
    bool lineOfFirePasses(std::size_t slot, Vector3D launch, int32_t ticksOverRoad) const;
    Offset offsetAtUpdate(std::size_t slot, Vector3D launch, int32_t tick) const;
    Vector3D predictedPosition(std::size_t slot, int32_t ticks) const;
    float pace(std::size_t slot) const;
    void watchEnemies();
    int shipsWithinPoints(int32_t nearest, int32_t farthest) const;
    bool onStraight() const;

    Playership& ship_;
    PathPlan plan_;
    const std::vector<Enemyship*>& enemies_;
    // Per computer ship, by slot: its progress (laps × path points + index)
    // at the last tick, and the path indices it came in that tick; NaN
    // until it has been seen.
    std::vector<float> lastProgress_;
    std::vector<float> pace_;
    // The keys it holds; they go back out of pressedKeys with it.
    HeldKeys keys_;
};
