#pragma once

#include "effects/QuakeRipple.h"

#include <cstdint>

// The state the running weapon publishes for the player's ship (the quake
// it publishes for the shading is in QuakeRipple.h). The weapon writes these;
// everything else only reads them. All zero at start.

// 1 while a speed-up runs, else 0; read by the player's ship.
extern int16_t suEnabled;
// The running speed-up's current strength, 0..1; read by the player's ship.
extern float suSpeedup;
