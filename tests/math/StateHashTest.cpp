// The race hash: every bit of what is added counts, and names and file bytes
// added one after another never run together.
#include "math/StateHash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StateHashTest, FloatsAreHashedByTheirBitsSoTheSignOfZeroCounts)
{
    EXPECT_NE(StateHash().add(0.0f).value(), StateHash().add(-0.0f).value());
    EXPECT_EQ(StateHash().add(1.5f).value(), StateHash().add(1.5f).value());
    EXPECT_NE(StateHash().add(1.5f).add(2.5f).value(), StateHash().add(2.5f).add(1.5f).value());
}

// The FNV-1a of "a" is a published value: the bytes go in as they are.
TEST(StateHashTest, BytesAreTheFnv1aOfExactlyThoseBytes)
{
    EXPECT_EQ(StateHash().add(std::vector<uint8_t>{'a'}).value(), 0xAF63DC4C8601EC8Cull);
    EXPECT_EQ(StateHash().add(std::vector<uint8_t>{}).value(), StateHash().value());
}

TEST(StateHashTest, AStringEndsWhereTheNextBegins)
{
    const std::vector<uint8_t> bytes = {'c'};
    EXPECT_NE(StateHash().add(std::string("ab")).add(bytes).value(),
              StateHash().add(std::string("a")).add(std::vector<uint8_t>{'b', 'c'}).value());
    EXPECT_NE(StateHash().add(std::string("ab")).add(std::string("c")).value(),
              StateHash().add(std::string("a")).add(std::string("bc")).value());
}

}  // namespace
