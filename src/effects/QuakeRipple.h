#pragma once

#include <cstdint>

// The running quake the Gooch shading node ripples the world around. The quake
// disruptor writes these; the shading only reads them. All zero at start.

// 1 while a quake disruptor runs, else 0; read by the Gooch shading node.
extern int16_t qdEnabled;
// The running quake's world position x, y, z and 1.0; read by the Gooch shading node.
extern float qdPosition[4];
