#pragma once

#include <cstdint>

// The race's fixed measures, for the race itself and for whatever times or
// places it from outside (the results, the replays, the simulated clock).

// Laps of a race: a ship on a later round has finished.
constexpr int16_t kRaceLaps = 3;
// Update ticks in a second of the race's simulated clock; lap times and
// replay moments are whole ticks over this.
constexpr double kTicksPerSecond = 60.0;
