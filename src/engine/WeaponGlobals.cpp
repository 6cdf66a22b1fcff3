/*
 * Holds the weapon state that effects and ship code share.
 */
#include "engine/WeaponGlobals.h"

int16_t qdEnabled = 0;
float qdPosition[4] = {};
int16_t suEnabled = 0;
float suSpeedup = 0.0f;
