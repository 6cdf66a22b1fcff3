#pragma once

#include <cstdint>
#include <vector>

// What the computer ships did with power-ups in the race so far, kept for
// the run report beside the player's own tally.
struct FieldTally {
    int32_t taken = 0;            // bonus boxes the computer ships took
    int32_t fired = 0;            // power-ups they fired
    int32_t playerHits = 0;       // hits that set the player's ship spinning
    int32_t shipsHit = 0;         // hits that set another computer ship spinning
    int32_t shipsEliminated = 0;  // computer ships their plasma bolts took out
    std::vector<int32_t> shotsAtPlayerTicks;  // the `frame` of each missile or bolt fired at the player
};
