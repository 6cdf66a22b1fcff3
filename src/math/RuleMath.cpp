#include "math/RuleMath.h"

#include <cfloat>
#include <cmath>

// A build that lets the compiler reassociate, drop NaNs and infinities, or
// keep floats in wider registers computes other races than the replays hold.
// The build refuses such flags as well; these catch a flag that reached
// this file some other way.
#if defined(__FAST_MATH__)
#error "the race's rules must not be built with -ffast-math: replays would no longer re-run"
#endif
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "the race's rules must not be built with -ffinite-math-only: they test for NaN"
#endif
#if defined(__ASSOCIATIVE_MATH__) || defined(__RECIPROCAL_MATH__) || defined(__NO_SIGNED_ZEROS__)
#error "the race's rules must not be built with -fassociative-math, -freciprocal-math or -fno-signed-zeros"
#endif
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "the race's rules need floats evaluated as floats (FLT_EVAL_METHOD 0: SSE, not the x87 unit)"
#endif

// The float overloads, exactly as the rules have always called them; the
// rounded pair evaluates in double, as the rotations have always done.

float ruleSin(float radians)
{
    return std::sin(radians);
}

float ruleCos(float radians)
{
    return std::cos(radians);
}

float ruleRoundedSin(float radians)
{
    return static_cast<float>(std::sin(static_cast<double>(radians)));
}

float ruleRoundedCos(float radians)
{
    return static_cast<float>(std::cos(static_cast<double>(radians)));
}

float ruleAcos(float cosine)
{
    return std::acos(cosine);
}

float ruleLog10(float x)
{
    return std::log10(x);
}

float ruleAtan2(float y, float x)
{
    return std::atan2(y, x);
}

float ruleHypot(float x, float y)
{
    return std::hypot(x, y);
}
