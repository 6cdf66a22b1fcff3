#pragma once

#include "game/RaceSetup.h"

#include <cstdint>

// What this run races, as the command line or the front end chose it.

// Track index chosen on the command line, 0..2.
extern int32_t trackNum;

// Player ship model index chosen on the command line, 0..4.
extern int32_t shipNum;

// The computer drives the player's ship (attract mode), chosen on the command line.
extern bool autopilot;

// The novice drives the player's ship instead (NoviceDriver), chosen on the command line.
extern bool novice;

// The difficulty, laps, field and assist of the next race; the standard
// race unless the front end or a replay set it.
extern RaceSetup raceSetup;
