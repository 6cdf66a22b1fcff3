/*
 * Sorts the samples once on construction, so a percentile or the maximum is afterwards a single
 * indexed read. The mean, percentile and maximum each test for an empty set first and return NaN.
 */
#include "platform/SampleStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

namespace {
constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();
constexpr double kWholePercent = 100.0;
}  // namespace

SampleStatistics::SampleStatistics(std::vector<float> samples) : sorted_(std::move(samples))
{
    std::sort(sorted_.begin(), sorted_.end());
}

double SampleStatistics::mean() const
{
    if (sorted_.empty())
        return kNoValue;
    return std::accumulate(sorted_.begin(), sorted_.end(), 0.0) / double(sorted_.size());
}

double SampleStatistics::percentile(double percent) const
{
    if (sorted_.empty())
        return kNoValue;
    // Multiplying before dividing keeps whole ranks exact: 7 % of 100
    // samples is rank 7, where 0.07 · 100 gives 7.000000000000001 and a
    // rounded-up rank of 8.
    const double rank = std::ceil(percent * double(sorted_.size()) / kWholePercent);
    // The clamp turns 0 per cent into rank 1 and anything above 100 into the last rank. With 5
    // samples, 50 per cent gives 2.5, rounded up to rank 3, index 2.
    const std::size_t index = std::size_t(std::clamp(rank, 1.0, double(sorted_.size()))) - 1;
    return sorted_[index];
}

double SampleStatistics::max() const
{
    return sorted_.empty() ? kNoValue : double(sorted_.back());
}
