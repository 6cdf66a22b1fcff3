#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the run with a crash that libFuzzer records as a finding when a
// property every parsed input must keep does not hold; sanitizers alone only
// catch memory and arithmetic faults, not wrong results.
inline void fuzzExpect(bool holds, const char* property)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz property broken: %s\n", property);
    std::abort();
}
