#include "UploadRateLimit.h"

#include <gtest/gtest.h>

namespace {

TEST(UploadRateLimit, AdmitsAtMostSoManyPerPlayerInAnyWindow)
{
    UploadRateLimit limit(3, 60'000);
    const struct {
        std::int64_t player;
        std::int64_t atMs;
        std::int64_t waitMs;
    } steps[] = {
        {1, 0, 0},
        {1, 10'000, 0},
        {1, 10'000, 0},
        {1, 20'000, 40'000},      // three in the window: until the first leaves it
        {2, 20'000, 0},           // another player's own count
        {1, 59'999, 1},
        {1, 60'000, 0},           // the first left; this takes its place
        {1, 60'000, 10'000},      // refusals are not counted: still until the second leaves
        {1, 70'000, 0},
        {1, 70'000, 0},
        {1, 70'001, 49'999},
        {1, 500'000, 0},          // a long pause forgets everything
        {1, 500'000, 0},
        {1, 500'000, 0},
        {1, 500'000, 60'000},
    };
    for (const auto& step : steps)
        EXPECT_EQ(limit.admit(step.player, step.atMs), step.waitMs)
            << "player " << step.player << " at " << step.atMs << " ms";
}

} // namespace
