#pragma once

#include "game/Autopilot.h"
#include "math/Vector3D.h"

#include <optional>
#include <vector>

class Enemyship;
class Playership;

// Steering help for a newcomer: while the player's ship heads into a border
// wall within kWarningDistance along its motion, the autopilot steers in a
// share (kShare) of the ticks, the player in the others. The ticks are shared
// out by an even count, not by chance, so a replay of an assisted race takes
// the same ticks and matches. It needs the race global `currentTrackBorder`.
class SteeringAssist {
public:
    // The wall ahead is looked for this far along the motion, world units:
    // at full speed (2.04 units per tick) half a second, about the time a
    // steering ramp needs to build up a turn.
    static constexpr float kWarningDistance = 60.0f;
    // The share of the ticks heading into a wall in which the autopilot's
    // steering stands for the player's. Above three quarters, because a ramp
    // a held key climbs by one per tick falls by three when let go: below
    // it the autopilot's turn could never build up.
    static constexpr float kShare = 0.9f;
    // The look ahead goes in steps this long, world units: the border's line
    // test may answer a hit past a step's end, which is not counted, and a
    // short step keeps such a hit from hiding a nearer one.
    static constexpr float kProbeStep = 5.0f;
    // A ship slower than this is not looked ahead for, units per tick.
    static constexpr float kSlowestSpeed = 0.05f;

    // Helps on `driven`, which races the path `trackPath` among `field`; all
    // three outlive the assist.
    SteeringAssist(Playership& driven, const std::vector<Vector3D>& trackPath, const std::vector<Enemyship*>& field);

    // The steering to use this tick in place of the player's (only left and
    // right count), or nothing when the player's own stands. Called once a tick.
    std::optional<Autopilot::Keys> steering();
    // The ship's motion meets a border wall within kWarningDistance.
    bool headingIntoWall() const;

private:
    Playership& ship_;
    Autopilot autopilot_;
    float owed_ = 0.0f;  // the autopilot's share of the ticks not yet given to it
};
