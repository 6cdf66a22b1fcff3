#pragma once

#include <cstdint>

// Largest 15-bit draw; draws are uniform over 0..kRandomDrawMax.
constexpr int32_t kRandomDrawMax = 32767;

// a + (b - a) * (r / kRandomDrawMax) in float: r = 0 gives a, r = kRandomDrawMax gives b.
float RandomFloatFromDraw(float a, float b, int32_t r);

// Maps a draw r onto the integers between a and b inclusive, in either order:
// k = trunc((r / kRandomDrawMax) * n) steps from a with n = |b - a| + 1
// (signed like b - a); the single draw where k reaches n gives a.
int32_t RandomIntFromDraw(int32_t a, int32_t b, int32_t r);

// Uniform float between a and b, both ends included.
float RandomFloatBetween(float a, float b);

// Uniform integer between a and b inclusive, in either order of the arguments.
int32_t RandomIntBetween(int32_t a, int32_t b);
