#pragma once

#include <cstddef>
#include <vector>

// The summary of a set of measured samples: count, mean, nearest-rank
// percentiles and maximum. An empty set has no mean, percentile or maximum:
// those read NaN (null in a JSON report).
class SampleStatistics {
public:
    // Keeps a sorted copy of `samples`.
    explicit SampleStatistics(std::vector<float> samples);

    // Number of samples.
    std::size_t count() const { return sorted_.size(); }
    // Arithmetic mean, summed in double precision.
    double mean() const;
    // The smallest sample that at least `percent` per cent of the samples do
    // not exceed: the ⌈percent/100 · n⌉-th smallest, at least the first.
    double percentile(double percent) const;
    // The largest sample.
    double max() const;

private:
    std::vector<float> sorted_;
};
