#pragma once

#include <cstdint>

// What this run races, as the command line or the front end chose it.

// Track index chosen on the command line, 0..2.
extern int32_t trackNum;

// Player ship model index chosen on the command line, 0..4.
extern int32_t shipNum;

// The computer drives the player's ship (attract mode), chosen on the command line.
extern bool autopilot;
