/*
 * Gives the shared speed-up state its one definition, starting at zero.
 */
#include "game/WeaponGlobals.h"

int16_t suEnabled = 0;
float suSpeedup = 0.0f;
