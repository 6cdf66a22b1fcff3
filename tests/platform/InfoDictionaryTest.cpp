// The key = value lines of Info.txt, from text and from the resources.
#include "platform/InfoDictionary.h"
#include "support/TempResourceDirectory.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Lines of text go in and optional strings come out, so a key with an empty value stays distinct
// from an absent key. The same lookup is then tried on the resource directory's file, before and
// after it exists.
TEST(InfoDictionaryTest, ReadsKeyValueLinesAndSkipsTheRest)
{
    const InfoDictionary info = InfoDictionary::fromText(
        "# comment = not a key\n"
        "  SimulationClass =  Simulation \r\n"
        "\n"
        "no equals sign here\n"
        " = orphan value\n"
        "Empty =\n"
        "Path = a=b\n");
    EXPECT_EQ(info.valueForKey("SimulationClass"), "Simulation");
    EXPECT_EQ(info.valueForKey("Empty"), "");
    // Only the first equals sign splits a line; the second one stays in the value.
    EXPECT_EQ(info.valueForKey("Path"), "a=b");
    EXPECT_EQ(info.valueForKey("# comment"), std::nullopt);
    EXPECT_EQ(info.valueForKey("Missing"), std::nullopt);
}

// An empty resource directory of the test's own.
class InfoDictionaryResourcesTest : public ::testing::Test {
protected:
    TempResourceDirectory resources;
};

TEST_F(InfoDictionaryResourcesTest, ComesFromInfoTxtAndIsEmptyWithoutIt)
{
    // Each call reads the resources afresh, so the file written next is seen.
    EXPECT_EQ(InfoDictionary::fromResources().valueForKey("SimulationClass"), std::nullopt);
    resources.writeText("Info.txt", "SimulationClass = Race\n");
    EXPECT_EQ(InfoDictionary::fromResources().valueForKey("SimulationClass"), "Race");
}

}  // namespace
