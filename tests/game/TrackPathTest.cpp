// The usable point count of a path file, read from its length alone.
#include "game/Track.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>

namespace {

struct CountCase {
    std::size_t fileLength;
    std::optional<uint16_t> expected;
};

TEST(TrackPathTest, UsablePointsAreCompleteRecordsLessOne)
{
    const CountCase cases[] = {
        {0, std::nullopt},          // empty file
        {11, std::nullopt},         // not even one record
        {12, std::nullopt},         // one record: no usable point
        {23, std::nullopt},         // one record and a partial one
        {24, 1},                    // two records: the smallest path
        {48, 3},                    // four records
        {50, 3},                    // a partial trailing record is no point
        {12 * 1001, 1000},          // a path of race length
        {12 * 65536, 65535},        // the largest count that fits 16 bits
        {12 * 65536 + 11, 65535},   // ... with a partial trailing record
        {12 * 65537, std::nullopt}, // one record more would wrap the count to 0
        {12 * 70000, std::nullopt},
    };
    for (const CountCase& c : cases)
        EXPECT_EQ(Track::usablePointCount(c.fileLength), c.expected) << "file of " << c.fileLength << " bytes";
}

}  // namespace
