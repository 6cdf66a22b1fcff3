/*
 * Scans the text once, past white space and a sign, then gathers digits in 64 bits and clamps to
 * 32 at the end, so no step can overflow.
 */
#include "platform/LeadingInteger.h"

#include <cctype>
#include <limits>

int32_t leadingInteger(std::string_view text)
{
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t magnitude = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // The cap, 2147483648, is the size of the lowest 32-bit value: "-2147483648" comes out
        // exact, while the same digits without the sign clamp to 2147483647.
        if (magnitude > kMax + 1)
            magnitude = kMax + 1;  // keep going to consume digits, but stop growing
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (value > kMax)
        return static_cast<int32_t>(kMax);
    if (value < kMin)
        return static_cast<int32_t>(kMin);
    return static_cast<int32_t>(value);
}
