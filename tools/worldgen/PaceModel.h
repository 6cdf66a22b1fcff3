#pragma once

#include "worldgen/TrackDesign.h"

#include <vector>

// How long a lap takes: for a computer ship, which steps along its racing
// line a number of points per tick that shrinks with the turn between
// points, and for a player holding full throttle, who must let the speed fall
// before bends tighter than the ship can steer round at full speed. The
// racing lines' point spacing is chosen so the two are a fair match.
class PaceModel {
public:
    // Racing-line points a computer ship advances per tick where consecutive
    // segments turn by `turnDegrees`, on the track with slowdown `trackSpeed`.
    static double enemyPointsPerTick(double turnDegrees, double trackSpeed);
    // Ticks a computer ship needs for one lap of `pieces` with points `spacing` apart.
    static double enemyLapTicks(const std::vector<TrackDesign::Piece>& pieces, double spacing, double trackSpeed);
    // Ticks a player at full throttle needs for one lap, steering round every bend.
    static double playerLapTicks(const std::vector<TrackDesign::Piece>& pieces);
    // The fastest a player can take a bend of `radius` at full steering lock.
    static double playerCornerSpeed(double radius);
    // The point spacing at which a computer ship's lap takes `ratio` times the player's.
    static double fairSpacing(const std::vector<TrackDesign::Piece>& pieces, double trackSpeed, double ratio);
};
