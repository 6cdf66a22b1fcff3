// Counts in words: the noun takes its plural for every count but one.
#include "platform/Formatted.h"

#include <gtest/gtest.h>

namespace {

TEST(FormattedTest, ACountTakesThePluralUnlessItIsOne)
{
    struct Case {
        long long count;
        const char* noun;
        const char* text;
    };
    const Case cases[] = {{1, "race", "1 race"}, {2, "race", "2 races"}, {0, "lap", "0 laps"},
                          {1, "lap", "1 lap"}, {-1, "lap", "-1 laps"}, {12345, "race", "12345 races"}};
    for (const Case& c : cases)
        EXPECT_EQ(countOf(c.count, c.noun), c.text);
}

}  // namespace
