/*
 * Steps a 64-bit counter by a fixed odd amount, scrambles a copy of it and narrows the result to a
 * double or an integer range, using one step per call.
 */
#include "worldgen/Prng.h"

namespace {
constexpr uint64_t kGoldenGamma = 0x9e3779b97f4a7c15ULL;
constexpr uint64_t kMix1 = 0xbf58476d1ce4e5b9ULL;
constexpr uint64_t kMix2 = 0x94d049bb133111ebULL;
// 53 random bits make every double in [0, 1) on a 2^-53 grid.
constexpr int kMantissaShift = 11;
constexpr double kUnitScale = 1.0 / 9007199254740992.0;  // 2^-53
}  // namespace

uint64_t Prng::next()
{
    uint64_t z = (state_ += kGoldenGamma);
    z = (z ^ (z >> 30)) * kMix1;
    z = (z ^ (z >> 27)) * kMix2;
    return z ^ (z >> 31);
}

double Prng::uniform()
{
    return double(next() >> kMantissaShift) * kUnitScale;
}

double Prng::between(double low, double high)
{
    return low + (high - low) * uniform();
}

int Prng::intBetween(int low, int high)
{
    // Needs low <= high. The 64-bit arithmetic keeps even the full int range from overflowing; 1
    // to 6 gives a span of 6.
    const uint64_t span = uint64_t(int64_t(high) - int64_t(low) + 1);
    return int(int64_t(low) + int64_t(next() % span));
}
