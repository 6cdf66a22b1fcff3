#pragma once

#include <cstdint>

// The race's own random generator (SplitMix64): the same seed gives the same
// draws on every machine and whatever else draws from std::rand, so a race
// replays exactly however many frames are drawn. Draws cover the same range
// as the process-wide generator's (0..kRandomDrawMax) and map onto values
// the same way.
class RaceRandom {
public:
    // A generator whose draws follow from `seed` alone.
    explicit RaceRandom(uint32_t seed = 0);
    // Starts the sequence of `seed` again.
    void reseed(uint32_t seed);
    // The next draw, uniform over 0..kRandomDrawMax.
    int32_t draw();
    // Uniform float between a and b, both ends included.
    float floatBetween(float a, float b);
    // Uniform integer between a and b inclusive, in either order of the arguments.
    int32_t intBetween(int32_t a, int32_t b);
    // The whole inner state, for a race's state hash.
    uint64_t state() const { return state_; }

private:
    uint64_t state_ = 0;
};
