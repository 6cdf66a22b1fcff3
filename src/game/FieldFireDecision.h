#pragma once

#include "game/WeaponType.h"
#include "math/Vector3D.h"

#include <cstdint>
#include <optional>
#include <vector>

class Enemyship;
class Playership;

// When a computer ship fires the power-up it holds, decided as the autopilot
// decides for the player: a missile or bolt once the ship ahead is lined up
// within range, the thunder bomb and the quake once the ship ahead is within
// their reach, the speed-up on a clear and straight stretch of its own line.
// It only ever aims at the ship ahead of the firer, the player included.
// Needs `currentTrack` for the path points and the firer's racing line.
class FieldFireDecision {
public:
    // The ship a computer ship aims at: where it is and how far ahead.
    struct Target {
        Vector3D position;    // world units
        int32_t pointsAhead;  // path points ahead of the firer, > 0
        bool isPlayer;        // the player's ship rather than a computer ship
    };

    // Speed-up: no ship within this many path points ahead ...
    static constexpr int32_t kClearPoints = 30;
    // ... and the firer's line turns less than kStraightDegrees between its
    // heading now and its heading this many points further on.
    static constexpr int32_t kStraightPoints = 60;
    static constexpr float kStraightDegrees = 15.0f;

    // The nearest ship ahead of `firer` by path points within half a lap, of
    // the racing computer ships but the firer and `player` (may be null).
    static std::optional<Target> shipAhead(const Enemyship& firer, const Playership* player,
                                           const std::vector<Enemyship*>& field);
    // Whether `firer`, heading along `heading` (level, unit length), fires
    // a power-up of `type` now at `ahead`.
    static bool fires(WeaponType type, const Enemyship& firer, Vector3D heading, const std::optional<Target>& ahead);

private:
    static bool linedUp(const Enemyship& firer, Vector3D heading, const Target& ahead);
    static bool onClearStraight(const Enemyship& firer, const std::optional<Target>& ahead);
};
