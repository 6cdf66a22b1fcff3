// The run report's duration summaries: mean, nearest-rank percentiles, maximum.
#include "platform/SampleStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// 1, 2, ..., n in a shuffled order, so that the summary has to sort.
std::vector<float> shuffledOneTo(int n)
{
    // The generator's seed is fixed, so a failure can be repeated with the same order.
    std::vector<float> samples;
    for (int i = 1; i <= n; ++i)
        samples.push_back(float(i));
    std::shuffle(samples.begin(), samples.end(), std::mt19937(11));
    return samples;
}

struct StatisticsCase {
    std::string name;
    std::vector<float> samples;
    double mean;
    double max;
    std::vector<std::pair<double, double>> percentiles;  // percent, expected sample
};

TEST(SampleStatisticsTest, NearestRankPercentilesMeanAndMaximum)
{
    // The nearest rank is the percentage of the count, rounded up and at least 1. Of five samples,
    // 20 percent is rank 1 but 21 percent is 1.05 and so rank 2; of a thousand, 99.95 percent is
    // 999.5 and so rank 1000. The 7 and 14 of a hundred catch rounding errors: 0.07 * 100 comes
    // out slightly above 7 in doubles and would round up to 8.
    const StatisticsCase cases[] = {
        {"one sample", {4.5f}, 4.5, 4.5, {{0, 4.5}, {50, 4.5}, {99, 4.5}, {100, 4.5}}},
        {"five unsorted", {5, 1, 4, 2, 3}, 3, 5, {{0, 1}, {20, 1}, {21, 2}, {50, 3}, {80, 4}, {81, 5}, {95, 5}, {100, 5}}},
        {"ties", {2, 9, 2, 2}, 3.75, 9, {{50, 2}, {75, 2}, {76, 9}, {99, 9}}},
        {"1 to 100", shuffledOneTo(100), 50.5, 100, {{1, 1}, {7, 7}, {14, 14}, {50, 50}, {95, 95}, {99, 99}, {100, 100}}},
        {"1 to 1000", shuffledOneTo(1000), 500.5, 1000, {{50, 500}, {95, 950}, {99, 990}, {99.9, 999}, {99.95, 1000}}},
    };
    for (const StatisticsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SampleStatistics statistics(c.samples);
        EXPECT_EQ(statistics.count(), c.samples.size());
        EXPECT_DOUBLE_EQ(statistics.mean(), c.mean);
        EXPECT_EQ(statistics.max(), c.max);
        for (const auto& [percent, expected] : c.percentiles)
            EXPECT_EQ(statistics.percentile(percent), expected) << "p" << percent;
    }
}

TEST(SampleStatisticsTest, AnEmptySetHasNoValues)
{
    const SampleStatistics statistics({});
    EXPECT_EQ(statistics.count(), 0u);
    // NaN is unequal even to itself, so a plain comparison could not check this.
    EXPECT_TRUE(std::isnan(statistics.mean()));
    EXPECT_TRUE(std::isnan(statistics.percentile(50)));
    EXPECT_TRUE(std::isnan(statistics.max()));
}

TEST(SampleStatisticsTest, TheMeanOfManySmallSamplesKeepsItsPrecision)
{
    // A float sum would drift far off over a long run's 108,000 ticks.
    const SampleStatistics statistics(std::vector<float>(108000, 0.1f));
    // The float nearest to 0.1 lies about 1.5e-9 above it, more than the tolerance, so the
    // expected mean is the float widened to double.
    EXPECT_NEAR(statistics.mean(), double(0.1f), 1e-9);
}

}  // namespace
