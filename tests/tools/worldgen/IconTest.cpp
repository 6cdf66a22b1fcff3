// The game's icon: every ship fits a transparent square, drawn in the Gooch
// tones inside a black outline, and the generator writes the same bytes the
// build installs, run after run.
#include "worldgen/ShipIcon.h"

#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr int kShipCount = 5;
// The ship covers this share of the icon: big enough to read in a menu, with
// the margin clear.
constexpr double kLeastCover = 0.12, kMostCover = 0.75;
constexpr int kClearBorder = 8;  // pixels along each edge nothing is drawn on

bool opaque(const Image& icon, int x, int y)
{
    return icon.get(x, y).a > 0.0;
}

double coveredShare(const Image& icon)
{
    double alpha = 0.0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            alpha += icon.get(x, y).a;
    return alpha / (icon.width() * icon.height());
}

bool borderIsClear(const Image& icon)
{
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const bool border = x < kClearBorder || y < kClearBorder || x >= icon.width() - kClearBorder ||
                                y >= icon.height() - kClearBorder;
            if (border && opaque(icon, x, y))
                return false;
        }
    return true;
}

TEST(ShipIconTest, EveryShipFitsATransparentSquare)
{
    for (int ship = 0; ship < kShipCount; ++ship) {
        const Image icon = ShipIcon::draw(ship);
        ASSERT_EQ(icon.width(), ShipIcon::kSize);
        ASSERT_EQ(icon.height(), ShipIcon::kSize);
        EXPECT_TRUE(borderIsClear(icon)) << "ship " << ship;
        EXPECT_GT(coveredShare(icon), kLeastCover) << "ship " << ship;
        EXPECT_LT(coveredShare(icon), kMostCover) << "ship " << ship;
    }
    EXPECT_EQ(ShipIcon::draw(0, 64).width(), 64);
}

TEST(ShipIconTest, GoochTonesInsideABlackOutline)
{
    const Image icon = ShipIcon::draw();
    int solid = 0, warm = 0, cool = 0, edge = 0, darkEdge = 0;
    for (int y = 1; y + 1 < icon.height(); ++y)
        for (int x = 1; x + 1 < icon.width(); ++x) {
            if (!opaque(icon, x, y))
                continue;
            const Image::Color c = icon.get(x, y);
            if (!opaque(icon, x - 1, y) || !opaque(icon, x + 1, y) || !opaque(icon, x, y - 1) ||
                !opaque(icon, x, y + 1)) {
                ++edge;
                darkEdge += std::max({c.r, c.g, c.b}) < 0.1 ? 1 : 0;
            }
            if (c.a < 1.0)
                continue;
            ++solid;
            warm += c.r > c.b + 0.3 ? 1 : 0;  // the warm tone is yellow over the paint
            cool += c.b > c.r + 0.1 ? 1 : 0;  // the cool one blue
        }
    ASSERT_GT(solid, 0);
    EXPECT_GT(warm, solid / 10) << warm << " warm of " << solid;
    EXPECT_GT(cool, solid / 20) << cool << " cool of " << solid;
    ASSERT_GT(edge, 0);
    EXPECT_EQ(darkEdge, edge) << "every pixel along the silhouette is the outline's black";
}

TEST(ShipIconTest, TheGeneratorWritesTheSameBytesAsTheBuildInstalls)
{
    const TempDirectory directory;
    const auto generate = [&](const std::string& name) {
        const std::string command =
            std::string("\"") + HOVERLINE_WORLDGEN + "\" --icon \"" + directory.file(name) + "\"";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return directory.read(name);
    };
    const std::string first = generate("first.png"), second = generate("second.png");
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second) << "two runs differ";
    std::ifstream installed(HOVERLINE_ICON, std::ios::binary);
    const std::string built{std::istreambuf_iterator<char>(installed), std::istreambuf_iterator<char>()};
    EXPECT_TRUE(first == built) << "the build's " << HOVERLINE_ICON << " differs";
}

}  // namespace
