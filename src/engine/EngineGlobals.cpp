/*
 * Defines the shared render state, all zero until first set.
 */
#include "engine/EngineGlobals.h"

int32_t frame = 0;
int16_t renderpass = kNormalPass;
float width = 0.0f;
float height = 0.0f;
float projectionMatrix[16] = {};
float viewMatrix[16] = {};
float lightProjectionMatrix[16] = {};
