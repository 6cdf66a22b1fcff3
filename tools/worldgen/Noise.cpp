/*
 * Turns integer lattice points into pseudo-random values and blends them into smooth 2D and 3D
 * noise. A sample finds the cell around the point, hashes the cell's corners together with the
 * seed, and interpolates axis by axis with faded weights. The fractal variants sum such samples at
 * doubling frequency and divide by the total amplitude. The tiled variants wrap the corner indices
 * before hashing, so opposite edges meet. The seed is the only state and is only read here.
 */
#include "worldgen/Noise.h"

#include <cmath>

namespace {

constexpr uint32_t kPrimeX = 0x8da6b343u;
constexpr uint32_t kPrimeY = 0xd8163841u;
constexpr uint32_t kPrimeZ = 0xcb1ab31fu;
constexpr double kHashToUnit = 1.0 / 4294967295.0;
constexpr double kFrequencyStep = 2.0;
// Each octave is shifted so that lattice points of different octaves do not line up.
constexpr double kOctaveShift = 17.31;

// Each step is reversible modulo 2^32 (xor-shifts and odd multipliers), so different inputs never
// give the same output. Two lattice points can only collide in the xor that combines their
// coordinates.
uint32_t mix(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Smoothstep with zero slope at both ends, so the noise has no creases.
double fade(double t)
{
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

double mixValues(double a, double b, double t)
{
    return a + (b - a) * t;
}

// The % operator keeps the sign of v, so negative remainders are lifted: -1 with period 4 gives
// -1, then 3. The period must be positive.
int32_t wrap(int32_t v, int period)
{
    const int32_t m = v % period;
    return m < 0 ? m + period : m;
}

}  // namespace

double Noise::lattice2(int32_t x, int32_t y) const
{
    // The casts to unsigned make negative coordinates and overflowing products wrap with a defined
    // result.
    const uint32_t h = mix(uint32_t(x) * kPrimeX ^ uint32_t(y) * kPrimeY ^ seed_);
    return double(h) * kHashToUnit * 2.0 - 1.0;
}

double Noise::lattice3(int32_t x, int32_t y, int32_t z) const
{
    const uint32_t h = mix(uint32_t(x) * kPrimeX ^ uint32_t(y) * kPrimeY ^ uint32_t(z) * kPrimeZ ^ seed_);
    return double(h) * kHashToUnit * 2.0 - 1.0;
}

double Noise::value2(double x, double y) const
{
    // Rounding down, not towards zero, keeps the fraction in [0, 1) for negative input: -0.25 lies
    // in cell -1 at 0.75.
    const double fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = int32_t(fx), iy = int32_t(fy);
    const double tx = fade(x - fx), ty = fade(y - fy);
    const double a = mixValues(lattice2(ix, iy), lattice2(ix + 1, iy), tx);
    const double b = mixValues(lattice2(ix, iy + 1), lattice2(ix + 1, iy + 1), tx);
    return mixValues(a, b, ty);
}

double Noise::value3(double x, double y, double z) const
{
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int32_t ix = int32_t(fx), iy = int32_t(fy), iz = int32_t(fz);
    const double tx = fade(x - fx), ty = fade(y - fy), tz = fade(z - fz);
    // One bilinear blend for each of the planes iz and iz + 1, joined along z at the end.
    double layer[2];
    for (int k = 0; k < 2; ++k) {
        const double a = mixValues(lattice3(ix, iy, iz + k), lattice3(ix + 1, iy, iz + k), tx);
        const double b = mixValues(lattice3(ix, iy + 1, iz + k), lattice3(ix + 1, iy + 1, iz + k), tx);
        layer[k] = mixValues(a, b, ty);
    }
    return mixValues(layer[0], layer[1], tz);
}

double Noise::fractal2(double x, double y, int octaves, double gain) const
{
    double sum = 0.0, amplitude = 1.0, norm = 0.0;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += amplitude * value2(x + octave * kOctaveShift, y - octave * kOctaveShift);
        norm += amplitude;
        amplitude *= gain;
        x *= kFrequencyStep;
        y *= kFrequencyStep;
    }
    // With gain 0.5 and three octaves norm is 1 + 0.5 + 0.25 = 1.75. At least one octave is
    // needed, or this divides zero by zero.
    return sum / norm;
}

double Noise::fractal3(double x, double y, double z, int octaves, double gain) const
{
    double sum = 0.0, amplitude = 1.0, norm = 0.0;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += amplitude * value3(x + octave * kOctaveShift, y - octave * kOctaveShift, z + octave * kOctaveShift);
        norm += amplitude;
        amplitude *= gain;
        x *= kFrequencyStep;
        y *= kFrequencyStep;
        z *= kFrequencyStep;
    }
    return sum / norm;
}

double Noise::tiled2(double x, double y, int period) const
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = int32_t(fx), iy = int32_t(fy);
    const double tx = fade(x - fx), ty = fade(y - fy);
    // Both corners wrap separately: with period 4, cell 3 blends lattice points 3 and 0, which
    // closes the seam.
    const int32_t x0 = wrap(ix, period), x1 = wrap(ix + 1, period);
    const int32_t y0 = wrap(iy, period), y1 = wrap(iy + 1, period);
    const double a = mixValues(lattice2(x0, y0), lattice2(x1, y0), tx);
    const double b = mixValues(lattice2(x0, y1), lattice2(x1, y1), tx);
    return mixValues(a, b, ty);
}

double Noise::tiledFractal2(double x, double y, int period, int octaves, double gain) const
{
    double sum = 0.0, amplitude = 1.0, norm = 0.0;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += amplitude * tiled2(x, y, period);
        norm += amplitude;
        amplitude *= gain;
        x *= kFrequencyStep;
        y *= kFrequencyStep;
        // The coordinates have just doubled, so the period must double too for every octave to
        // repeat over the same input distance. This factor has to match kFrequencyStep.
        period *= 2;
    }
    return sum / norm;
}
