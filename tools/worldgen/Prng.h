#pragma once

#include <cstdint>

// The generator's own random numbers (SplitMix64): the same seed gives the
// same sequence on every machine and run, unlike the standard distributions.
class Prng {
public:
    explicit Prng(uint64_t seed) : state_(seed) {}

    // The next raw 64-bit value.
    uint64_t next();
    // Uniform in [0, 1).
    double uniform();
    // Uniform in [low, high).
    double between(double low, double high);
    // Uniform integer in [low, high], both ends included.
    int intBetween(int low, int high);

private:
    uint64_t state_;
};
