#include "effects/ShadowMapReach.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using Matrix = std::array<float, ShadowMapReach::kMatrixFloats>;

// A column-major matrix from its four rows s, t, r and q, each the weights of
// x, y, z and 1.
Matrix fromRows(const std::array<std::array<float, 4>, 4>& rows)
{
    Matrix m{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            m[std::size_t(column * 4 + row)] = rows[std::size_t(row)][std::size_t(column)];
    return m;
}

// A map looking straight down on the unit square: s = x, t = y, q = 1.
const Matrix kSquare = fromRows({{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}});
// The same square moved by (10, 20): the translation column must count.
const Matrix kMovedSquare = fromRows({{{1, 0, 0, -10}, {0, 1, 0, -20}, {0, 0, 1, 0}, {0, 0, 0, 1}}});
// A light at the origin looking along +z: q = z, its reach |x|, |y| <= z / 2
// after the bias (s = (x + z) / 2, t = (y + z) / 2).
const Matrix kSpotlight = fromRows({{{0.5f, 0, 0.5f, 0}, {0, 0.5f, 0.5f, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}}});
// A diamond: s = x + y, t = x - y.
const Matrix kDiamond = fromRows({{{1, 1, 0, 0}, {1, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}});

}  // namespace

TEST(ShadowMapReachTest, ABoxIsOutsideOnlyWhenWhollyBeyondOneBoundOfTheReach)
{
    struct Case {
        const char* what;
        const Matrix& map;
        std::array<float, 3> boxMin, boxMax;
        float grow;
        bool outside;
    };
    const Case cases[] = {
        {"inside the square", kSquare, {0.2f, 0.2f, -5}, {0.8f, 0.8f, 5}, 0, false},
        {"around the whole square", kSquare, {-1, -1, -1}, {2, 2, 1}, 0, false},
        {"across s = 0", kSquare, {-0.5f, 0.2f, 0}, {0.1f, 0.4f, 1}, 0, false},
        {"left of the square", kSquare, {-0.5f, 0.2f, 0}, {-0.1f, 0.4f, 1}, 0, true},
        {"left of the square, grown across s = 0", kSquare, {-0.5f, 0.2f, 0}, {-0.1f, 0.4f, 1}, 0.2f, false},
        {"right of the square", kSquare, {1.1f, 0.2f, 0}, {3, 0.4f, 1}, 0, true},
        {"below the square", kSquare, {0.2f, -3, 0}, {0.4f, -0.1f, 1}, 0, true},
        {"above the square", kSquare, {0.2f, 1.1f, 0}, {0.4f, 3, 1}, 0, true},
        {"touching the square's edge", kSquare, {1, 0.2f, 0}, {2, 0.4f, 1}, 0, false},
        {"inside the moved square", kMovedSquare, {10.2f, 20.2f, 0}, {10.4f, 20.4f, 1}, 0, false},
        {"where the square was before it moved", kMovedSquare, {0.2f, 0.2f, 0}, {0.4f, 0.4f, 1}, 0, true},
        {"ahead of the light", kSpotlight, {-1, -1, 10}, {1, 1, 12}, 0, false},
        {"behind the light", kSpotlight, {-1, -1, -12}, {1, 1, -10}, 0, true},
        {"behind the light, grown round it", kSpotlight, {-1, -1, -12}, {1, 1, -0.5f}, 1, false},
        {"ahead of the light, off to its side", kSpotlight, {30, -1, 10}, {40, 1, 12}, 0, true},
        // Outside the diamond by its corner (1, 0), but beyond neither of the
        // two bounds meeting there: the test may only answer "outside" when
        // it is sure, so it keeps the lookup.
        {"off the diamond's corner", kDiamond, {1.01f, -0.1f, 0}, {1.1f, 0.1f, 1}, 0, false},
        {"beyond the diamond's side", kDiamond, {0.8f, 0.3f, 0}, {1, 0.5f, 1}, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShadowMapReach::boxOutside(c.map.data(), c.boxMin.data(), c.boxMax.data(), c.grow), c.outside)
            << c.what;
}
