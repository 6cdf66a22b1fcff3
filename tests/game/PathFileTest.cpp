// A racing-line file's usable point count and its decoded records.
#include "game/PathFile.h"

#include "support/PathFileWriter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>

namespace {

struct CountCase {
    std::size_t fileLength;
    std::optional<uint16_t> expected;
};

TEST(PathFileTest, UsablePointsAreCompleteRecordsLessOne)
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
        EXPECT_EQ(PathFile::usablePointCount(c.fileLength), c.expected) << "file of " << c.fileLength << " bytes";
}

TEST(PathFileTest, DecodesEveryCompleteRecordAsLittleEndianFloats)
{
    // 1.0f, -2.5f and 3.0f written byte for byte, then a second record and
    // five bytes of a third that is never complete.
    std::vector<uint8_t> bytes = {0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x20, 0xc0, 0x00, 0x00, 0x40, 0x40};
    const auto second = pathBytes({{4, 5, 6}});
    bytes.insert(bytes.end(), second.begin(), second.end());
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5});

    const auto path = PathFile::fromBytes(bytes);
    ASSERT_TRUE(path);
    EXPECT_EQ(path->count(), 1);
    ASSERT_EQ(path->points().size(), 2u);
    EXPECT_EQ(path->points()[0].x, 1.0f);
    EXPECT_EQ(path->points()[0].y, -2.5f);
    EXPECT_EQ(path->points()[0].z, 3.0f);
    EXPECT_EQ(path->points()[1].x, 4.0f);
    EXPECT_EQ(path->points()[1].z, 6.0f);
}

TEST(PathFileTest, RefusesFilesWithoutAUsablePoint)
{
    EXPECT_FALSE(PathFile::fromBytes({}));
    EXPECT_FALSE(PathFile::fromBytes(pathBytes({{1, 2, 3}})));
    auto almostTwo = pathBytes({{1, 2, 3}, {4, 5, 6}});
    almostTwo.pop_back();
    EXPECT_FALSE(PathFile::fromBytes(almostTwo));
}

TEST(PathFileTest, KeepsTheLastRecordBeyondTheCount)
{
    const auto path = PathFile::fromBytes(pathBytes({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {9, 9, 9}}));
    ASSERT_TRUE(path);
    EXPECT_EQ(path->count(), 3);
    ASSERT_EQ(path->points().size(), 4u);
    EXPECT_EQ(path->points()[3].y, 9.0f);
}

}  // namespace
