#pragma once

#include <cstdint>

// Smooth lattice noise for landscapes, clouds and textures. Values come from
// an integer hash of the lattice point and the seed, so they never depend on
// call order.
class Noise {
public:
    explicit Noise(uint32_t seed) : seed_(seed) {}

    // Value noise in [-1, 1], smooth in x and y, one feature per unit.
    double value2(double x, double y) const;
    // Value noise in [-1, 1], smooth in x, y and z, one feature per unit.
    double value3(double x, double y, double z) const;
    // Fractal sums of `octaves` layers, each twice the frequency and `gain`
    // times the amplitude of the last; normalised to about [-1, 1].
    double fractal2(double x, double y, int octaves, double gain = 0.5) const;
    double fractal3(double x, double y, double z, int octaves, double gain = 0.5) const;
    // Noise that repeats every `period` lattice units in x and y (tiling textures).
    double tiled2(double x, double y, int period) const;
    double tiledFractal2(double x, double y, int period, int octaves, double gain = 0.5) const;

private:
    double lattice2(int32_t x, int32_t y) const;
    double lattice3(int32_t x, int32_t y, int32_t z) const;

    uint32_t seed_;
};
