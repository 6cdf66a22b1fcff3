/*
 * Checks the mapping from a raw draw to an integer or float range, then the functions that fetch
 * the draw themselves. The mapping functions take the draw as an argument, so they can be run over
 * the whole span from 0 to kRandomDrawMax with no seed. The generator-backed ones read rand(), so
 * their tests call srand() first and look at many samples. Ranges are inclusive and may be given
 * with either end first.
 */
#include "math/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>

namespace {

constexpr unsigned kFixedSeed = 12345;
constexpr int kDrawsPerRange = 2000;

struct IntRange {
    int32_t a, b;
};

// An ascending range, its reverse, a single value, one across zero and a reversed one into the
// negatives. None is wider than ten values, so highEnd - lowEnd + 1 can't overflow and 2000
// samples are plenty for each value.
const IntRange kSmallRanges[] = {{1, 3}, {3, 1}, {5, 5}, {-2, 2}, {0, -9}};

int32_t lowEnd(const IntRange &range) { return std::min(range.a, range.b); }
int32_t highEnd(const IntRange &range) { return std::max(range.a, range.b); }

// ------------------------------------------------------------- draw to integer

TEST(RandomIntFromDrawTest, MapsChosenDrawsToExpectedValues) {
    struct Case {
        int32_t a, b, r, expected;
    };
    // Low draws land at a and high ones at b, whichever is larger: draw 0 gives 1 for {1, 3} but 3
    // for {3, 1}.
    const Case cases[] = {
        {1, 3, 0, 1},           {1, 3, 16384, 2},       {1, 3, 32766, 3},
        {1, 3, kRandomDrawMax, 1},  // the top draw wraps back to a
        {3, 1, 0, 3},           {3, 1, 16384, 2},       {3, 1, 32766, 1},
        {3, 1, kRandomDrawMax, 3}, {5, 5, 0, 5},        {5, 5, 32766, 5},
        {5, 5, kRandomDrawMax, 5}, {-2, 2, 0, -2},      {-2, 2, 32766, 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RandomIntFromDraw(c.a, c.b, c.r), c.expected) << "a=" << c.a << " b=" << c.b << " r=" << c.r;
    }
}

// Over every possible draw each value of the range comes up about equally often.
TEST(RandomIntFromDrawTest, AllDrawsCoverRangeUniformly) {
    constexpr int kDrawCount = kRandomDrawMax + 1;
    for (const IntRange &range : kSmallRanges) {
        SCOPED_TRACE(testing::Message() << "a=" << range.a << " b=" << range.b);
        std::map<int32_t, int> counts;
        for (int32_t r = 0; r <= kRandomDrawMax; ++r) ++counts[RandomIntFromDraw(range.a, range.b, r)];
        const int valueCount = highEnd(range) - lowEnd(range) + 1;
        ASSERT_EQ(static_cast<int>(counts.size()), valueCount);
        // The map is sorted, so its first and last keys are the extremes. With both at the ends
        // and the size equal to the value count, no value in between can be missing.
        EXPECT_EQ(counts.begin()->first, lowEnd(range));
        EXPECT_EQ(counts.rbegin()->first, highEnd(range));
        // The division rarely comes out even and the top draw adds one more to a, hence the slack
        // of 2.
        for (const auto &[value, count] : counts) EXPECT_NEAR(count, kDrawCount / valueCount, 2) << value;
    }
}

TEST(RandomIntFromDrawTest, WideRangesNeverLeaveTheRange) {
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // The full range spans 2^32 values, and even {kMin + 1, 0} holds 2^31, one more than int32_t
    // can count, so a width computed in 32 signed bits would overflow.
    const IntRange ranges[] = {{kMin, kMax}, {kMax, kMin}, {0, kMax - 1}, {kMax - 1, 0}, {kMin + 1, 0}};
    for (const IntRange &range : ranges) {
        for (int32_t r = 0; r <= kRandomDrawMax; ++r) {
            const int32_t value = RandomIntFromDraw(range.a, range.b, r);
            ASSERT_GE(value, lowEnd(range)) << "a=" << range.a << " b=" << range.b << " r=" << r;
            ASSERT_LE(value, highEnd(range)) << "a=" << range.a << " b=" << range.b << " r=" << r;
        }
    }
}

// ------------------------------------------------------------- draw to float

TEST(RandomFloatFromDrawTest, EndDrawsGiveExactlyTheEnds) {
    // Exact comparison is meant: rounding must not push an end draw off its end. Unlike the
    // integer mapping, the top draw gives b and does not wrap.
    EXPECT_EQ(RandomFloatFromDraw(2.0f, 4.0f, 0), 2.0f);
    EXPECT_EQ(RandomFloatFromDraw(2.0f, 4.0f, kRandomDrawMax), 4.0f);
    EXPECT_EQ(RandomFloatFromDraw(4.0f, 2.0f, 0), 4.0f);
    EXPECT_EQ(RandomFloatFromDraw(4.0f, 2.0f, kRandomDrawMax), 2.0f);
}

TEST(RandomFloatFromDrawTest, RisesSteadilyThroughTheRange) {
    float previous = RandomFloatFromDraw(2.0f, 4.0f, 0);
    for (int32_t r = 1; r <= kRandomDrawMax; ++r) {
        const float value = RandomFloatFromDraw(2.0f, 4.0f, r);
        ASSERT_GT(value, previous) << "r=" << r;
        previous = value;
    }
    EXPECT_NEAR(RandomFloatFromDraw(2.0f, 4.0f, 16383), 3.0f, 1e-4f);
    EXPECT_NEAR(RandomFloatFromDraw(2.0f, 4.0f, 16384), 3.0f, 1e-4f);
}

// ------------------------------------------------------ the generator-backed ones

TEST(RandomIntBetweenTest, StaysInRangeAndHitsEveryValue) {
    std::srand(kFixedSeed);
    for (const IntRange &range : kSmallRanges) {
        SCOPED_TRACE(testing::Message() << "a=" << range.a << " b=" << range.b);
        std::map<int32_t, int> counts;
        for (int i = 0; i < kDrawsPerRange; ++i) ++counts[RandomIntBetween(range.a, range.b)];
        EXPECT_EQ(counts.begin()->first, lowEnd(range));
        EXPECT_EQ(counts.rbegin()->first, highEnd(range));
        EXPECT_EQ(static_cast<int>(counts.size()), highEnd(range) - lowEnd(range) + 1);
    }
}

TEST(RandomFloatBetweenTest, StaysWithinBothEnds) {
    std::srand(kFixedSeed);
    float lowest = 4.0f, highest = 2.0f;
    for (int i = 0; i < kDrawsPerRange; ++i) {
        const float value = RandomFloatBetween(2.0f, 4.0f);
        ASSERT_GE(value, 2.0f);
        ASSERT_LE(value, 4.0f);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    // The draws spread over the range rather than sticking to one spot.
    EXPECT_LT(lowest, 2.1f);
    // Each limit cuts off a twentieth of the range, where about 100 of the 2000 samples should
    // fall.
    EXPECT_GT(highest, 3.9f);
}

}  // namespace
