#pragma once

// The transcendental functions the race's rules compute with, all in one
// place, so that the rules' results can be pinned down whatever C library
// the game is built against: every replay re-runs the same floats only while
// these give the same bits. Each is out of line in RuleMath.cpp; the rules
// call these, never <cmath>'s transcendental functions themselves (the
// square root is exact everywhere and stays std::sqrt). The display's own
// angles (the camera, the flashes, the helicopter) need no such care.

// Sine of an angle in radians, single precision.
float ruleSin(float radians);
// Cosine of an angle in radians, single precision.
float ruleCos(float radians);
// The double sine rounded to float: the rotation matrices' own, the same on
// every platform whose double sine is correctly rounded.
float ruleRoundedSin(float radians);
// The double cosine rounded to float, likewise.
float ruleRoundedCos(float radians);
// Arc cosine in radians, 0..pi; NaN outside [-1, 1], which callers test for
// or clamp against.
float ruleAcos(float cosine);
// Base-10 logarithm.
float ruleLog10(float x);
// The angle of (x, y) from the positive x axis in radians, -pi..pi.
float ruleAtan2(float y, float x);
// sqrt(x * x + y * y) without overflow or underflow on the way.
float ruleHypot(float x, float y);
