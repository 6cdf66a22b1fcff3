/*
 * Checks how a text such as "800x600" becomes a width and a height, with the desktop's size
 * standing in for any value that is absent or unusable. One parameterised test runs over a table
 * of texts and compares both numbers.
 */
#include "platform/Resolution.h"

#include <gtest/gtest.h>

namespace {

// Both numbers differ from those given in the texts, so a fallback can be told from a parsed
// value.
constexpr Resolution kDesktop{1920, 1080};

struct ResolutionCase {
    std::optional<std::string> text;
    int32_t width;
    int32_t height;
};

class ResolutionTextTest : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(ResolutionTextTest, FallsBackPerValueOnTheDesktop)
{
    const ResolutionCase& c = GetParam();
    const Resolution size = resolutionFromText(c.text, kDesktop);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
}

// Width and height fall back separately: "0x700" keeps its height of 700 and takes only the width,
// 1920, from the desktop.
INSTANTIATE_TEST_SUITE_P(
    Resolution, ResolutionTextTest,
    ::testing::Values(ResolutionCase{std::nullopt, 1920, 1080},         // no file
                      ResolutionCase{"", 1920, 1080},
                      ResolutionCase{"0x0", 1920, 1080},
                      ResolutionCase{"800x600\n", 800, 600},
                      ResolutionCase{"1024", 1024, 1080},               // no 'x': desktop height
                      ResolutionCase{"1024x0", 1024, 1080},
                      ResolutionCase{"0x700", 1920, 700},
                      ResolutionCase{" 640x 480 pixels", 640, 480},    // atoi-style pieces
                      ResolutionCase{"800X600", 800, 1080},            // only lower-case x splits
                      ResolutionCase{"800x600x32", 800, 600},          // further pieces ignored
                      ResolutionCase{"wide x tall", 1920, 1080},
                      ResolutionCase{"99999999999x1", 2147483647, 1}));  // huge values clamp, never wrap

}  // namespace
