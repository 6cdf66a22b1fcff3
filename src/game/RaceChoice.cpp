/*
 * Defines the shared race choices, starting at track 0, ship 0, player driving.
 */
#include "game/RaceChoice.h"

int32_t trackNum = 0;
int32_t shipNum = 0;
bool autopilot = false;
bool novice = false;
RaceSetup raceSetup;
