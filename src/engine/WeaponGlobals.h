#pragma once

#include <cstdint>

// The state the running weapon publishes for the effects and the player's
// ship. The weapon writes these; everything else only reads them. All zero at
// start.

// 1 while a quake disruptor runs, else 0; read by the Gooch shading node.
extern int16_t qdEnabled;
// The running quake's world position x, y, z and 1.0; read by the Gooch shading node.
extern float qdPosition[4];
// 1 while a speed-up runs, else 0; read by the player's ship.
extern int16_t suEnabled;
// The running speed-up's current strength, 0..1; read by the player's ship.
extern float suSpeedup;
