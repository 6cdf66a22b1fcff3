#pragma once

#include "math/Vector3D.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

// A float's bit pattern: the race's hash reads exactly these bits, so the
// tests of its arithmetic compare them (signed zeros and NaNs included).
inline uint32_t bitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Expects each coordinate of `actual` to have the very bits of `expected`'s.
inline void expectSameBits(Vector3D actual, Vector3D expected, const std::string& what)
{
    EXPECT_EQ(bitsOf(actual.x), bitsOf(expected.x)) << what << " x";
    EXPECT_EQ(bitsOf(actual.y), bitsOf(expected.y)) << what << " y";
    EXPECT_EQ(bitsOf(actual.z), bitsOf(expected.z)) << what << " z";
}
