#include "math/Random.h"

#include <cstdlib>

namespace {

// glibc's rand() yields 31 bits; keeping the low 15 (kRandomDrawMax is
// 2^15 - 1) gives the same draw range as a C library whose RAND_MAX is 32767.
constexpr int32_t kRandomDrawMask = kRandomDrawMax;

// A fresh draw from the process-wide generator, which the scene seeds.
int32_t randomDraw() { return std::rand() & kRandomDrawMask; }

float drawFraction(int32_t r) { return static_cast<float>(r) / static_cast<float>(kRandomDrawMax); }

}  // namespace

float RandomFloatFromDraw(float a, float b, int32_t r) { return a + (b - a) * drawFraction(r); }

int32_t RandomIntFromDraw(int32_t a, int32_t b, int32_t r) {
    // 64-bit so that ranges spanning most of int32 neither overflow nor wrap.
    const int64_t span = static_cast<int64_t>(b) - a;
    const int64_t n = span >= 0 ? span + 1 : span - 1;
    const auto k = static_cast<int64_t>(drawFraction(r) * static_cast<float>(n));
    // Beyond 2^24 float(n) may round outwards, so k can overshoot n; treat
    // that like k == n rather than step outside the range.
    const bool reachedEnd = n > 0 ? k >= n : k <= n;
    return reachedEnd ? a : static_cast<int32_t>(a + k);
}

float RandomFloatBetween(float a, float b) { return RandomFloatFromDraw(a, b, randomDraw()); }

int32_t RandomIntBetween(int32_t a, int32_t b) { return RandomIntFromDraw(a, b, randomDraw()); }
