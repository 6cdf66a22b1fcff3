/*
 * Defines the shared quake state, which starts with no quake running.
 */
#include "effects/QuakeRipple.h"

int16_t qdEnabled = 0;
float qdPosition[4] = {};
